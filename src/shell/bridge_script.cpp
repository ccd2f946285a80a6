#include "shell/bridge_script.h"

#include <string>

#include "base/build_info.h"
#include "base/external_links.h"
#include "records/json.h"

namespace velkor::shell {

namespace {

constexpr std::string_view kPageCore = R"JS((() => {
  'use strict';
  if (window.__VELKOR_IPC__) return;
  const OUT = 'velkor-ipc-out';
  const IN = 'velkor-ipc-in';
  const CustomEventCtor = window.CustomEvent;
  const dispatch = document.dispatchEvent.bind(document);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  let nextId = 1;
  const pending = new Map();
  const handlers = new Map();

  // A lone UTF-16 surrogate has no UTF-8 form: the native side could not read a message holding one, so
  // every text (keys included) travels as U+FFFD in its place, as the native side writes such a character.
  const hasWellFormed = typeof String.prototype.isWellFormed === 'function';
  const isWellFormed = hasWellFormed
    ? (text) => text.isWellFormed()
    : (text) => !/[\uD800-\uDFFF]/.test(text) || text === wellFormedLoop(text);
  const wellFormedLoop = (text) => {
    let out = '';
    for (let i = 0; i < text.length; i += 1) {
      const unit = text.charCodeAt(i);
      if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length) {
        const next = text.charCodeAt(i + 1);
        if (next >= 0xdc00 && next <= 0xdfff) {
          out += text[i] + text[i + 1];
          i += 1;
          continue;
        }
      }
      out += unit >= 0xd800 && unit <= 0xdfff ? '\uFFFD' : text[i];
    }
    return out;
  };
  const wellFormed = (text) => (isWellFormed(text) ? text : hasWellFormed ? text.toWellFormed() : wellFormedLoop(text));
  const encodable = (key, value) => {
    if (typeof value === 'string') return wellFormed(value);
    if (value === null || typeof value !== 'object' || Array.isArray(value)) return value;
    const keys = Object.keys(value);
    if (keys.every(isWellFormed)) return value;
    const copy = {};
    for (const name of keys) copy[wellFormed(name)] = value[name];
    return copy;
  };
  // The plain stringify is the fast one. It writes a lone surrogate as an escape with lower-case digits, so
  // only a text holding a backslash before "ud" (such an escape, or rarely the text itself) is written again
  // with the replacer that mends them.
  const encode = (message) => {
    const text = stringify(message);
    return text.includes('\\ud') ? stringify(message, encodable) : text;
  };

