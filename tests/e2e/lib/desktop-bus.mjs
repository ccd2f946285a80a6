// The desktop's session services played on the test's session bus (tests/stand-ins/desktop-bus): the
// portal's FileChooser, through which a program started with GTK_USE_PORTAL=1 shows its folder and save
// dialogs (the test says beforehand what the "user" chooses), and the file manager that shows a folder.
// Every request is read back afterwards.

import { spawn } from 'node:child_process';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const SCRIPT = path.join(
  path.dirname(fileURLToPath(import.meta.url)),
  '..',
  '..',
  'stand-ins',
  'desktop-bus',
  'desktop_bus.py',
);

/** Starts the portal for one test (stopped by the test's after hook). */
export async function startDesktopBus(t, dir) {
  const answers = path.join(dir, 'portal-answers.json');
  const log = path.join(dir, 'portal-calls.jsonl');
  await writeFile(answers, '[]');
  await writeFile(log, '');
  const child = spawn('/usr/bin/python3', [SCRIPT, answers, log], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let errors = '';
  child.stderr.on('data', (chunk) => (errors += chunk));
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the desktop bus stand-in did not start: ${errors}`)), 10_000);
    child.stdout.on('data', (chunk) => {
      if (String(chunk).includes('ready')) {
        clearTimeout(timer);
        resolve();
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the desktop bus stand-in ended (${code}): ${errors}`));
    });
  });
  t.after(() => child.kill('SIGTERM'));
  return {
    /** The next dialogs choose these folders or files, in order (null cancels one). */
    async choose(...paths) {
      const list = paths.map((p) => (p === null ? { cancel: true } : { uris: [pathToFileURL(p).href] }));
      await writeFile(answers, JSON.stringify(list));
    },
    async calls() {
      const text = await readFile(log, 'utf8');
      return text
        .split('\n')
        .filter(Boolean)
        .map((line) => JSON.parse(line));
    },
  };
}
