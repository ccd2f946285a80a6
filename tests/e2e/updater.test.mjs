import test from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';

import { resolved, startProgram, waitFor } from './lib/program.mjs';
import { startStandIn } from '../stand-ins/updates/server.mjs';

async function feedServer(t) {
  const server = await startStandIn();
  t.after(() => server.close());
  return { ...server, url: (p) => `http://127.0.0.1:${server.ports.http}${p}` };
}

test('updater.check asks the feed of the channel and answers the check', async (t) => {
  const server = await feedServer(t);
  server.setRoutes({
    '/feed': { json: { version: '0.7.0', notes: 'Novidades', installerUrl: server.url('/setup.exe') } },
    '/missing': { status: 404, body: 'not found' },
  });
  const program = await startProgram(t, { env: { VELKOR_DESKTOP_UPDATE_FEED_URL: ` ${server.url('/feed')} ` } });
  await program.waitForBridge();

  const check = await program.call(() => window.velkorDesktop.updater.check().then((r) => Object.entries(r)));
  assert.deepEqual(resolved(check), [
    ['currentVersion', '0.6.4'],
    ['latestVersion', '0.7.0'],
    ['hasUpdate', true],
    ['downloaded', false],
    ['channel', 'stable'],
    ['notes', 'Novidades'],
  ]);
  // The page asks the feed too, once, at its start.
  const asked = server.requests().map((r) => `${r.method} ${r.url}`);
  assert.ok(asked.length >= 1 && asked.length <= 2, JSON.stringify(asked));
  assert.ok(
    asked.every((request) => request === 'GET /feed'),
    JSON.stringify(asked),
  );
});

test('a feed without a release answers its status text', async (t) => {
  const server = await feedServer(t);
  server.setRoutes({});
  const program = await startProgram(t, { env: { VELKOR_DESKTOP_UPDATE_FEED_URL: server.url('/feed') } });
  await program.waitForBridge();
  assert.deepEqual(await program.bridge('updater.check'), {
    ok: false,
    kind: 'string',
    error: 'Falha ao consultar updates (status 404 Not Found).',
  });
});

test('updater.download fails closed on Linux and nothing is left to install', async (t) => {
  const server = await feedServer(t);
  server.setRoutes({
    '/feed': { json: { version: '0.7.0', installerUrl: `http://localhost:${server.ports.http}/setup.exe` } },
    '/setup.exe': { body: 'MZ not a real installer' },
  });
  const program = await startProgram(t, { env: { VELKOR_DESKTOP_UPDATE_FEED_URL: server.url('/feed') } });
  await program.waitForBridge();

  assert.deepEqual(await program.bridge('updater.download'), {
    ok: false,
    kind: 'string',
    error:
      'UPDATER_PUBLISHER_INVALID: Assinatura/publisher inválido no instalador baixado. ' +
      'Verificação Authenticode indisponível neste sistema.',
  });
  // Besides the page's own check at its start, one download.
  assert.deepEqual(
    server
      .requests()
      .map((r) => r.url)
      .filter((url) => url !== '/feed'),
    ['/setup.exe'],
  );
  // The unverified file was deleted; the folder stays.
  assert.deepEqual(await readdir(path.join(program.appDataDir, 'updates')), []);
  assert.deepEqual(await program.bridge('updater.installOnQuit', 'reinstall'), {
    ok: false,
    kind: 'string',
    error: 'Nenhum update baixado para instalar.',
  });
  const check = resolved(await program.bridge('updater.check'));
  assert.equal(check.downloaded, false);
});

test('updater.getBootStatus reports the launch record once', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
  const updates = path.join(program.appDataDir, 'updates');
  const record = path.join(updates, 'pending-update.json');
  const none = { status: 'none', targetVersion: null, mode: null, logPath: null };

  assert.deepEqual(resolved(await program.bridge('updater.getBootStatus')), none);

  await mkdir(updates, { recursive: true });
  const logPath = path.join(updates, 'install-0.log');
  await writeFile(
    record,
    JSON.stringify({ targetVersion: '0.6.4', mode: 'reinstall', scheduledAt: 1_700_000_000_000, logPath }, null, 2),
  );
  const status = await program.call(() => window.velkorDesktop.updater.getBootStatus().then((r) => Object.entries(r)));
  assert.deepEqual(resolved(status), [
    ['status', 'completed'],
    ['targetVersion', '0.6.4'],
    ['mode', 'reinstall'],
    ['logPath', logPath],
  ]);
  assert.equal(existsSync(record), false);
  assert.deepEqual(resolved(await program.bridge('updater.getBootStatus')), none);

  // A record that cannot be read is "none" and stays.
  await writeFile(record, '{"targetVersion":"0.7.0","mode":"update"}');
  assert.deepEqual(resolved(await program.bridge('updater.getBootStatus')), none);
  assert.equal(await readFile(record, 'utf8'), '{"targetVersion":"0.7.0","mode":"update"}');
});

test('a server that drips holds none of the other commands, and each check ends by its deadline', async (t) => {
  const server = await feedServer(t);
  server.setRoutes({ '/feed': { dripMs: 500 } });
  const program = await startProgram(t, { env: { VELKOR_DESKTOP_UPDATE_FEED_URL: server.url('/feed') } });
  await program.waitForBridge();

  const started = Date.now();
  await program.call(() => {
    window.__checks = Array.from({ length: 10 }, () =>
      window.velkorDesktop.updater.check().then(
        () => ({ ok: true, at: Date.now() }),
        (error) => ({ ok: false, at: Date.now(), error: String(error?.message ?? error) }),
      ),
    );
    return true;
  });
  await waitFor('the stalled transfers', () => server.requests().length >= 4);
  // The other commands answer at once while every transfer drips.
  for (const [member, ...args] of [['storage.read', 'velkor-e2e-key'], ['getCapabilities']]) {
    const before = Date.now();
    const answer = await program.bridge(member, ...args);
    assert.equal(answer.ok, true, `${member}: ${JSON.stringify(answer)}`);
    assert.ok(Date.now() - before < 1_000, `${member} answered in ${Date.now() - before} ms`);
  }
  // The first checks end by the feed's deadline, with its text, however long the server would drip.
  const first = resolved(
    await program.call(() => Promise.race(window.__checks)),
    'the first check to settle',
  );
  assert.equal(first.ok, false);
  assert.match(first.error, /timed out|Timeout/i, first.error);
  assert.ok(first.at - started < 30_000, `settled after ${first.at - started} ms`);
});
