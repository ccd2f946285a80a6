// Runs the real Windows program under Wine for one test: an X display of the test's own (Xvfb), the Wine
// session on it ended with the test, the program with the tests' page in place of its web view (the page is
// this process, on a loopback connection that the program's VELKOR_TEST_PAGE names), and the probe, which
// reads and works the program's windows from the Windows side.
//
// scripts/windows-program-tests sets the variables read below; the Wine prefix is the one the Windows suites
// ran in.

import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtemp, open, readFile, rm } from 'node:fs/promises';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { once } from 'node:events';
import { setTimeout as sleep } from 'node:timers/promises';

/**
 * Runs a program to its end and answers its standard output. A Wine program that starts the session passes
 * its output on to the session's own programs (wineserver, explorer, services), so waiting for a pipe to close
 * would wait for the session to end: the output goes to a file, read once the program itself has ended.
 */
async function runToEnd(file, args, { env, timeoutMs }) {
  const folder = await mkdtemp(path.join(os.tmpdir(), 'velkor-wine-out-'));
  const output = await open(path.join(folder, 'stdout'), 'w+');
  try {
    const child = spawn(file, args, { env, stdio: ['ignore', output.fd, 'ignore'] });
    const timer = setTimeout(() => child.kill('SIGKILL'), timeoutMs);
    try {
      const [code, signal] = await once(child, 'exit');
      if (code !== 0) throw new Error(`${path.basename(file)} ${args.join(' ')} ended with ${code ?? signal}`);
    } finally {
      clearTimeout(timer);
    }
    return { stdout: await readFile(path.join(folder, 'stdout'), 'utf8') };
  } finally {
    await output.close();
    await rm(folder, { recursive: true, force: true });
  }
}

function setting(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run these tests through scripts/windows-program-tests`);
  return value;
}

export const settings = {
  program: setting('VELKOR_WIN_PROGRAM'), // velkor-desktop.exe, a Linux path
  probe: setting('VELKOR_WIN_PROBE'),
  wine: setting('VELKOR_WINE'),
  wineserver: setting('VELKOR_WINESERVER'),
};

/** Polls `check` until it gives a truthy value; fails naming `what` after `timeoutMs`. */
export async function waitFor(what, check, { timeoutMs = 15_000, intervalMs = 100 } = {}) {
  const deadline = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch (error) {
      last = error;
    }
    if (Date.now() >= deadline) {
      throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}${last ? ` (${last.message})` : ''}`);
    }
    await sleep(intervalMs);
  }
}

/** The Windows form of a Linux path, as Wine's Z: drive shows it. */
export const windowsPath = (linuxPath) => `Z:${linuxPath.replaceAll('/', '\\')}`;

// --- the page's side of the loopback connection: frames of a 4-byte big-endian length and UTF-8 bytes ---

class Frames {
  constructor(socket) {
    this.socket = socket;
    this.buffer = Buffer.alloc(0);
    this.queue = [];
    this.waiters = [];
    this.closed = false;
    socket.on('data', (chunk) => {
      this.buffer = this.buffer.length ? Buffer.concat([this.buffer, chunk]) : chunk;
      while (this.buffer.length >= 4) {
        const size = this.buffer.readUInt32BE(0);
        if (this.buffer.length < 4 + size) break;
        this.push(this.buffer.subarray(4, 4 + size).toString('utf8'));
        this.buffer = this.buffer.subarray(4 + size);
      }
    });
    socket.on('close', () => {
      this.closed = true;
      for (const waiter of this.waiters.splice(0)) waiter.reject(new Error('the program closed the page'));
    });
  }

  push(text) {
    const waiter = this.waiters.shift();
    if (waiter) waiter.resolve(text);
    else this.queue.push(text);
  }

  next() {
    if (this.queue.length) return Promise.resolve(this.queue.shift());
    if (this.closed) return Promise.reject(new Error('the program closed the page'));
    return new Promise((resolve, reject) => this.waiters.push({ resolve, reject }));
  }

  send(text) {
    const body = Buffer.from(text, 'utf8');
    const head = Buffer.alloc(4);
    head.writeUInt32BE(body.length);
    this.socket.write(Buffer.concat([head, body]));
  }
}