  // A message holding long texts (a mod's files) goes in pieces when the transport takes them: its JSON text
  // is its skeleton, written with each long text in it replaced by a mark, with each mark's place taking that
  // text's own JSON. The pieces, about PIECE characters each, are made and handed on one after another, so
  // that no text the size of the whole message is made in the page, nor its bytes in the transport's memory.
  // Joined, they are exactly the message's JSON text. A transport without pieces cancels BEGIN, and one that
  // could not take them cancels END: the message then goes whole.
  const BEGIN = 'velkor-ipc-begin';
  const PIECE_OUT = 'velkor-ipc-piece';
  const END = 'velkor-ipc-end';
  const LONG_TEXT = 8 * 1024;
  const PIECED = 256 * 1024;
  const PIECE = 1024 * 1024;
  const random = new Uint32Array(4);
  window.crypto.getRandomValues(random);
  const MARK = `velkor-piece-${Array.from(random, (n) => n.toString(16)).join('-')}`;
  const QUOTED_MARK = `"${MARK}"`;
  const skeletonOf = (message) => {
    const long = [];
    let chars = 0;
    const text = stringify(message, function (key, value) {
      if (typeof value !== 'string') return encodable(key, value);
      if (value.length < LONG_TEXT) return wellFormed(value);
      long.push(value);
      chars += value.length;
      return MARK;
    });
    return { text, long, chars };
  };
  const sendText = (text) => dispatch(new CustomEventCtor(OUT, { detail: text }));
  const sendPiece = (name, piece) => dispatch(new CustomEventCtor(name, { detail: piece, cancelable: true }));
  // Calls `hand` with the message's JSON text in pieces of about `size` characters; answers what the last
  // call answered.
  const inPieces = (between, long, size, hand) => {
    let parts = [];
    let chars = 0;
    for (let i = 0; i < long.length; i += 1) {
      const text = stringify(wellFormed(long[i]));
      parts.push(between[i], text);
      chars += between[i].length + text.length;
      if (chars >= size) {
        hand(parts.join(''), false);
        parts = [];
        chars = 0;
      }
    }
    parts.push(between[long.length]);
    return hand(parts.join(''), true);
  };
  const send = (message) => {
    const skeleton = skeletonOf(message);
    if (skeleton.long.length === 0) return sendText(skeleton.text);
    const between = skeleton.text.split(QUOTED_MARK);
    // A mark that another text or a name of the message holds as well (it is random) leaves the places
    // unmatched: such a message is written plainly.
    if (between.length !== skeleton.long.length + 1) return sendText(encode(message));
    if (skeleton.chars >= PIECED && dispatch(new CustomEventCtor(BEGIN, { cancelable: true })) &&
        inPieces(between, skeleton.long, PIECE, (piece, last) => sendPiece(last ? END : PIECE_OUT, piece))) {
      return true;
    }
    return inPieces(between, skeleton.long, Infinity, (text) => sendText(text));
  };
  const request = (message) => new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    message.id = id;
    send(message);
  });

  // Each message is one JSON text whose envelope members come first: when the text cannot be read, the call
  // it answers still settles.
  const HEAD = /^\{"kind":"resolve","id":(\d+),/;
  document.addEventListener(IN, (event) => {
    const text = event.detail;
    if (typeof text !== 'string') return;
    let message;
    try {
      message = parse(text);
    } catch (error) {
      const head = HEAD.exec(text);
      const id = head ? Number(head[1]) : 0;
      const waiter = pending.get(id);
      if (waiter) {
        pending.delete(id);
        waiter.reject(String(error));
      }
      return;
    }
    if (!message || typeof message !== 'object') return;
    if (message.kind === 'event') {
      for (const entry of Array.from(handlers.values())) {
        if (entry.event !== message.event) continue;
        try { entry.handler(message.payload); } catch (error) { console.error(error); }
      }
      return;
    }
    const waiter = pending.get(message.id);
    if (!waiter) return;
    pending.delete(message.id);
    if (message.kind === 'resolve') {
      waiter.resolve(message.value);
    } else {
      waiter.reject(message.error);
    }
  });

  const ipc = {
    invoke(cmd, args) {
      return request({ kind: 'invoke', cmd: String(cmd), args: args === undefined ? {} : args });
    },
    listen(event, handler) {
      const name = String(event);
      return request({ kind: 'listen', event: name }).then((id) => {
        handlers.set(id, { event: name, handler });
        return id;
      });
    },
    unlisten(event, id) {
      handlers.delete(id);
      return request({ kind: 'unlisten', event: String(event), listener: id }).then(() => undefined);
    },
    window(op) {
      return request({ kind: 'window', op: String(op) });
    },
  };
  Object.defineProperty(window, '__VELKOR_IPC__', { value: Object.freeze(ipc), enumerable: true });
  Object.defineProperty(window, '__VELKOR_SHELL__', {
    value: Object.freeze({
      name: 'VelkorShell',
      platform: __SHELL_PLATFORM__,
      version: __SHELL_VERSION__,
      dataFolder: __SHELL_DATA_FOLDER__,
    }),
    enumerable: true,
  });

)JS";

// alert and confirm through native message boxes; confirm answers a Promise<boolean>.
constexpr std::string_view kPageDialogs = R"JS(
  window.alert = function alert(text) {
    send({ kind: 'alert', text: arguments.length === 0 ? '' : String(text) });
  };
  window.confirm = function confirm(text) {
    return request({ kind: 'confirm', text: arguments.length === 0 ? '' : String(text) }).then((answer) => answer === true);
  };

)JS";

// Title-bar drag regions: a primary press starts a window drag, a double press toggles maximise.
constexpr std::string_view kPageDrag = R"JS(
  const NO_DRAG = 'button, a, input, select, textarea, [data-velkor-no-drag]';
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    const target = event.target instanceof Element ? event.target : null;
    if (!target || !target.closest('[data-velkor-drag-region]') || target.closest(NO_DRAG)) return;
    ipc.window(event.detail === 2 ? 'toggleMaximize' : 'startDragging').catch(() => {});
  });

)JS";

