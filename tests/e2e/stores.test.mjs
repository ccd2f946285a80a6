import test from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';

import { resolved, startProgram } from './lib/program.mjs';

test('the state store keeps, answers and clears values through the bridge', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
  const stateDir = path.join(program.appDataDir, 'state');
  const value = '{"theme":"escuro","título":"ação"}';

  assert.equal(resolved(await program.bridge('storage.read', 'e2e.probe')), null, 'a key never written');
  assert.equal(resolved(await program.bridge('storage.write', { key: ' E2E.Probe ', value })), true);
  // The file holds the stored text unchanged, under the trimmed, lower-cased key.
  assert.equal(await readFile(path.join(stateDir, 'e2e.probe.json'), 'utf8'), value);
  assert.equal(resolved(await program.bridge('storage.read', 'e2e.probe')), value);
  assert.equal(resolved(await program.bridge('storage.read', 'E2E.PROBE')), value, 'keys ignore ASCII case');

  assert.equal(resolved(await program.bridge('storage.write', { key: 'empty', value: '' })), true);
  assert.equal(resolved(await program.bridge('storage.read', 'empty')), '', 'an empty value is not null');

  assert.equal(resolved(await program.bridge('storage.clear', 'e2e.probe')), true);
  assert.equal(existsSync(path.join(stateDir, 'e2e.probe.json')), false);
  assert.equal(resolved(await program.bridge('storage.read', 'e2e.probe')), null);
  assert.equal(resolved(await program.bridge('storage.clear', 'e2e.probe')), true, 'clearing again');
});

test('state store and command-layer failures reach the page as their exact texts', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
  const invalidKey = 'Chave de storage inválida. Use apenas [a-zA-Z0-9._-].';
  const cases = [
    [() => program.bridge('storage.read', '   '), 'Chave de storage vazia.'],
    [() => program.bridge('storage.read', 'a/b'), invalidKey],
    [() => program.bridge('storage.write', { key: 'ação', value: 'x' }), invalidKey],
    [() => program.bridge('storage.clear', 'a b'), invalidKey],
    [
      () => program.invoke('state_store_read', {}),
      'invalid args `key` for command `state_store_read`: command state_store_read missing required key key',
    ],
    [
      () => program.invoke('state_store_write', { payload: { value: 'x' } }),
      'invalid args `payload` for command `state_store_write`: missing field `key`',
    ],
  ];
  for (const [call, text] of cases) {
    assert.deepEqual(await call(), { ok: false, kind: 'string', error: text });
  }
  assert.equal(existsSync(path.join(program.appDataDir, 'state')), false, 'no failed call wrote anything');
});

// The GitHub addresses, built in when the environment names none.
const GITHUB_DEFAULTS = { githubApiBaseUrl: 'https://api.github.com', githubWebBaseUrl: 'https://github.com' };

test('the runtime configuration follows the environment and the stored overrides', async (t) => {
  const program = await startProgram(t, {
    env: { VELKOR_DESKTOP_CHANNEL: ' dev ', VELKOR_DESKTOP_API_BASE_DEV: ' http://127.0.0.1:9/dev// ' },
  });
  await program.waitForBridge();

  assert.deepEqual(resolved(await program.bridge('getRuntimeConfig')), {
    channel: 'dev',
    apiBaseUrl: 'http://127.0.0.1:9/dev',
    updateFeedUrl: 'http://127.0.0.1:9/dev/api/desktop/update/latest?channel=dev',
    ...GITHUB_DEFAULTS,
  });

  const expected = {
    channel: 'beta',
    apiBaseUrl: 'http://127.0.0.1:9',
    updateFeedUrl: 'http://127.0.0.1:9/api/desktop/update/latest?channel=beta',
    ...GITHUB_DEFAULTS,
  };
  const set = resolved(
    await program.bridge('setRuntimeConfig', { channel: 'beta', apiBaseUrlOverride: 'http://127.0.0.1:9' }),
  );
  // The stored channel wins over the variable; the answer keeps its key order.
  assert.deepEqual(Object.entries(set), Object.entries(expected));
  assert.deepEqual(resolved(await program.bridge('getRuntimeConfig')), expected);

  const file = await readFile(path.join(program.appDataDir, 'config', 'runtime-config.json'), 'utf8');
  assert.equal(file, '{\n  "channel": "beta",\n  "apiBaseUrlOverride": "http://127.0.0.1:9"\n}');

  // Without an override the channel's own address is used again.
  assert.deepEqual(resolved(await program.bridge('setRuntimeConfig', { channel: ' DEV ' })), {
    channel: 'dev',
    apiBaseUrl: 'http://127.0.0.1:9/dev',
    updateFeedUrl: 'http://127.0.0.1:9/dev/api/desktop/update/latest?channel=dev',
    ...GITHUB_DEFAULTS,
  });
});

test('any text and many calls at once travel through the bridge unchanged', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
  // Quotes, escapes, markup, line and paragraph separators, a NUL, astral characters and a long text.
  const tricky = `"'\`\\ </script><!-- \${x} \u2028\u2029\u0000\u0007 ação 🦊𝄞\r\n` + 'x'.repeat(300_000);
  assert.equal(resolved(await program.bridge('storage.write', { key: 'tricky', value: tricky })), true);
  assert.equal(resolved(await program.bridge('storage.read', 'tricky')), tricky);
  assert.equal(await readFile(path.join(program.appDataDir, 'state', 'tricky.json'), 'utf8'), tricky);

  // Forty writes and then forty reads in flight together: every answer reaches its own call.
  const answers = resolved(
    await program.call(async (count) => {
      const keys = Array.from({ length: count }, (_, i) => `e2e.parallel-${i}`);
      const written = await Promise.all(
        keys.map((key, i) => window.velkorDesktop.storage.write({ key, value: `valor ${i} ${'z'.repeat(i * 97)}` })),
      );
      const read = await Promise.all(keys.map((key) => window.velkorDesktop.storage.read(key)));
      return { written, read };
    }, 40),
  );
  assert.deepEqual(answers.written, Array(40).fill(true));
  assert.deepEqual(
    answers.read,
    Array.from({ length: 40 }, (_, i) => `valor ${i} ${'z'.repeat(i * 97)}`),
  );
});
