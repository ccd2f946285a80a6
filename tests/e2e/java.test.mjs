// The Java runtime through the window: the status with no runtime, with Debian's Java 17, the selection of
// a (fake) Java 21, and a download from the loopback stand-in of the download service with its progress
// events received by the page.
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import { mkdir, mkdtemp, readFile, readdir, symlink, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { resolved, startProgram } from './lib/program.mjs';
import { ASSETS_PATH, startStandIn } from '../stand-ins/downloads/server.mjs';

const run = promisify(execFile);
// Debian's Java 17 of this machine: its home carries Debian's architecture name, its os.arch Java's own.
const DEBIAN_ARCH = execFileSync('dpkg', ['--print-architecture'], { encoding: 'utf8' }).trim();
const DEBIAN_JAVA_17_HOME = `/usr/lib/jvm/java-17-openjdk-${DEBIAN_ARCH}`;
const DEBIAN_JAVA_17 = `${DEBIAN_JAVA_17_HOME}/bin/java`;
const DEBIAN_JAVA_ARCH = { amd64: 'amd64', arm64: 'aarch64' }[DEBIAN_ARCH] ?? DEBIAN_ARCH;

// A `java` that answers like a Java 21 x64 runtime, with shell built-ins only.
const fakeJava21 = [
  '#!/bin/sh',
  "printf '%s\\n' 'Property settings:' '    java.version = 21.0.5' '    os.arch = amd64' '' 'openjdk version \"21.0.5\"' >&2",
  '',
].join('\n');

// A folder for PATH that holds only what a test puts there, so the program finds no other `java`. It lies
// in the run's temporary folder, which tests/e2e/run removes at the end.
async function startWithPath(t, entries, env = {}) {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'velkor-e2e-path-'));
  for (const [name, target] of Object.entries(entries)) await symlink(target, path.join(dir, name));
  const program = await startProgram(t, {
    env: { PATH: dir, VELKOR_JVM_DIRS: '', ...env },
  });
  await program.waitForBridge();
  return program;
}

test('java.status with Debian\'s Java 17 on PATH is "invalid"; java.select of a Java 21 makes it the runtime in use', async (t) => {
  const program = await startWithPath(t, { java: DEBIAN_JAVA_17 });
  const status = resolved(await program.bridge('java.status'));
  assert.equal(status.status, 'invalid');
  assert.equal(status.inUse, null);
  assert.equal(status.detected.length, 1);
  const [record] = status.detected;
  assert.equal(record.source, 'system');
  assert.equal(record.path, DEBIAN_JAVA_17, 'the link on PATH is followed to the runtime');
  assert.equal(record.javaHome, DEBIAN_JAVA_17_HOME);
  assert.equal(record.major, 17);
  assert.equal(record.arch, DEBIAN_JAVA_ARCH);
  assert.equal(record.signature, 'not_applicable');
  assert.equal(record.valid, false);
  // Only an x64 runtime builds, so on a 64-bit Arm machine its architecture is refused as well.
  let problems = `versão ${record.version} (major 17) incompatível, esperado Java 21`;
  if (DEBIAN_JAVA_ARCH !== 'amd64') problems += `; arquitetura ${DEBIAN_JAVA_ARCH} incompatível, esperado x64`;
  assert.equal(record.message, problems);
  // The headline names the version, the reason on Linux, where no signature is examined.
  assert.equal(status.message, `Java detectado, mas inválido para build (${DEBIAN_JAVA_17}): ${problems}.`);

  // The selection of a Java 21 of the user's.
  const home = path.join(program.dirs.work, 'jdk 21');
  await mkdir(path.join(home, 'bin'), { recursive: true });
  await writeFile(path.join(home, 'bin', 'java'), fakeJava21, { mode: 0o755 });

  const refused = await program.bridge('java.select', path.join(program.dirs.work, 'nothing'));
  assert.deepEqual(refused, {
    ok: false,
    kind: 'string',
    error: 'Executável java.exe não encontrado.',
  });

  const selected = resolved(await program.bridge('java.select', `  ${home} `));
  const exe = path.join(home, 'bin', 'java');
  assert.equal(selected.status, 'ready');
  assert.equal(selected.selectedPath, exe);
  assert.deepEqual(
    selected.detected.map((r) => [r.source, r.valid]),
    [
      ['manual', true],
      ['system', false],
    ],
  );
  assert.deepEqual(selected.inUse, selected.detected[0]);
  const file = await readFile(path.join(program.appDataDir, 'runtime', 'java-selection.json'), 'utf8');
  assert.equal(file, `{\n  "selected_path": ${JSON.stringify(exe)}\n}`);
});