/**
 * The program's page as its bridge relay speaks: requests go out as the page's bridge script writes them,
 * answers settle the calls, events reach the listeners and are kept in `events`.
 */
export class TestPage {
  constructor(frames, script) {
    this.frames = frames;
    this.script = script; // the page script the program injects
    this.nextId = 1;
    this.pending = new Map();
    this.events = [];
    this.received = []; // every message from the program, in order: {kind, id} or {kind, event}
    this.restarts = []; // the page scripts of the pages started again after endProcess, each a waiter
    this.pump();
  }

  /**
   * Plays the end of the page's process (an empty frame): resolves with the page script the view injects into
   * the page it starts again.
   */
  endProcess() {
    const script = new Promise((resolve) => this.restarts.push(resolve));
    this.frames.send('');
    return script;
  }

  async pump() {
    for (;;) {
      let text;
      try {
        text = await this.frames.next();
      } catch (error) {
        for (const waiter of this.pending.values()) waiter.reject(error);
        this.pending.clear();
        return;
      }
      if (this.restarts.length > 0 && !text.startsWith('{')) {
        this.script = text;
        this.restarts.shift()(text);
        continue;
      }
      const message = JSON.parse(text);
      this.received.push(
        message.kind === 'event' ? { kind: 'event', event: message.event } : { kind: message.kind, id: message.id },
      );
      if (message.kind === 'event') {
        this.events.push({ event: message.event, payload: message.payload });
        continue;
      }
      const waiter = this.pending.get(message.id);
      if (!waiter) continue;
      this.pending.delete(message.id);
      waiter.resolve(message.kind === 'resolve' ? { value: message.value } : { error: message.error });
    }
  }

  /** Sends a request with a fresh id; resolves to {value} or {error} (and the request's `id`) once answered. */
  request(message) {
    const id = this.nextId++;
    const answered = new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
    this.frames.send(JSON.stringify({ ...message, id }));
    return answered.then((answer) => Object.defineProperty(answer, 'id', { value: id, enumerable: false }));
  }

  invoke(cmd, args = {}) {
    return this.request({ kind: 'invoke', cmd, args });
  }

  listen(event) {
    return this.request({ kind: 'listen', event });
  }

  window(op) {
    return this.request({ kind: 'window', op });
  }

  confirm(text) {
    return this.request({ kind: 'confirm', text });
  }

  /** No answer comes: the page does not wait for an alert. */
  alert(text) {
    this.frames.send(JSON.stringify({ kind: 'alert', text }));
  }

  eventsNamed(name) {
    return this.events.filter((e) => e.event === name);
  }
}

// --- the probe ---

class Probe {
  constructor(env) {
    this.child = spawn(settings.wine, [settings.probe], { env, stdio: ['pipe', 'pipe', 'inherit'] });
    this.child.stdout.setEncoding('utf8');
    this.ended = once(this.child, 'exit').then(([code, signal]) => {
      throw new Error(`the probe ended (${code ?? signal})`);
    });
    this.ended.catch(() => {});
    this.lines = [];
    this.waiters = [];
    let rest = '';
    this.child.stdout.on('data', (chunk) => {
      rest += chunk;
      let end;
      while ((end = rest.indexOf('\n')) >= 0) {
        const line = rest.slice(0, end).replace(/\r$/, '');
        rest = rest.slice(end + 1);
        const waiter = this.waiters.shift();
        if (waiter) waiter(line);
        else this.lines.push(line);
      }
    });
  }

  /** One command (see tests/windows/probe.cpp); its JSON answer. */
  async ask(command) {
    const line = new Promise((resolve) => {
      if (this.lines.length) resolve(this.lines.shift());
      else this.waiters.push(resolve);
    });
    this.child.stdin.write(`${command}\n`);
    return JSON.parse(await Promise.race([line, this.ended]));
  }

  async window() {
    return this.ask('window');
  }

  /** The visible dialog windows whose title is `title`, once there is one. */
  async dialog(title, { timeoutMs = 15_000 } = {}) {
    return waitFor(
      `a dialog titled ${JSON.stringify(title)}`,
      async () => (await this.ask('dialogs')).dialogs.find((d) => d.title === title),
      { timeoutMs },
    );
  }

