import test from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { resolved, startProgram, waitFor } from './lib/program.mjs';

const INVALID_KEY = 'Chave de storage inválida. Use apenas [a-zA-Z0-9._-].';

test('calls with texts that have no UTF-8 form, or nested deeply, always settle', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();

  // A lone surrogate travels as U+FFFD: in a key the store refuses, in a value it keeps.
  assert.deepEqual(await program.bridge('storage.write', { key: 'k\ud800', value: 'v' }), {
    ok: false,
    kind: 'string',
    error: INVALID_KEY,
  });
  assert.equal(resolved(await program.bridge('storage.write', { key: 'lone', value: 'a\udfffb' })), true);
  assert.equal(resolved(await program.bridge('storage.read', 'lone')), 'a\ufffdb');
  assert.equal(
    resolved(await program.bridge('auth.secureSetSession', { accessToken: 'a\ud800', refreshToken: 'r' })),
    true,
  );
  assert.equal(resolved(await program.bridge('auth.secureGetSession')).accessToken, 'a\ufffd');
  assert.equal(resolved(await program.bridge('auth.secureClearSession')), true);

  // The arguments object is the reader's first level and the payload its second: 126 more levels reach the
  // 128th, which the reader refuses; one less is read (the unknown member is skipped).
  const nested = (levels) => JSON.parse('['.repeat(levels) + ']'.repeat(levels));
  const deep = (levels) => ({ payload: { key: 'deep', value: 'v', extra: nested(levels) } });
  assert.deepEqual(await program.invoke('state_store_write', deep(126)), {
    ok: false,
    kind: 'string',
    error: 'invalid args `payload` for command `state_store_write`: recursion limit exceeded',
  });
  assert.equal(resolved(await program.invoke('state_store_write', deep(125))), true);

  // A message written by hand, as no bridge script would send it: the native side still answers its id.
  const answer = resolved(
    await program.call(
      (text) =>
        new Promise((resolve) => {
          const heard = (event) => {
            const message = JSON.parse(event.detail);
            if (message.id !== 900001) return;
            document.removeEventListener('velkor-ipc-in', heard);
            resolve(message);
          };
          document.addEventListener('velkor-ipc-in', heard);
          document.dispatchEvent(new CustomEvent('velkor-ipc-out', { detail: text }));
        }),
      String.raw`{"kind":"invoke","cmd":"state_store_write","args":{"payload":{"key":"k\ud800","value":"v"}},"id":900001}`,
    ),
  );
  assert.deepEqual(answer, {
    kind: 'reject',
    id: 900001,
    error: 'invalid args `payload` for command `state_store_write`: unexpected end of hex escape',
  });
});

test('a second start gets through a flood of stalled local connections, and its link arrives once', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
  const callback = 'velkor://auth/callback?code=flood';
  await program.call(async () => {
    window.__e2eCallbacks = [];
    window.velkorDesktop.auth.onOAuthCallback((url) => window.__e2eCallbacks.push(url));
    const id = await window.__VELKOR_IPC__.listen('velkor://oauth-callback', () => {});
    await window.__VELKOR_IPC__.unlisten('velkor://oauth-callback', id);
  });

  // A thousand local connections that never say a word, held open during the second start.
  const socketPath = path.join(program.dirs.runtime, 'com.velkor.desktop.sock');
  const stalled = [];
  t.after(() => stalled.forEach((socket) => socket.destroy()));
  for (let i = 0; i < 1000; i += 1) {
    stalled.push(
      await new Promise((resolve, reject) => {
        const socket = net.connect(socketPath, () => resolve(socket));
        socket.on('error', reject);
      }),
    );
    stalled[stalled.length - 1].on('error', () => {});
  }

  const second = await program.secondStart([callback]);
  assert.deepEqual({ code: second.code, signal: second.signal }, { code: 0, signal: null }, second.output);
  assert.ok(second.elapsedMs < 5_000, `the second start took ${second.elapsedMs} ms`);

  // One hand-over: announced as a deep link and handed over itself, two events, and never more.
  await waitFor('two velkor://oauth-callback events', async () =>
    (await program.session.executeSync('return window.__e2eCallbacks.length')) >= 2,
  );
  await sleep(3_000);
  assert.deepEqual(await program.session.executeSync('return window.__e2eCallbacks'), [callback, callback]);
  assert.equal(resolved(await program.bridge('auth.consumePendingOAuthCallback')), callback);
});
