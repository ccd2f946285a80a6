// Starts the real program under WebKitWebDriver, each start with its own data folder, runtime folder and
// home, and offers the few operations the tests need: calls into the page, the bridge, screenshots, files of
// the data folder and a second start of the binary.
//
// The driver starts whatever binary a session names, with the driver's own environment plus
// WEBKIT_INSPECTOR_SERVER. To give every test its own environment, each start names a small launcher script
// written into the test's temporary folder; it records its process id, then replaces itself with the
// program, with an environment built from scratch (the pass-through list below plus the test's values).

import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdtemp, mkdir, writeFile, readFile, readdir, rm, chmod } from 'node:fs/promises';
import { existsSync, readFileSync, readlinkSync, realpathSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { newSession } from './webdriver.mjs';

const run = promisify(execFile);

// Variables of the harness's environment that the program needs to reach the display, the session bus and
// the driver. Everything else the program sees is set by startProgram.
const PASS_THROUGH = ['PATH', 'DISPLAY', 'XAUTHORITY', 'DBUS_SESSION_BUS_ADDRESS', 'LANG', 'LC_ALL', 'TMPDIR'];
// Set by the driver for the program it starts; copied by the launcher from its own environment.
const FROM_DRIVER = ['WEBKIT_INSPECTOR_SERVER', 'GTK_OVERLAY_SCROLLING'];
// The tests' display is X (Xvfb) and their session bus has no accessibility bus behind it. Nothing else is
// needed: the web process sandbox and rendering work as they are under Xvfb, also as root.
const TEST_ENVIRONMENT = {
  GDK_BACKEND: 'x11',
  NO_AT_BRIDGE: '1',
};

function setting(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the end-to-end tests through tests/e2e/run BUILD_DIR`);
  return value;
}

export function harnessSettings() {
  return {
    binary: setting('VELKOR_E2E_BINARY'),
    webdriver: setting('VELKOR_E2E_WEBDRIVER'),
    output: setting('VELKOR_E2E_OUTPUT'),
  };
}

const shellQuote = (text) => `'${String(text).replaceAll("'", `'\\''`)}'`;
const slug = (text) => text.toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '') || 'test';

/** Polls `probe` until it returns a truthy value; fails with `what` after `timeoutMs`. */
export async function waitFor(what, probe, { timeoutMs = 15_000, intervalMs = 100 } = {}) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (err) {
      lastError = err;
    }
    if (Date.now() >= deadline) {
      const detail = lastError ? ` (last error: ${lastError.message})` : '';
      throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}${detail}`);
    }
    await sleep(intervalMs);
  }
}

// Runs a function in the page. The function's source is sent, so it must not close over test variables;
// pass them as arguments. The answer says whether its promise resolved, and with what, or how it rejected.
// A resolved value travels as JSON text made in the page: the driver's own result encoding does not keep the
// order of object keys, which the tests check.
const callScript = (source) => `
const done = arguments[arguments.length - 1];
const args = Array.prototype.slice.call(arguments, 0, -1);
const describe = (error) => typeof error === 'string' ? error : String(error && error.message !== undefined ? error.message : error);
Promise.resolve()
  .then(() => (${source})(...args))
  .then(
    (value) => done({ ok: true, json: JSON.stringify(value === undefined ? null : value) }),
    (error) => done({ ok: false, kind: typeof error, error: describe(error) }));`;

export class Program {
  constructor({ name, dir, dirs, env, settings, session, pidFile, logFile, outputDir }) {
    Object.assign(this, { name, dir, dirs, env, settings, session, pidFile, logFile, outputDir });
    this.closed = false;
  }

  /** The program's data folder: VelkorAI under this start's LOCALAPPDATA. */
  get appDataDir() {
    return path.join(this.dirs.localAppData, 'VelkorAI');
  }

  async call(fn, ...args) {
    const answer = await this.session.executeAsync(callScript(fn.toString()), args);
    if (answer && answer.ok === true && typeof answer.json === 'string') {
      return { ok: true, value: JSON.parse(answer.json) };
    }
    return answer;
  }

  /** A raw command call through the shell's transport. */
  invoke(command, args) {
    return this.call((c, a) => window.__VELKOR_IPC__.invoke(c, a === null ? undefined : a), command, args ?? null);
  }

  /** Calls a member of window.velkorDesktop by its dotted name, e.g. bridge('storage.read', 'key'). */
  bridge(member, ...args) {
    return this.call(
      (name, list) => {
        const parts = name.split('.');
        let owner = window.velkorDesktop;
        if (!owner) throw new Error('window.velkorDesktop is not installed');
        for (const part of parts.slice(0, -1)) {
          owner = owner[part];
          if (!owner) throw new Error(`window.velkorDesktop.${name} is not available`);
        }
        const fnMember = owner[parts[parts.length - 1]];
        if (typeof fnMember !== 'function') throw new Error(`window.velkorDesktop.${name} is not a function`);
        return fnMember.apply(owner, list);
      },
      member,
      args,
    );
  }

  async waitForBridge(timeoutMs = 5_000) {
    await waitFor('window.velkorDesktop', () => this.session.executeSync('return !!window.velkorDesktop'), {
      timeoutMs,
    });
  }

  async screenshot(label) {
    const file = path.join(this.outputDir, `${slug(label)}.png`);
    await writeFile(file, await this.session.screenshot());
    return file;
  }

  /** Starts the binary again with this start's environment (without the driver's variables). */
  secondStart(args, { timeoutMs = 10_000 } = {}) {
    const env = { ...this.env };
    for (const name of FROM_DRIVER) delete env[name];
    const logFile = path.join(this.outputDir, 'second-start.log');
    return new Promise((resolve, reject) => {
      const started = Date.now();
      const child = spawn(this.settings.binary, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
      let output = '';
      child.stdout.on('data', (chunk) => (output += chunk));
      child.stderr.on('data', (chunk) => (output += chunk));
      const timer = setTimeout(() => {
        child.kill('SIGKILL');
        reject(new Error(`second start did not end within ${timeoutMs} ms; output: ${output.slice(-2000)}`));
      }, timeoutMs);
      child.on('error', (err) => {
        clearTimeout(timer);
        reject(err);
      });
      child.on('exit', async (code, signal) => {
        clearTimeout(timer);
        await writeFile(logFile, output).catch(() => {});
        resolve({ code, signal, output, elapsedMs: Date.now() - started });
      });
    });
  }

  async programPid() {
    try {
      const pid = Number.parseInt(await readFile(this.pidFile, 'utf8'), 10);
      return Number.isInteger(pid) && pid > 0 ? pid : null;
    } catch {
      return null;
    }
  }

  /**
   * Ends the program. With keepFiles, its folders stay for a later start that reuses them (startProgram's
   * `reuse`), which then owns them.
   */
  async close({ keepFiles = false } = {}) {
    if (this.closed) return;
    this.closed = true;
    // The whole display, native dialogs included; quicker than the driver's screenshot of the page.
    await run('import', ['-window', 'root', path.join(this.outputDir, 'display-at-close.png')], { timeout: 10_000 }).catch(
      () => {},
    );
    // Ending the session makes the driver close the program; a program that stays is ended here.
    await this.session.delete().catch(() => {});
    const pid = await this.programPid();
    if (pid !== null) await endProcess(pid, this.settings.binary);
    if (!keepFiles && !process.env.VELKOR_E2E_KEEP) await rm(this.dir, { recursive: true, force: true }).catch(() => {});
  }
}

/** A process and every process below it, the process first. */
export async function processTree(pid) {
  const tree = [pid];
  for (let i = 0; i < tree.length; i += 1) {
    for (const task of await readdir(`/proc/${tree[i]}/task`).catch(() => [])) {
      const children = await readFile(`/proc/${tree[i]}/task/${task}/children`, 'utf8').catch(() => '');
      tree.push(...children.split(/\s+/).filter(Boolean).map(Number));
    }
  }
  return tree;
}

/** The web processes below `pid`, each with whether it has mapped the bridge's web-process extension. */
export async function webProcesses(pid) {
  const found = [];
  for (const child of (await processTree(pid)).slice(1)) {
    const command = await readFile(`/proc/${child}/comm`, 'utf8').catch(() => '');
    if (!command.startsWith('WebKitWebProces')) continue;
    const maps = await readFile(`/proc/${child}/maps`, 'utf8').catch(() => '');
    const mapped = maps.split('\n').find((line) => line.endsWith('/libvelkor-bridge.so'));
    found.push({ pid: child, extension: mapped ? mapped.slice(mapped.indexOf('/')) : null });
  }
  return found;
}

/** Whether a process runs (a finished process that its parent has not collected yet counts as ended). */
export function isRunning(pid) {
  try {
    process.kill(pid, 0);
  } catch {
    return false;
  }
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) !== 'Z';
  } catch {
    return false;
  }
}

// Ends the program if it is still running: waits for it to close by itself first, then asks, then forces.
// Only a process whose executable is the program is signalled, never another one that took over its number.
async function endProcess(pid, binary) {
  const isProgram = () => {
    try {
      return isRunning(pid) && readlinkSync(`/proc/${pid}/exe`) === realpathSync(binary);
    } catch {
      return false;
    }
  };
  const signal = (name) => {
    try {
      if (isProgram()) process.kill(pid, name);
    } catch {
      // already gone
    }
  };
  const waitUntilEnded = async (ms) => {
    const deadline = Date.now() + ms;
    while (isProgram() && Date.now() < deadline) await sleep(100);
  };
  await waitUntilEnded(5_000);
  signal('SIGTERM');
  await waitUntilEnded(3_000);
  signal('SIGKILL');
}

// The folders of one program start: its LOCALAPPDATA, its runtime folder (the single-instance lock and
// socket; private to the user), its home, and a folder for the test's own files.
async function programFolders(dir) {
  const dirs = {
    localAppData: path.join(dir, 'localappdata'),
    runtime: path.join(dir, 'run'),
    home: path.join(dir, 'home'),
    work: path.join(dir, 'work'),
  };
  for (const folder of Object.values(dirs)) await mkdir(folder, { recursive: true });
  await chmod(dirs.runtime, 0o700);
  return dirs;
}

function programEnvironment(dirs, env) {
  const programEnv = {};
  for (const key of PASS_THROUGH) if (process.env[key] !== undefined) programEnv[key] = process.env[key];
  Object.assign(programEnv, TEST_ENVIRONMENT, {
    LOCALAPPDATA: dirs.localAppData,
    XDG_RUNTIME_DIR: dirs.runtime,
    HOME: dirs.home,
    XDG_CONFIG_HOME: path.join(dirs.home, '.config'),
    XDG_DATA_HOME: path.join(dirs.home, '.local', 'share'),
    XDG_CACHE_HOME: path.join(dirs.home, '.cache'),
  });
  for (const [key, value] of Object.entries(env)) {
    if (value === undefined || value === null) delete programEnv[key];
    else programEnv[key] = String(value);
  }
  return programEnv;
}

/**
 * Starts the program outside the driver with folders of its own (no automation), for tests of instances
 * side by side. Ended by the test context's after hook at the latest.
 */
export async function spawnIndependent(t, { args = [], env = {} } = {}) {
  const settings = harnessSettings();
  const dir = await mkdtemp(path.join(os.tmpdir(), 'velkor-e2e-'));
  const dirs = await programFolders(dir);
  const child = spawn(settings.binary, args, { env: programEnvironment(dirs, env), stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  let running = true;
  exited.then(() => (running = false));
  const stop = async () => {
    if (running) child.kill('SIGTERM');
    const timer = setTimeout(() => running && child.kill('SIGKILL'), 3_000);
    const result = await exited;
    clearTimeout(timer);
    await rm(dir, { recursive: true, force: true }).catch(() => {});
    return result;
  };
  t.after(stop);
  return { dirs, isRunning: () => running, output: () => output, stop };
}

/**
 * Starts the program for one test. `env` adds or replaces variables of the program's environment (null
 * removes one); `args` are passed on its command line; `reuse` names an earlier, closed start whose data
 * folder, runtime folder and home this start takes over; `binary` starts another build of the program (an
 * installed one) in place of the harness's. The program is closed by the test context's after hook.
 */
export async function startProgram(t, { name = t.name, env = {}, args = [], reuse = null, binary = null } = {}) {
  const settings = { ...harnessSettings(), ...(binary ? { binary } : {}) };
  if (!existsSync(settings.binary)) {
    throw new Error(`the program is not built: ${settings.binary} does not exist`);
  }
  if (reuse && !reuse.closed) throw new Error('a reused start must be closed first: one instance per runtime folder');
  const dir = reuse ? reuse.dir : await mkdtemp(path.join(os.tmpdir(), 'velkor-e2e-'));
  const dirs = await programFolders(dir);

  const outputDir = path.join(settings.output, slug(name));
  await rm(outputDir, { recursive: true, force: true });
  await mkdir(outputDir, { recursive: true });
  const logFile = path.join(outputDir, 'program.log');
  const pidFile = path.join(dir, 'program.pid');

  const programEnv = programEnvironment(dirs, env);

  const assignments = Object.entries(programEnv).map(([key, value]) => shellQuote(`${key}=${value}`));
  const fromDriver = FROM_DRIVER.map((key) => `"${key}=\${${key}-}"`);
  const launcher = path.join(dir, 'launch');
  await writeFile(
    launcher,
    [
      '#!/bin/sh',
      `echo $$ > ${shellQuote(pidFile)}`,
      `exec env -i ${[...assignments, ...fromDriver].join(' ')} ${shellQuote(settings.binary)} "$@" >>${shellQuote(logFile)} 2>&1`,
      '',
    ].join('\n'),
    { mode: 0o755 },
  );

  // The driver waits for the program's automation session however long it takes; a program that ended
  // before offering one fails the start at once.
  let watching = true;
  const ended = (async () => {
    while (watching) {
      await sleep(200);
      const pid = Number.parseInt(await readFile(pidFile, 'utf8').catch(() => ''), 10);
      if (watching && Number.isInteger(pid) && !isRunning(pid)) {
        throw new Error('the program ended before it offered an automation session');
      }
    }
  })();
  let session;
  try {
    session = await Promise.race([
      newSession(settings.webdriver, { 'webkitgtk:browserOptions': { binary: launcher, args } }, 30_000),
      ended,
    ]);
  } catch (err) {
    watching = false;
    const pid = await readFile(pidFile, 'utf8').catch(() => null);
    if (pid) await endProcess(Number.parseInt(pid, 10), settings.binary);
    const log = await readFile(logFile, 'utf8').catch(() => '');
    throw new Error(`the program did not start an automation session: ${err.message}\nprogram log:\n${log.slice(-3000)}`);
  }
  watching = false;
  ended.catch(() => {});
  await session.setTimeouts({ script: 30_000, pageLoad: 30_000, implicit: 0 });

  const program = new Program({ name, dir, dirs, env: programEnv, settings, session, pidFile, logFile, outputDir });
  t.after(() => program.close());
  await waitFor('the page to finish loading', () =>
    session.executeSync('return document.readyState === "complete"'),
  );
  return program;
}

/** The value of a resolved page call; a rejected one fails with the rejection text. */
export function resolved(result, what = 'the call') {
  if (!result || typeof result !== 'object' || !('ok' in result)) {
    throw new Error(`${what}: unexpected answer from the page: ${JSON.stringify(result)}`);
  }
  if (!result.ok) throw new Error(`${what} was rejected (${result.kind}): ${result.error}`);
  return result.value;
}
