import test from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { isRunning, resolved, startProgram, waitFor } from './lib/program.mjs';

// Width and height from a PNG's header chunk.
function pngSize(bytes) {
  assert.equal(bytes.subarray(0, 8).toString('hex'), '89504e470d0a1a0a', 'the screenshot is a PNG');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

test('the window shows the page with its title bar and the bridge answers', async (t) => {
  const program = await startProgram(t);
  const { session } = program;

  assert.equal(await session.url(), 'velkor-app://localhost/index.html');
  assert.equal(await session.title(), 'Velkor Desktop | Ostrel');
  assert.equal(await session.executeSync('return document.documentElement.lang'), 'pt-BR');
  await waitFor('the title bar [data-testid=titlebar]', () => session.findElement('[data-testid=titlebar]'));

  await program.waitForBridge();
  const config = resolved(await program.bridge('getRuntimeConfig'), 'getRuntimeConfig');
  // A fresh data folder and no VELKOR_ variables: the built-in stable service.
  assert.deepEqual(Object.keys(config), [
    'channel',
    'apiBaseUrl',
    'updateFeedUrl',
    'githubApiBaseUrl',
    'githubWebBaseUrl',
  ]);
  assert.equal(config.channel, 'stable');
  assert.match(config.apiBaseUrl, /^https:\/\/[^/\s]+$/);
  assert.equal(config.updateFeedUrl, `${config.apiBaseUrl}/api/desktop/update/latest?channel=stable`);

  assert.equal(resolved(await program.bridge('window.isMaximized'), 'window.isMaximized'), false, 'not maximised at start');

  const file = await program.screenshot('window');
  // The page fills the undecorated 1420 x 920 window.
  assert.deepEqual(pngSize(await readFile(file)), { width: 1420, height: 920 });
});

test('command names are matched exactly', async (t) => {
  const program = await startProgram(t);
  for (const name of ['no_such_command', 'State_store_read', 'state_store_read ', 'RUNTIME_CONFIG_GET']) {
    const answer = await program.invoke(name);
    assert.deepEqual(answer, { ok: false, kind: 'string', error: `Command ${name} not found` }, name);
  }
  // The same transport reaches a known command.
  const config = resolved(await program.invoke('runtime_config'), 'runtime_config');
  assert.equal(config.channel, 'stable');
});

test('the close button of the title bar ends the program', async (t) => {
  const program = await startProgram(t);
  const { session } = program;
  const close = await waitFor('the close button [data-testid=titlebar-close]', () =>
    session.findElement('[data-testid=titlebar-close]'),
  );
  const pid = await program.programPid();
  assert.ok(pid, 'the launcher recorded the program id');
  // The window may be gone before the driver answers the click.
  await session.click(close).catch(() => {});
  await waitFor(
    'the program to end',
    () => !isRunning(pid),
    { timeoutMs: 10_000 },
  );
});

test('the page serves the Gradle wrapper template the build uses, byte for byte', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
  const here = path.dirname(fileURLToPath(import.meta.url));
  for (const name of ['gradlew', 'gradlew.bat', 'gradle-wrapper.jar']) {
    const served = resolved(
      await program.call(async (file) => {
        const answer = await fetch(`/template-gradle/${file}`);
        const bytes = new Uint8Array(await answer.arrayBuffer());
        let binary = '';
        for (const byte of bytes) binary += String.fromCharCode(byte);
        return { status: answer.status, base64: btoa(binary) };
      }, name),
      `/template-gradle/${name}`,
    );
    assert.equal(served.status, 200, name);
    const shipped = await readFile(path.join(here, '..', '..', 'resources', 'template-gradle', name));
    assert.ok(Buffer.from(served.base64, 'base64').equals(shipped), `${name} as shipped`);
  }
});
