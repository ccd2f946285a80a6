// The page's web process killed in the middle of a save: the save that reached the native side completes, the
// page is started again and opens the project from its folder, and the window closes promptly afterwards.

import test from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { setTimeout as sleep } from 'node:timers/promises';

import { startServiceWithGateway } from '../stand-ins/service/server.mjs';
import { createProject, openRecentProject, productWindows, shown, signIn } from './lib/page.mjs';
import { isRunning, startProgram, waitFor, webProcesses } from './lib/program.mjs';

const run = promisify(execFile);
const xdotool = async (...args) => (await run('xdotool', args, { timeout: 5_000 })).stdout.trim();

const EMAIL = 'lia@example.com';
const PASSWORD = 'segredo-processo-1';

test('a web process killed mid-save: the save completes, the page comes back with the project, the close is prompt', async (t) => {
  // A window manager, whose close (Alt+F4) reaches the window from outside the page.
  const wm = spawn('openbox', ['--sm-disable'], { stdio: 'ignore' });
  t.after(() => wm.kill('SIGTERM'));
  const { service } = await startServiceWithGateway();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);
  const program = await startProgram(t, { env: { VELKOR_DESKTOP_API_BASE_STABLE: `${service.url}/` } });
  await signIn(program, EMAIL, PASSWORD);
  const project = await createProject(program, { files: [{ path: 'README.md', content: '# antes\n' }] });
  await openRecentProject(program, project.projectPath);
  await shown(program, '[data-testid=file-tree]');

  // A large save, whose request is handed to the native side as the page's last piece goes; the web process
  // is killed right after that, while the native side writes.
  await program.session.executeSync(`
    const filler = 'abcdefghij'.repeat(100_000);
    const files = Array.from({ length: 40 }, (_, i) => ({ path: 'src/Part' + i + '.java', content: '// ' + i + '\\n' + filler }));
    files.push({ path: 'README.md', content: '# depois\\n' });
    document.addEventListener('velkor-ipc-end', () => { window.__handedOver = true; }, { once: true });
    window.velkorDesktop.workspace.save({
      path: arguments[0], version: '1.21.11', loader: 'Fabric',
      mod: { name: 'Ruby Mod', modid: 'rubymod', description: 'teste', files },
    });`, [project.projectPath]);
  await waitFor('the save to be handed over', () => program.session.executeSync('return window.__handedOver === true'));
  const [web] = await webProcesses(await program.programPid());
  assert.ok(web, 'the page has a web process');
  process.kill(web.pid, 'SIGKILL');

  // The driver's session ends with the page it drove, so what follows is read from the processes and the
  // folder. The page comes back in a new web process and opens the project again from its folder, which holds
  // what the save wrote (the open stamps the manifest); what it says is read in the page's own tests.
  const killedAt = Date.now();
  const again = await waitFor(
    'a new web process for the page',
    async () => (await webProcesses(await program.programPid())).find((p) => p.pid !== web.pid && p.extension),
    { timeoutMs: 30_000 },
  );
  const manifestPath = path.join(project.projectPath, '.velkor', 'project.json');
  const reopened = await waitFor(
    'the project to be opened again',
    async () => {
      const manifest = JSON.parse(await readFile(manifestPath, 'utf8'));
      return manifest.lastOpenedAt > killedAt ? manifest : null;
    },
    { timeoutMs: 30_000 },
  );
  assert.equal(await readFile(path.join(project.projectPath, 'README.md'), 'utf8'), '# depois\n');
  assert.equal(
    await readFile(path.join(project.projectPath, 'src/Part39.java'), 'utf8'),
    `// 39\n${'abcdefghij'.repeat(100_000)}`,
  );
  assert.ok(reopened.mod.files.some((file) => file.path === 'src/Part39.java'), 'the manifest lists the saved files');
  await run('import', ['-window', 'root', path.join(program.outputDir, 'started-again.png')]).catch(() => {});

  // Killed again and closed at once: no page is there to close the window after its last save, and the window
  // does not wait the page's grace for one.
  const pid = await program.programPid();
  const [windowId] = await productWindows();
  process.kill(again.pid, 'SIGKILL');
  await sleep(200);
  const closing = Date.now();
  await xdotool('windowactivate', '--sync', windowId).catch(() => {});
  await xdotool('key', '--clearmodifiers', 'alt+F4');
  await waitFor('the program to end', () => !isRunning(pid), { timeoutMs: 15_000 });
  const took = Date.now() - closing;
  assert.ok(took < 5_000, `the window closed after ${took} ms`);
});
