import test from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { resolved, startProgram, waitFor } from './lib/program.mjs';
import { startPortal } from './lib/portal.mjs';
import os from 'node:os';
import { pressKey, waitForWindow } from './lib/x11.mjs';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
const run = promisify(execFile);

test('scratch', async (t) => {
  const portal = await startPortal(t, os.tmpdir());
  const program = await startProgram(t, { env: { GTK_USE_PORTAL: '1' } });
  const { session } = program;
  await program.waitForBridge();
  resolved(await program.bridge('auth.secureSetSession', { accessToken: 'a', refreshToken: 'b', userJson: JSON.stringify({ id: 'u1', email: 'ana@example.com' }) }));
  await session.executeSync('location.reload()');
  await waitFor('home', () => session.findElement('[data-testid=projects-home]'));
  const ws = path.join(program.dirs.work, 'ws');
  await mkdir(ws, { recursive: true });
  const button = await session.findElement('[data-testid=home-create-workspace]');
  await portal.choose(ws);
  await session.click(button);
  const text = await waitFor('prompt', async () => { try { return await session.alertText(); } catch { return null; } });
  console.log('prompt', text);
  await session.sendAlertText('Meu Projeto');
  await session.acceptAlert();
  await sleep(1000);
  console.log(JSON.stringify(await portal.calls()));
  await run('import', ['-window', 'root', path.join(program.outputDir, 'confirm.png')]);
});