test('java.status with no runtime is "missing"; java.download installs one from the download service, with progress events in order', async (t) => {
  const standIn = await startStandIn(path.join(process.env.TMPDIR ?? '/tmp', `java-stand-in-${process.pid}`));
  t.after(() => standIn.close());
  const base = `http://127.0.0.1:${standIn.ports.http}`;
  const program = await startWithPath(t, {}, { VELKOR_JAVA_API_BASE_URL: base });

  // Nothing at all first.
  const before = resolved(await program.bridge('java.status'));
  const runtime = path.join(program.appDataDir, 'runtime');
  assert.deepEqual(Object.entries(before), [
    ['status', 'missing'],
    ['message', 'Java ausente. Baixe Java 21 oficial ou selecione uma instalação existente.'],
    ['managedRuntimeDir', path.join(runtime, 'java')],
    ['buildCacheDir', path.join(program.appDataDir, 'build-cache')],
    ['selectedPath', null],
    ['inUse', null],
    ['detected', []],
  ]);

  // The archive, as the Linux asset is: a .tar.gz with one top folder.
  const tree = path.join(program.dirs.work, 'tree');
  await mkdir(path.join(tree, 'jdk-21.0.5+11', 'bin'), { recursive: true });
  await writeFile(path.join(tree, 'jdk-21.0.5+11', 'bin', 'java'), fakeJava21, {
    mode: 0o755,
  });
  await writeFile(path.join(tree, 'jdk-21.0.5+11', 'release'), 'JAVA_VERSION="21.0.5"\n');
  const archive = path.join(program.dirs.work, 'jdk.tar.gz');
  await run('tar', ['-czf', archive, '-C', tree, 'jdk-21.0.5+11']);
  standIn.setRoutes({
    [ASSETS_PATH]: {
      assets: { link: `${base}/mirror/jdk.tar.gz`, file: archive, os: 'linux' },
    },
    '/mirror/jdk.tar.gz': {
      status: 302,
      headers: { Location: '/files/jdk.tar.gz' },
    },
    '/files/jdk.tar.gz': { file: archive },
  });

  const answer = resolved(
    await program.call(async () => {
      const events = [];
      const stop = window.velkorDesktop.java.onDownloadProgress((event) => events.push(event));
      // The subscription is registered asynchronously; give it a moment before the command starts.
      await new Promise((resolve) => setTimeout(resolve, 200));
      try {
        const status = await window.velkorDesktop.java.download();
        await new Promise((resolve) => setTimeout(resolve, 200));
        return { status, events };
      } finally {
        stop();
      }
    }),
  );

  const stages = answer.events.map((e) => e.stage);
  const downloads = stages.filter((s) => s === 'downloading').length;
  assert.ok(downloads >= 1, 'at least one downloading event');
  assert.deepEqual(stages, [
    'resolving',
    ...Array(downloads).fill('downloading'),
    'verifying',
    'extracting',
    'validating',
    'completed',
  ]);
  const last = answer.events[downloads];
  assert.equal(last.sourceUrl, `${base}/files/jdk.tar.gz`);
  assert.equal(last.percent, 100);
  assert.equal(last.downloadedBytes, last.totalBytes);
  const managed = path.join(program.appDataDir, 'runtime', 'java');
  assert.equal(answer.events.at(-1).destinationPath, managed);
  assert.equal(answer.status.status, 'ready');
  assert.equal(answer.status.inUse.path, path.join(managed, 'bin', 'java'));
  assert.equal(answer.status.inUse.source, 'manual');

  const status = resolved(await program.bridge('java.status'));
  assert.equal(status.status, 'ready');
  assert.equal(status.detected.length, 1);
  assert.deepEqual(await readdir(path.join(program.appDataDir, 'runtime')), ['java', 'java-selection.json']);
  assert.deepEqual(
    standIn.requests().map((r) => r.url.split('?')[0]),
    [ASSETS_PATH, '/mirror/jdk.tar.gz', '/files/jdk.tar.gz'],
  );
});