// New-window links of the web, mail and telephone schemes go to the system's default handler.
constexpr std::string_view kPageLinks = R"JS(
  const EXTERNAL = [__EXTERNAL_PROTOCOLS__];
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return;
    const link = event.target instanceof Element ? event.target.closest('a') : null;
    if (!link) return;
    const href = link.getAttribute('href');
    if (href === null) return;
    if (!(link.getAttribute('target') === '_blank' || event.ctrlKey || event.shiftKey)) return;
    let url;
    try { url = new URL(href, document.baseURI); } catch (_) { return; }
    if (!EXTERNAL.includes(url.protocol)) return;
    event.preventDefault();
    send({ kind: 'open', url: url.href });
  });
)JS";

constexpr std::string_view kPageEnd = "})();\n";

void fill(std::string& script, std::string_view placeholder, std::string_view value) {
  script.replace(script.find(placeholder), placeholder.size(), value);
}

/// A single-quoted JS string literal of a text without quotes or backslashes (scheme and platform names).
std::string js_quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

/// The URL protocols of the external link schemes as the items of a JS array: 'http:', 'https:', …
std::string external_protocols() {
  std::string items;
  for (std::string_view scheme : base::kExternalLinkSchemes) {
    if (!items.empty()) items += ", ";
    items += js_quoted(std::string(scheme) + ":");
  }
  return items;
}

}  // namespace

std::string page_bridge_script(std::string_view version, std::string_view data_folder, bool native_dialogs,
                               bool external_links) {
  std::string script(kPageCore);
  fill(script, "__SHELL_PLATFORM__", js_quoted(base::kPlatformName));
  fill(script, "__SHELL_VERSION__", json::to_compact(json::Value(version)));
  fill(script, "__SHELL_DATA_FOLDER__",
       data_folder.empty() ? std::string("null") : json::to_compact(json::Value(data_folder)));
  if (native_dialogs) script += kPageDialogs;
  script += kPageDrag;
  if (external_links) {
    std::string links(kPageLinks);
    fill(links, "__EXTERNAL_PROTOCOLS__", external_protocols());
    script += links;
  }
  script += kPageEnd;
  return script;
}

std::string_view relay_script() {
  static constexpr std::string_view kScript = R"JS((() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.velkor;
  if (!handler) return;
  // The web-process extension's channel carries texts as bytes, in order; the message handler is the way
  // when the world has no such channel.
  document.addEventListener('velkor-ipc-out', (event) => {
    if (typeof event.detail !== 'string') return;
    if (typeof window.__velkorSend === 'function' && window.__velkorSend(event.detail) === true) return;
    handler.postMessage(event.detail);
  });
  // A message in pieces goes through the extension's memory file; without one, or when the extension could
  // not take every piece, the event is cancelled and the page sends the message whole.
  document.addEventListener('velkor-ipc-begin', (event) => {
    if (typeof window.__velkorBegin !== 'function' || window.__velkorBegin() !== true) event.preventDefault();
  });
  document.addEventListener('velkor-ipc-piece', (event) => {
    if (typeof event.detail === 'string' && typeof window.__velkorPiece === 'function') window.__velkorPiece(event.detail);
  });
  document.addEventListener('velkor-ipc-end', (event) => {
    const sent = typeof event.detail === 'string' && typeof window.__velkorEnd === 'function' &&
      window.__velkorEnd(event.detail) === true;
    if (!sent) event.preventDefault();
  });
  // The message's text is handed on as it is: a string crosses into the page's world without a copy.
  window.__velkorDeliver = (message) => {
    if (typeof message === 'string') document.dispatchEvent(new CustomEvent('velkor-ipc-in', { detail: message }));
  };
})();
)JS";
  return kScript;
}

std::string_view webview2_relay_script() {
  // WebView2 has no isolated world for the program's scripts: the channel is taken at document start, before
  // any script of the page runs, and the shell hears only documents of the program's own origin.
  static constexpr std::string_view kScript = R"JS((() => {
  'use strict';
  const channel = window.chrome && window.chrome.webview;
  if (!channel || typeof channel.postMessage !== 'function') return;
  const post = channel.postMessage.bind(channel);
  const CustomEventCtor = window.CustomEvent;
  const dispatch = document.dispatchEvent.bind(document);
  document.addEventListener('velkor-ipc-out', (event) => {
    if (typeof event.detail === 'string') post(event.detail);
  });
  // The channel takes a text of any size whole: a message never goes in pieces.
  document.addEventListener('velkor-ipc-begin', (event) => event.preventDefault());
  channel.addEventListener('message', (event) => {
    if (typeof event.data === 'string') dispatch(new CustomEventCtor('velkor-ipc-in', { detail: event.data }));
  });
})();
)JS";
  return kScript;
}

}  // namespace velkor::shell
