import test from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';

import { isRunning, resolved, spawnIndependent, startProgram, waitFor } from './lib/program.mjs';
import { createServiceStandIn } from '../stand-ins/service/server.mjs';

const CALLBACK = 'velkor://auth/callback?code=1';

test('a second start hands its sign-in callback to the running program', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
  const pid = await program.programPid();

  assert.equal(resolved(await program.bridge('auth.consumePendingOAuthCallback')), null, 'nothing held at start');

  const subscribed = resolved(
    await program.call(async () => {
      window.__e2eCallbacks = [];
      const unsubscribe = window.velkorDesktop.auth.onOAuthCallback((url) => window.__e2eCallbacks.push(url));
      // The bridge registers its listener without waiting; a listener registered after it through the same
      // transport has been registered once its promise resolves, and so has the bridge's.
      const id = await window.__VELKOR_IPC__.listen('velkor://oauth-callback', () => {});
      await window.__VELKOR_IPC__.unlisten('velkor://oauth-callback', id);
      return typeof unsubscribe;
    }),
    'subscribing to velkor://oauth-callback',
  );
  assert.equal(subscribed, 'function');

  // Arguments that are no sign-in callback: the second start still ends at once, and nothing reaches the page.
  const ignored = await program.secondStart(['velkor://auth/callback/?code=1', 'velkor://other/callback?code=1', '--x']);
  assert.deepEqual({ code: ignored.code, signal: ignored.signal }, { code: 0, signal: null }, ignored.output);

  const accepted = await program.secondStart([CALLBACK]);
  assert.deepEqual({ code: accepted.code, signal: accepted.signal }, { code: 0, signal: null }, accepted.output);
  assert.ok(isRunning(pid), 'the first program keeps running');

  // The callback reaches the page twice: once announced as a deep link, once from the hand-over itself.
  await waitFor('two velkor://oauth-callback events', async () =>
    (await program.session.executeSync('return window.__e2eCallbacks.length')) >= 2,
  );
  await sleep(500);
  assert.deepEqual(await program.session.executeSync('return window.__e2eCallbacks'), [CALLBACK, CALLBACK]);

  // The slot holds the last accepted URL once.
  assert.equal(resolved(await program.bridge('auth.consumePendingOAuthCallback')), CALLBACK);
  assert.equal(resolved(await program.bridge('auth.consumePendingOAuthCallback')), null);
});

test('a callback on the command line of the first start is held for the page', async (t) => {
  // The page's login dialog, open while nobody is signed in, takes the held callback as it opens; its hand-over
  // reaching the (loopback) service shows that the held URL got to the page.
  const service = createServiceStandIn();
  await service.listen();
  t.after(() => service.close());
  const handoff = service.issueHandoff('web@example.com');
  const url = `velkor://auth/callback?state=abc&desktop_handoff=${handoff}`;
  const program = await startProgram(t, { args: [url], env: { VELKOR_DESKTOP_API_BASE_STABLE: service.url } });
  await program.waitForBridge();
  await waitFor('the hand-over exchange', () => service.requests('/api/desktop/auth/handoff/exchange').length > 0);
  assert.deepEqual(
    service.requests('/api/desktop/auth/handoff/exchange').map((r) => JSON.parse(r.body)),
    [{ handoff }],
  );
  assert.equal(resolved(await program.bridge('auth.consumePendingOAuthCallback')), null);
});

test('a program with its own runtime folder runs beside another and keeps its callbacks', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
  await program.call(async () => {
    window.__e2eCallbacks = [];
    window.velkorDesktop.auth.onOAuthCallback((url) => window.__e2eCallbacks.push(url));
    const id = await window.__VELKOR_IPC__.listen('velkor://oauth-callback', () => {});
    await window.__VELKOR_IPC__.unlisten('velkor://oauth-callback', id);
  });

  const other = await spawnIndependent(t, { args: [CALLBACK] });
  await sleep(3_000);
  assert.ok(other.isRunning(), `the other program runs on: ${other.output().slice(-1000)}`);
  assert.deepEqual(await program.session.executeSync('return window.__e2eCallbacks'), []);
  assert.equal(resolved(await program.bridge('auth.consumePendingOAuthCallback')), null);
  // Asked to end, it ends cleanly rather than crashing.
  const ended = await other.stop();
  assert.ok(ended.code === 0 || ended.signal === 'SIGTERM', `the other program ended with ${JSON.stringify(ended)}`);
});
