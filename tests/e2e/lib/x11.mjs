// Native windows that the page cannot reach (file dialogs, message boxes), driven on the tests' X display
// with xdotool.

import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';

import { waitFor } from './program.mjs';

const run = promisify(execFile);

async function xdotool(...args) {
  const { stdout } = await run('xdotool', args, { timeout: 5_000 });
  return stdout.trim();
}

/** The id of the visible window with exactly this title, waiting for it to appear. */
export async function waitForWindow(title, timeoutMs = 10_000) {
  const pattern = `^${title.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`;
  return waitFor(
    `a window titled "${title}"`,
    async () => {
      // xdotool exits 1 while no window matches.
      const ids = await xdotool('search', '--onlyvisible', '--name', pattern).catch(() => '');
      return ids ? ids.split('\n')[0] : null;
    },
    { timeoutMs, intervalMs: 200 },
  );
}

/** Focuses the window and presses a key in it (X test extension, so GTK takes it as real input). */
export async function pressKey(windowId, key) {
  await xdotool('windowfocus', '--sync', windowId);
  await xdotool('key', '--clearmodifiers', key);
}

export async function isWindowVisible(windowId) {
  const ids = await xdotool('search', '--onlyvisible', '--name', '.').catch(() => '');
  return ids.split('\n').includes(windowId);
}

/** Sets a window's size as the window manager would (the window keeps its own minimum). */
export async function resizeWindow(windowId, width, height) {
  await xdotool('windowsize', '--sync', windowId, String(width), String(height));
}

/** Starts the window manager (openbox) on the display for one test, for what only a manager does (maximising). */
export async function startWindowManager(t) {
  const wm = spawn('openbox', ['--sm-disable'], { stdio: 'ignore' });
  t.after(() => wm.kill('SIGTERM'));
  await new Promise((done) => setTimeout(done, 500));
  return wm;
}
