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

  // A message of more than PIECE characters (a mod's files) goes in pieces when the transport takes them.
  // Its JSON text is written as it is sent, in pieces of about PIECE characters handed on one after another,
  // so that no text the size of the whole message is made in the page, nor its bytes in the transport's
  // memory; joined, they are exactly the message's JSON text. Each message in pieces is bound to an id made
  // here: BEGIN carries the id, every piece and the END "<id>:<n>:" before their text, n counting from 1. The
  // page's own scripts can dispatch such events too, so the transport refuses (cancels) whatever fits no
  // request it has open. A transport without pieces cancels BEGIN, and one that refuses a piece cancels it:
  // the message then goes whole.
  const BEGIN = 'velkor-ipc-begin';
  const PIECE_OUT = 'velkor-ipc-piece';
  const END = 'velkor-ipc-end';
  const LONG_TEXT = 8 * 1024;
  const PIECE = 1024 * 1024;
  const getRandomValues = window.crypto.getRandomValues.bind(window.crypto);
  const pieceId = () => {
    const random = getRandomValues(new Uint32Array(4));
    let id = '';
    for (let i = 0; i < random.length; i += 1) id += random[i].toString(36);
    return id;
  };
  const isArray = Array.isArray;
  const keysOf = Object.keys;
  const cyclic = () => new TypeError('JSON.stringify cannot serialize cyclic structures.');
  // A member's value as stringify reads it: through its toJSON, and a boxed primitive unboxed.
  const readValue = (value, key) => {
    if (value !== null && (typeof value === 'object' || typeof value === 'bigint') && typeof value.toJSON === 'function') {
      value = value.toJSON(key);
    }
    if (value instanceof Number || value instanceof String || value instanceof Boolean) value = value.valueOf();
    return value;
  };
  const leftOut = (value) => value === undefined || typeof value === 'function' || typeof value === 'symbol';
  // An object or array whose members are all short texts or other plain values is written by stringify at once.
  const isFlat = (value) => {
    if (typeof value.toJSON === 'function') return false;
    const keys = keysOf(value);
    for (let i = 0; i < keys.length; i += 1) {
      const member = value[keys[i]];
      if (member !== null && typeof member === 'object') return false;
      if (typeof member === 'string' && member.length >= LONG_TEXT) return false;
    }
    return true;
  };
  // A text that needs no escape is its own JSON between quotes, without a copy of it.
  const NEEDS_ESCAPE = /["\\\u0000-\u001f\ud800-\udfff]/;
  // A long text's JSON in slices of at most `slice` characters, never between the two halves of a surrogate
  // pair.
  function* textParts(value, slice) {
    const plain = !NEEDS_ESCAPE.test(value);
    const text = plain ? value : stringify(wellFormed(value));
    if (plain) yield '"';
    for (let at = 0; at < text.length;) {
      let to = Math.min(at + slice, text.length);
      const unit = text.charCodeAt(to - 1);
      if (to < text.length && unit >= 0xd800 && unit <= 0xdbff) to -= 1;
      yield at === 0 && to === text.length ? text : text.slice(at, to);
      at = to;
    }
    if (plain) yield '"';
  }
  // The parts of the JSON text of a value read by readValue (and not left out), as stringify writes it with
  // lone surrogates mended.
  function* jsonParts(value, slice, stack) {
    if (typeof value === 'string') {
      if (value.length < LONG_TEXT) yield stringify(wellFormed(value));
      else yield* textParts(value, slice);
      return;
    }
    if (value === null || typeof value !== 'object') return yield stringify(value);
    if (stack.includes(value)) throw cyclic();
    if (isFlat(value)) return yield encode(value);
    stack.push(value);
    if (isArray(value)) {
      yield '[';
      for (let i = 0; i < value.length; i += 1) {
        if (i > 0) yield ',';
        const item = readValue(value[i], String(i));
        if (leftOut(item)) yield 'null';
        else yield* jsonParts(item, slice, stack);
      }
      yield ']';
    } else {
      yield '{';
      let first = true;
      const keys = keysOf(value);
      for (let i = 0; i < keys.length; i += 1) {
        const member = readValue(value[keys[i]], keys[i]);
        if (leftOut(member)) continue;
        yield `${first ? '' : ','}${stringify(wellFormed(keys[i]))}:`;
        first = false;
        yield* jsonParts(member, slice, stack);
      }
      yield '}';
    }
    stack.pop();
  }
  // Reads the next piece of about PIECE characters from the parts, after `head`: its text and whether it is
  // the last.
  const readPiece = (parts, head) => {
    const gathered = [head];
    let chars = 0;
    for (;;) {
      const step = parts.next();
      if (step.done) return { text: gathered.join(''), last: true };
      gathered.push(step.value);
      chars += step.value.length;
      if (chars >= PIECE) return { text: gathered.join(''), last: false };
    }
  };
  const wholeText = (message) => Array.from(jsonParts(message, Infinity, [])).join('');
  const sendText = (text) => dispatch(new CustomEventCtor(OUT, { detail: text }));
  // After each piece the page's event loop turns once, so that the engine can free the pieces before; the
  // messages sent meanwhile wait, so that messages leave in the order they were sent.
  const turns = new MessageChannel();
  const resumes = [];
  turns.port1.onmessage = () => resumes.shift()();
  const turn = () => new Promise((resolve) => {
    resumes.push(resolve);
    turns.port2.postMessage(null);
  });
  let sendingPieces = false;
  const waiting = [];
  const sendPieces = async (message, parts, id, first) => {
    const head = (number) => `${id}:${number}:`;
    if (!dispatch(new CustomEventCtor(BEGIN, { detail: id, cancelable: true }))) {
      const rest = Array.from(parts);
      rest.unshift(first.text.slice(head(1).length));
      return sendText(rest.join(''));
    }
    let piece = first;
    for (let number = 1; ; number += 1) {
      const event = new CustomEventCtor(piece.last ? END : PIECE_OUT, { detail: piece.text, cancelable: true });
      piece = null;
      // A refused piece ends the request: what the transport took of it is dropped, and the message goes whole.
      if (!dispatch(event)) return sendText(wholeText(message));
      if (event.type === END) return true;
      await turn();
      piece = readPiece(parts, head(number + 1));
    }
  };
  const send = (message, failed = () => {}) => {
    if (sendingPieces) return void waiting.push({ message, failed });
    const id = pieceId();
    let parts;
    let first;
    try {
      parts = jsonParts(message, PIECE, []);
      first = readPiece(parts, `${id}:1:`);
    } catch (error) {
      return void failed(error);
    }
    if (first.last) return void sendText(first.text.slice(`${id}:1:`.length));
    sendingPieces = true;
    sendPieces(message, parts, id, first)
      .catch(failed)
      .then(() => {
        sendingPieces = false;
        const queued = waiting.splice(0);
        for (let i = 0; i < queued.length; i += 1) send(queued[i].message, queued[i].failed);
      });
  };
  const request = (message) => new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    message.id = id;
    send(message, (error) => {
      pending.delete(id);
      reject(error);
    });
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
      pageRestarted: __SHELL_PAGE_RESTARTED__,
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
                               bool external_links, bool page_restarted) {
  std::string script(kPageCore);
  fill(script, "__SHELL_PLATFORM__", js_quoted(base::kPlatformName));
  fill(script, "__SHELL_VERSION__", json::to_compact(json::Value(version)));
  fill(script, "__SHELL_DATA_FOLDER__",
       data_folder.empty() ? std::string("null") : json::to_compact(json::Value(data_folder)));
  fill(script, "__SHELL_PAGE_RESTARTED__", page_restarted ? "true" : "false");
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
  // not take a piece, the event is cancelled and the page sends the message whole.
  // Each event of a message in pieces is cancelled when the extension did not take it (see piece_joiner.h).
  const relayPieces = (name, take) => document.addEventListener(name, (event) => {
    const taken = typeof event.detail === 'string' && typeof take() === 'function' && take()(event.detail) === true;
    if (!taken) event.preventDefault();
  });
  relayPieces('velkor-ipc-begin', () => window.__velkorBegin);
  relayPieces('velkor-ipc-piece', () => window.__velkorPiece);
  relayPieces('velkor-ipc-end', () => window.__velkorEnd);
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
