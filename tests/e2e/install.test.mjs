// The program installed for a user with scripts/install (what `make install` runs): its desktop entry makes it
// the handler of velkor:// links, so a link opened through the desktop's own opener reaches it.
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdtemp, mkdir, readFile, readdir, readlink, rm, chmod } from 'node:fs/promises';
import { existsSync, realpathSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { harnessSettings, isRunning, resolved, startProgram, waitFor, webProcesses } from './lib/program.mjs';

const run = promisify(execFile);
const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const CALLBACK = 'velkor://auth/callback?code=abc&state=s';

/** Installs the built program for a user whose data and configuration folders are temporary. */
async function installForUser(t) {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'velkor-install-'));
  t.after(() => rm(dir, { recursive: true, force: true }).catch(() => {}));
  const folders = {
    HOME: path.join(dir, 'home'),
    XDG_DATA_HOME: path.join(dir, 'data'),
    XDG_CONFIG_HOME: path.join(dir, 'config'),
  };
  for (const folder of Object.values(folders)) await mkdir(folder, { recursive: true });
  const buildDir = path.dirname(harnessSettings().binary);
  await run('bash', [path.join(repository, 'scripts', 'install'), buildDir], {
    env: { PATH: process.env.PATH, ...folders },
  });
  const binary = path.join(folders.XDG_DATA_HOME, 'velkor-desktop', 'bin', 'velkor-desktop');
  return { dir, folders, binary };
}

/** The environment of a desktop tool run as the user of an install, on the tests' display and bus. */
function desktopEnvironment(folders, extra = {}) {
  const env = { PATH: process.env.PATH, DISPLAY: process.env.DISPLAY, GDK_BACKEND: 'x11', NO_AT_BRIDGE: '1' };
  if (process.env.DBUS_SESSION_BUS_ADDRESS) env.DBUS_SESSION_BUS_ADDRESS = process.env.DBUS_SESSION_BUS_ADDRESS;
  return { ...env, ...folders, ...extra };
}

test('the user install puts the program, its entry and icons in place and makes it the velkor handler', async (t) => {
  const { folders, binary } = await installForUser(t);
  assert.ok(existsSync(binary), 'the program is installed');
  const entry = await readFile(path.join(folders.XDG_DATA_HOME, 'applications', 'velkor-desktop.desktop'), 'utf8');
  const lines = entry.split('\n');
  assert.ok(lines.includes(`Exec=${binary} %u`), entry);
  assert.ok(lines.includes('MimeType=x-scheme-handler/velkor;'), entry);
  assert.ok(lines.includes('StartupWMClass=com.velkor.desktop'), entry);
  for (const size of ['32x32', '128x128', '256x256']) {
    const icon = path.join(folders.XDG_DATA_HOME, 'icons', 'hicolor', size, 'apps', 'velkor-desktop.png');
    assert.ok(existsSync(icon), `icon ${size}`);
  }
  const { stdout } = await run('xdg-mime', ['query', 'default', 'x-scheme-handler/velkor'], {
    env: desktopEnvironment(folders),
  });
  assert.equal(stdout.trim(), 'velkor-desktop.desktop');
});

test('a velkor link opened by the desktop reaches the running installed program once', async (t) => {
  const { folders, binary } = await installForUser(t);
  const mimeapps = path.join(folders.XDG_CONFIG_HOME, 'mimeapps.list');
  const handlersBefore = await readFile(mimeapps, 'utf8');

  const program = await startProgram(t, {
    binary,
    env: { XDG_DATA_HOME: folders.XDG_DATA_HOME, XDG_CONFIG_HOME: folders.XDG_CONFIG_HOME },
  });
  await program.waitForBridge();
  assert.equal(realpathSync(`/proc/${await program.programPid()}/exe`), realpathSync(binary));
  // Its web process has the bridge's extension from the install, not from the build.
  const pages = await webProcesses(await program.programPid());
  const installed = path.join(folders.XDG_DATA_HOME, 'velkor-desktop', 'lib', 'velkor-desktop', 'web-extensions');
  assert.ok(
    pages.length > 0 && pages.every((page) => page.extension === path.join(installed, 'libvelkor-bridge.so')),
    JSON.stringify(pages),
  );
  assert.equal(resolved(await program.bridge('auth.consumePendingOAuthCallback')), null, 'nothing held at start');

  // xdg-open finds the entry through the user's handler list and runs it; the second start hands the link to
  // the running program and ends.
  const opened = await run('xdg-open', [CALLBACK], {
    env: desktopEnvironment(folders, { XDG_RUNTIME_DIR: program.dirs.runtime, LOCALAPPDATA: program.dirs.localAppData }),
    timeout: 20_000,
  });
  assert.equal(opened.stderr, '');

  const held = await waitFor('the callback to be held', async () => {
    const value = resolved(await program.bridge('auth.consumePendingOAuthCallback'));
    return value === null ? null : { value };
  });
  assert.equal(held.value, CALLBACK);
  assert.equal(resolved(await program.bridge('auth.consumePendingOAuthCallback')), null, 'held once');

  // Running the program never rewrites the user's handlers.
  assert.equal(await readFile(mimeapps, 'utf8'), handlersBefore);
});

test('with no instance running, a velkor link opened by the desktop starts the installed program with it', async (t) => {
  const { dir, folders, binary } = await installForUser(t);
  const runtime = path.join(dir, 'run');
  await mkdir(runtime, { recursive: true });
  await chmod(runtime, 0o700);
  const localAppData = path.join(dir, 'localappdata');
  await mkdir(localAppData, { recursive: true });

  const opener = spawn('xdg-open', [CALLBACK], {
    env: desktopEnvironment(folders, { XDG_RUNTIME_DIR: runtime, LOCALAPPDATA: localAppData }),
    stdio: 'ignore',
  });
  const openerEnded = new Promise((resolve) => opener.on('exit', resolve));
  const installed = realpathSync(binary);
  const findProgram = async () => {
    for (const entry of await readdir('/proc')) {
      if (!/^\d+$/.test(entry)) continue;
      const exe = await readlink(`/proc/${entry}/exe`).catch(() => null);
      if (exe !== installed) continue;
      const argv = (await readFile(`/proc/${entry}/cmdline`, 'utf8').catch(() => '')).split('\0');
      if (argv.includes(CALLBACK)) return Number(entry);
    }
    return null;
  };
  let pid = null;
  try {
    pid = await waitFor('the installed program to start with the link', findProgram);
    // It is a first start: it keeps running as the instance of that runtime folder.
    await new Promise((resolve) => setTimeout(resolve, 1_000));
    assert.ok(isRunning(pid), 'the started program keeps running');
  } finally {
    if (pid !== null && isRunning(pid)) process.kill(pid, 'SIGTERM');
    const timer = setTimeout(() => opener.kill('SIGKILL'), 10_000);
    await openerEnded;
    clearTimeout(timer);
  }
});