  async press(dialog, id) {
    return this.ask(`press ${dialog.hwnd} ${id}`);
  }

  stop() {
    this.child.stdin.end();
  }
}

// --- one test's world ---

/** An Xvfb display of its own; `stop` ends it. */
async function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '2560x1600x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  let number = '';
  xvfb.stdio[3].setEncoding('utf8');
  xvfb.stdio[3].on('data', (chunk) => (number += chunk));
  await waitFor('Xvfb to give its display number', () => number.includes('\n'), { timeoutMs: 10_000 });
  return { display: `:${number.trim()}`, stop: () => xvfb.kill() };
}

/**
 * A test's display, Wine session, data folder and probe. `start` starts the program (with the tests' page
 * unless `page` is false), `second` starts it again as a user's second start would.
 */
export async function windowsWorld(t) {
  const { display, stop: stopDisplay } = await startDisplay();
  const env = { ...process.env, DISPLAY: display };
  delete env.VELKOR_TEST_PAGE;
  const children = [];
  let probe = null;
  let home = null;
  // Ends the Wine session: every program it started, and its desktop. A session left from before (on
  // another display, or none) ends before the test's own starts.
  const endSession = async () => {
    await runToEnd(settings.wineserver, ['-k'], { env, timeoutMs: 30_000 }).catch(() => {});
    await runToEnd(settings.wineserver, ['-w'], { env, timeoutMs: 30_000 }).catch(() => {});
  };
  t.after(async () => {
    probe?.stop();
    await endSession();
    for (const child of children) child.kill('SIGKILL');
    // The display goes last: Wine's programs, ended by then, do not see it go.
    stopDisplay();
    if (home) await rm(home, { recursive: true, force: true });
  });

  home = await mkdtemp(path.join(os.tmpdir(), 'velkor-win-'));
  // Wine sets LOCALAPPDATA from the prefix's profile in every program it starts from here, so the tests,
  // which run one after the other, share the program's data folder there: each starts with none.
  const dataFolder = path.join(
    setting('WINEPREFIX'),
    'drive_c',
    'users',
    os.userInfo().username,
    'AppData',
    'Local',
    'VelkorAI',
  );
  await rm(dataFolder, { recursive: true, force: true });
  await endSession();
  probe = new Probe(env);

  const launch = (args, extra) => {
    const child = spawn(settings.wine, [settings.program, ...args], {
      env: { ...env, ...extra },
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    children.push(child);
    let stderr = '';
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (chunk) => (stderr += chunk));
    const exited = once(child, 'exit').then(([code, signal]) => ({ code, signal, stderr: stderr.replace(/\r/g, '') }));
    return { child, exited };
  };

  return {
    display,
    home,
    env,
    dataFolder, // a Linux path
    get probe() {
      return probe;
    },
    /** Runs a Windows program of Wine's (reg, …) to its end; answers its standard output. */
    async wine(args) {
      return runToEnd(settings.wine, args, { env, timeoutMs: 60_000 });
    },
    /** A new Wine session on the same display, which reads the settings written since (the display's DPI). */
    async newSession() {
      probe.stop();
      await endSession();
      probe = new Probe(env);
    },
    /** The program with the tests' page; resolves once the page has the program's script. */
    async start(args = [], { page = true } = {}) {
      if (!page) return launch(args, {});
      const server = net.createServer();
      server.listen(0, '127.0.0.1');
      await once(server, 'listening');
      t.after(() => server.close());
      const token = randomBytes(16).toString('hex');
      const started = launch(args, { VELKOR_TEST_PAGE: `${server.address().port}:${token}` });
      const [socket] = await Promise.race([
        once(server, 'connection'),
        started.exited.then((end) => {
          throw new Error(`the program ended before it connected (${end.code}): ${end.stderr}`);
        }),
      ]);
      t.after(() => socket.destroy());
      const frames = new Frames(socket);
      frames.send(token);
      const script = await frames.next();
      return { ...started, page: new TestPage(frames, script) };
    },
    /** Another start of the program, which hands its command line to the running one. */
    second(args) {
      return launch(args, {});
    },
  };
}
