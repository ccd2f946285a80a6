// WebView2's relay of the bridge, with the page's bridge script, in Debian's headless Chromium: the page
// talks to a stub of window.chrome.webview that stands where WebView2 puts its channel, and this test plays
// the native side. Requests leave whole, each one text; answers and events come back in the order posted;
// texts of several megabytes cross whole both ways; and the page counts as the desktop program's on its
// own origin. With a stand-in of WebKit's relay that joins pieces as the web-process extension does, the
// page script's pieces join to the message's JSON text exactly, and a refused piece sends the message whole.
//
//   node webview2_relay.test.mjs BRIDGE_SCRIPTS_TOOL      (ctest runs it; Chromium is found on PATH)

import test from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const fromUi = createRequire(path.join(root, 'ui', 'package.json'));
const { chromium } = fromUi('playwright-core');
const ts = fromUi('typescript');

const tool = process.argv[2];
if (!tool) throw new Error('usage: node webview2_relay.test.mjs BRIDGE_SCRIPTS_TOOL');
const scripts = JSON.parse(execFileSync(tool, { encoding: 'utf8', maxBuffer: 16 << 20 }));

const ORIGIN = 'https://velkor.localhost'; // the Windows view's origin (src/shell/app_origin.h)

// Where WebView2 puts its channel: postMessage(text) to the native side, `message` events from it. The stub
// keeps what the page posted, and `__nativePost(text)` plays the native side's PostWebMessageAsString: each
// message a task of its own, in the order posted.
const STUB = `(() => {
  const target = new EventTarget();
  window.__posted = [];
  window.chrome = window.chrome || {};
  window.chrome.webview = {
    postMessage: (message) => window.__posted.push(message),
    addEventListener: target.addEventListener.bind(target),
    removeEventListener: target.removeEventListener.bind(target),
  };
  window.__nativePost = (text) => setTimeout(() => target.dispatchEvent(new MessageEvent('message', { data: text })));
})();`;

function chromiumOnPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {}
  }
  throw new Error('chromium is not on PATH (scripts/debian-packages.txt installs it)');
}

// One browser for the file, a fresh context (its own page and storage) for each page.
let browser;
test.after(() => browser?.close());

async function openPage(t, { url = `${ORIGIN}/index.html`, inject = true, relay = scripts.webview2 } = {}) {
  browser ??= await chromium.launch({
    executablePath: chromiumOnPath(),
    headless: true,
    // Chromium's sandbox cannot start as root.
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
  const context = await browser.newContext();
  t.after(() => context.close());
  const page = await context.newPage();
  const detection = ts.transpileModule(readFileSync(path.join(root, 'ui/src/bridge/detection.ts'), 'utf8'), {
    compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
  }).outputText;
  await page.route('**/*', (route) => {
    const asked = new URL(route.request().url());
    if (asked.pathname === '/detection.js') {
      return route.fulfill({ contentType: 'text/javascript', body: detection });
    }
    return route.fulfill({ contentType: 'text/html', body: '<!doctype html><html><body></body></html>' });
  });
  if (inject) {
    // As the Windows view injects them, at document creation: the channel, the relay, the page script.
    await page.addInitScript(STUB);
    await page.addInitScript(relay);
    await page.addInitScript(scripts.page);
  }
  await page.goto(url);
  return page;
}

const posted = (page) => page.evaluate(() => window.__posted.splice(0).map((text) => JSON.parse(text)));
const nativePost = (page, messages) =>
  page.evaluate(
    (texts) => texts.forEach((text) => window.__nativePost(text)),
    messages.map((m) => JSON.stringify(m)),
  );

test('a call crosses the channel as one text and settles with the answer posted back', async (t) => {
  const page = await openPage(t);
  await page.evaluate(() => {
    window.__settled = [];
    window.__VELKOR_IPC__.invoke('state_store_read', { key: 'tema' }).then(
      (value) => window.__settled.push({ value }),
      (error) => window.__settled.push({ error }),
    );
  });
  const [request] = await posted(page);
  assert.deepEqual(request, { kind: 'invoke', cmd: 'state_store_read', args: { key: 'tema' }, id: request.id });
  await nativePost(page, [{ kind: 'resolve', id: request.id, value: 'escuro' }]);
  await page.waitForFunction(() => window.__settled.length === 1);
  assert.deepEqual(await page.evaluate(() => window.__settled), [{ value: 'escuro' }]);
});

test('answers and events reach the page in the order posted, each call settling with its own', async (t) => {
  const page = await openPage(t);
  await page.evaluate(async () => {
    window.__log = [];
    const ipc = window.__VELKOR_IPC__;
    const listening = ipc.listen('velkor://build-progress', (payload) => window.__log.push(`event ${payload.step}`));
    window.__listening = listening;
    for (const name of ['a', 'b', 'c']) {
      ipc.invoke(name).then(
        (value) => window.__log.push(`${name} resolved ${value}`),
        (error) => window.__log.push(`${name} rejected ${error}`),
      );
    }
  });
  const requests = await posted(page);
  assert.deepEqual(
    requests.map((r) => r.kind + ' ' + (r.cmd ?? r.event)),
    ['listen velkor://build-progress', 'invoke a', 'invoke b', 'invoke c'],
  );
  const [listen, a, b, c] = requests;
  await nativePost(page, [{ kind: 'resolve', id: listen.id, value: 7 }]);
  await page.evaluate(() => window.__listening);
  await nativePost(page, [
    { kind: 'event', event: 'velkor://build-progress', payload: { step: 1 } },
    { kind: 'resolve', id: c.id, value: 3 },
    { kind: 'event', event: 'velkor://build-progress', payload: { step: 2 } },
    { kind: 'reject', id: a.id, error: 'Command a not found' },
    { kind: 'resolve', id: b.id, value: 2 },
  ]);
  await page.waitForFunction(() => window.__log.length === 5);
  assert.deepEqual(await page.evaluate(() => window.__log), [
    'event 1',
    'c resolved 3',
    'event 2',
    'a rejected Command a not found',
    'b resolved 2',
  ]);
});

test('texts of several megabytes cross whole both ways, never in pieces', async (t) => {
  const page = await openPage(t);
  // Made and compared in the page: only the summary comes back here.
  const request = await page.evaluate(() => {
    // Long texts that WebKit's relay would send in pieces: here the channel takes the message whole.
    const text = (seed) => `${seed} ação 日本 🎉 "q" \\ \u2028 `.repeat(60_000);
    window.__pieces = 0;
    document.addEventListener('velkor-ipc-piece', () => (window.__pieces += 1), true);
    const files = Array.from({ length: 4 }, (_, i) => ({ path: `src/Part${i}.java`, content: text(i) }));
    window.__mod = { name: 'Grande', modid: 'grande', description: 'x', files };
    window.__answer = window.__VELKOR_IPC__.invoke('project_save', { payload: { mod: window.__mod } });
    const texts = window.__posted.splice(0);
    const message = JSON.parse(texts[0]);
    const expected = { kind: 'invoke', cmd: 'project_save', args: { payload: { mod: window.__mod } }, id: message.id };
    return {
      texts: texts.length,
      chars: texts[0].length,
      pieces: window.__pieces,
      whole: texts[0] === JSON.stringify(expected),
      id: message.id,
    };
  });
  assert.equal(request.texts, 1, 'one text for the whole request');
  assert.ok(request.chars > 4_000_000, String(request.chars));
  assert.equal(request.pieces, 0);
  assert.equal(request.whole, true, 'the text is the message exactly');

  // The answer, as large, comes back whole.
  const answered = await page.evaluate(async (id) => {
    window.__nativePost(JSON.stringify({ kind: 'resolve', id, value: { mod: window.__mod } }));
    const answer = await window.__answer;
    return JSON.stringify(answer.mod) === JSON.stringify(window.__mod);
  }, request.id);
  assert.equal(answered, true);
});

test("the page counts as the desktop program's on the program's own origin, and only there", async (t) => {
  const isDesktopRuntime = (page) => page.evaluate(async () => (await import('/detection.js')).isDesktopRuntime());
  // Before any script of the shell, by the origin alone.
  assert.equal(await isDesktopRuntime(await openPage(t, { inject: false })), true);
  assert.equal(
    await isDesktopRuntime(await openPage(t, { url: 'https://example.test/index.html', inject: false })),
    false,
  );
  // With the shell's scripts, through their globals.
  const page = await openPage(t);
  assert.equal(await isDesktopRuntime(page), true);
  assert.equal(await page.evaluate(() => window.__VELKOR_SHELL__.name), 'VelkorShell');
});

// Plays WebKit's relay and the web-process extension for pieces (src/shell/gtk/piece_joiner.h): a begin opens
// its id, each piece and the end must carry the id and the next number; each piece crosses as UTF-8 bytes, as
// it does there; the joined texts and the whole ones are kept. The pieces whose number is in window.__refuse
// are refused.
const PIECES_RELAY = `(() => {
  window.__joined = [];
  window.__whole = [];
  window.__pieceSizes = [];
  window.__refuse = new Set();
  const open = new Map();
  const asBytes = (text) => new TextDecoder().decode(new TextEncoder().encode(text));
  const take = (event, last) => {
    const head = typeof event.detail === 'string' ? /^([0-9a-z]{1,64}):([0-9]+):/.exec(event.detail) : null;
    const request = head && open.get(head[1]);
    if (!request || Number(head[2]) !== request.next || window.__refuse.has(request.next)) {
      if (request) open.delete(head[1]);
      return event.preventDefault();
    }
    request.next += 1;
    request.parts.push(asBytes(event.detail.slice(head[0].length)));
    window.__pieceSizes.push(event.detail.length);
    if (last) {
      open.delete(head[1]);
      window.__joined.push(request.parts.join(''));
    }
  };
  document.addEventListener('velkor-ipc-begin', (event) => {
    if (typeof event.detail !== 'string' || !/^[0-9a-z]{1,64}$/.test(event.detail) || open.has(event.detail)) {
      return event.preventDefault();
    }
    open.set(event.detail, { next: 1, parts: [] });
  });
  document.addEventListener('velkor-ipc-piece', (event) => take(event, false));
  document.addEventListener('velkor-ipc-end', (event) => take(event, true));
  document.addEventListener('velkor-ipc-out', (event) => window.__whole.push(event.detail));
})();`;

test('a long message goes in pieces bound to its id that join to its JSON text exactly', async (t) => {
  const page = await openPage(t, { relay: PIECES_RELAY });
  const results = await page.evaluate(async () => {
    const sent = async (count) => {
      while (window.__joined.length + window.__whole.length < count) await new Promise((r) => setTimeout(r, 10));
    };
    // Each case: the message's args, made with `lone` standing for a lone surrogate, which the transport
    // sends as U+FFFD.
    const cases = {
      'surrogate pairs across every piece boundary': () => ({ text: '🎉'.repeat(700_000) }),
      'many short files': () => ({
        files: Array.from({ length: 3_000 }, (_, i) => ({ path: `src/F${i}.java`, content: `class F${i} {}\n`.repeat(60) })),
      }),
      'every kind of value': (lone) => ({
        [`chave ${lone}`]: `texto ${lone}`,
        long: `${lone} ação 日本 "q" \\ \u2028 `.repeat(90_000),
        when: new Date(0),
        boxed: [new String('s'), new Number(2), new Boolean(false)],
        gone: undefined,
        fn: () => 1,
        list: [undefined, () => 1, NaN, -0, null, true, [[{ deep: 'x'.repeat(10_000) }]]],
        own: { toJSON: (key) => `toJSON ${key}` },
      }),
    };
    const results = [];
    for (const [name, make] of Object.entries(cases)) {
      window.__joined.length = 0;
      window.__whole.length = 0;
      window.__pieceSizes.length = 0;
      window.__VELKOR_IPC__.invoke('project_save', make('\ud800'));
      await sent(1);
      const joined = window.__joined[0] ?? '';
      const id = JSON.parse(joined || '{"id":0}').id;
      const expected = JSON.stringify({ kind: 'invoke', cmd: 'project_save', args: make('\ufffd'), id });
      results.push({
        name,
        exact: joined === expected,
        pieces: window.__pieceSizes.length,
        largest: Math.max(...window.__pieceSizes),
        whole: window.__whole.length,
      });
    }
    return results;
  });
  for (const result of results) {
    assert.equal(result.exact, true, `${result.name}: the joined text is the message's JSON`);
    assert.ok(result.pieces > 1, `${result.name}: ${JSON.stringify(result)}`);
    // A piece holds about a million characters, never the whole message.
    assert.ok(result.largest <= 2 * 1024 * 1024 + 100, `${result.name}: ${JSON.stringify(result)}`);
    assert.equal(result.whole, 0, result.name);
  }
});

test('a message whose piece is refused goes whole; one sent meanwhile waits its turn; a short one never goes in pieces', async (t) => {
  const page = await openPage(t, { relay: PIECES_RELAY });
  const sent = await page.evaluate(async () => {
    const args = { text: 'x'.repeat(3_000_000) };
    window.__refuse.add(2);
    window.__VELKOR_IPC__.invoke('project_save', args);
    window.__VELKOR_IPC__.invoke('state_store_read', { key: 'tema' });
    while (window.__whole.length < 2) await new Promise((r) => setTimeout(r, 10));
    return {
      joined: window.__joined.length,
      whole: window.__whole.map((text) => {
        const message = JSON.parse(text);
        return { cmd: message.cmd, exact: text === JSON.stringify({ kind: 'invoke', cmd: message.cmd, args: message.cmd === 'project_save' ? args : { key: 'tema' }, id: message.id }) };
      }),
    };
  });
  assert.deepEqual(sent, {
    joined: 0,
    whole: [
      { cmd: 'project_save', exact: true },
      { cmd: 'state_store_read', exact: true },
    ],
  });
});
