// The bridge's cost on a large save: `workspace.save` of a mod called from the page and timed there, against
// the native save alone of the same argument text (bridge_bench) and against `cp -r` of the mod's files, with
// the peak memory of the native and the web process during the page's saves against the mod's size. Runs
// under tests/e2e/run (scripts/bench-bridge starts it); prints its figures as the test's diagnostics, from one
// run.

import test from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, readFile, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { processTree, startProgram, webProcesses } from '../tests/e2e/lib/program.mjs';

const run = promisify(execFile);
const RUNS = 3;

// A mod of the benchmark's shape: seven in ten files are Java text of about 4 kB, the rest Base64 images.
function makeMod(count, imageBytes) {
  let seed = 20240601;
  const next = () => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return seed;
  };
  const files = [];
  for (let i = 0; i < count; i += 1) {
    if (i % 10 < 7) {
      let text = `package bench;\n// file ${i}\n`;
      while (text.length < 4000) text += `public class C${next() % 100000} { int x = 1; }\r\n`;
      files.push({ path: `src/main/group${i % 40}/C${i}.java`, content: text });
    } else {
      const bytes = Buffer.alloc(imageBytes);
      for (let b = 0; b < imageBytes; b += 4) bytes.writeUInt32LE(next(), Math.min(b, imageBytes - 4));
      files.push({
        path: `assets/benchmod/textures/group${i % 40}/t${i}.png`,
        content: `data:image/png;base64,${bytes.toString('base64')}`,
      });
    }
  }
  return { name: 'Bench Mod', modid: 'benchmod', description: 'A large mod', files };
}

function memoryOf(pid, field) {
  return readFile(`/proc/${pid}/status`, 'utf8').then(
    (text) => Number((new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(text) || [0, 0])[1]) * 1024,
    () => 0,
  );
}

// The mod's files as bytes on disk below `tree`, and the best of three `cp -r` of them, in ms.
async function copyTime(mod, base) {
  const tree = path.join(base, 'tree');
  let bytes = 0;
  for (const file of mod.files) {
    const data = file.content.startsWith('data:')
      ? Buffer.from(file.content.slice(file.content.indexOf(',') + 1), 'base64')
      : Buffer.from(file.content, 'utf8');
    bytes += data.length;
    await mkdir(path.dirname(path.join(tree, file.path)), { recursive: true });
    await writeFile(path.join(tree, file.path), data);
  }
  let best = Infinity;
  for (let r = 0; r < RUNS; r += 1) {
    const copy = path.join(base, `copy-${r}`);
    const start = performance.now();
    await run('cp', ['-r', tree, copy]);
    best = Math.min(best, performance.now() - start);
  }
  return { bytes, ms: best };
}

async function bench(t, label, count, imageBytes) {
  const program = await startProgram(t, { name: `bench-bridge-${label}` });
  await program.waitForBridge();
  const pid = Number((await readFile(program.pidFile, 'utf8')).trim());
  const base = await mkdtemp(path.join(os.tmpdir(), 'velkor-bench-bridge-'));
  const projectPath = path.join(base, 'project');
  const create = await program.bridge('workspace.create', {
    mode: 'exact', basePath: projectPath, version: '1.21.11', loader: 'Fabric',
    mod: { name: 'Bench Mod', modid: 'benchmod', description: 'A large mod', files: [] },
  });
  assert.equal(create.ok, true, JSON.stringify(create));

  // The page's save into the new project: every file is new to the folder, so none has a base yet.
  const payload = {
    path: projectPath, version: '1.21.11', loader: 'Fabric', mod: makeMod(count, imageBytes),
    fileBases: {}, removedFiles: {},
  };
  const argsText = JSON.stringify({ payload });
  const argsFile = path.join(base, 'args.json');
  await writeFile(argsFile, argsText);

  // The mod reaches the page in pieces, outside the timing.
  const modText = JSON.stringify(payload);
  await program.call(() => { window.__benchParts = []; });
  const piece = 4 << 20;
  for (let at = 0; at < modText.length; at += piece) {
    await program.call((part) => { window.__benchParts.push(part); }, modText.slice(at, at + piece));
  }
  await program.call(() => {
    window.__benchPayload = JSON.parse(window.__benchParts.join(''));
    delete window.__benchParts;
  });

  // The program's tree is sampled while the page saves; the main process's peak is its own count, and so is
  // the web process's (the one that holds the page).
  const tree = await processTree(pid);
  const web = (await webProcesses(pid)).find((found) => found.extension)?.pid;
  assert.ok(web, 'the web process of the page');
  const rssOf = async () => (await Promise.all(tree.map((p) => memoryOf(p, 'VmRSS')))).reduce((a, b) => a + b, 0);
  const idleTree = await rssOf();
  const idleWeb = await memoryOf(web, 'VmRSS');
  let peakTree = idleTree;
  let peakWeb = idleWeb;
  let sampling = true;
  const sampler = (async () => {
    while (sampling) {
      peakTree = Math.max(peakTree, await rssOf());
      peakWeb = Math.max(peakWeb, await memoryOf(web, 'VmRSS'));
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
  })();
  const hwmBefore = await memoryOf(pid, 'VmRSS');
  // The peaks count from here: "5" in clear_refs sets a process's peak back to its present size.
  await Promise.all([pid, web].map((p) => writeFile(`/proc/${p}/clear_refs`, '5').catch(() => {})));
  // One call per save: three saves of a large mod on a busy machine outlast one call's limit.
  await program.session.setTimeouts({ script: 600_000, pageLoad: 30_000, implicit: 0 });
  const timed = { ok: true, value: { best: Infinity, stages: null, answerFiles: 0 } };
  for (let r = 0; r < RUNS; r += 1) {
    const one = await program.call(async () => {
      // The stages seen from the page: the request's text is begun (its whole text, or the skeleton of one
      // that goes in pieces), its last piece is handed to the web view (the same moment for a whole text),
      // the native side answers, and the answer's text is parsed and the call settles. Capturing listeners
      // on the window run before the bridge's own on the document.
      const marks = {};
      const onBegin = () => { marks.begun ??= performance.now(); };
      const onSent = () => { marks.begun ??= performance.now(); marks.sent = performance.now(); };
      const onIn = () => { marks.arrived = performance.now(); };
      const listeners = [['velkor-ipc-begin', onBegin], ['velkor-ipc-end', onSent], ['velkor-ipc-out', onSent], ['velkor-ipc-in', onIn]];
      for (const [name, listener] of listeners) window.addEventListener(name, listener, true);
      const start = performance.now();
      const manifest = await window.velkorDesktop.workspace.save(window.__benchPayload);
      const end = performance.now();
      for (const [name, listener] of listeners) window.removeEventListener(name, listener, true);
      return {
        took: end - start,
        stages: {
          begin: marks.begun - start, pieces: marks.sent - marks.begun, roundTrip: marks.arrived - marks.sent,
          parse: end - marks.arrived,
        },
        answerFiles: manifest.mod.files.length,
      };
    });
    assert.equal(one.ok, true, JSON.stringify(one));
    if (one.value.took < timed.value.best) {
      timed.value.best = one.value.took;
      timed.value.stages = one.value.stages;
    }
    timed.value.answerFiles = one.value.answerFiles;
  }
  sampling = false;
  await sampler;
  assert.equal(timed.ok, true, JSON.stringify(timed));
  assert.equal(timed.value.answerFiles, payload.mod.files.length);
  const hwm = await memoryOf(pid, 'VmHWM');
  peakWeb = Math.max(peakWeb, await memoryOf(web, 'VmHWM'));
  await program.close();
  const copy = await copyTime(payload.mod, base);

  const bench = await findBench();
  const native = await run(bench, [argsFile, String(RUNS)], {
    env: { ...process.env, LOCALAPPDATA: path.join(base, 'data') },
    maxBuffer: 1 << 20,
  });
  const nativeMs = Number(/^native_save_ms (\S+)/m.exec(native.stdout)[1]);
  const mb = (bytes) => (bytes / 1e6).toFixed(1);
  const lines = [
    `${label}: save JSON ${mb(argsText.length)} MB, ${payload.mod.files.length} files`,
    `${label}: page_save_ms ${timed.value.best.toFixed(1)}  native_save_ms ${nativeMs.toFixed(1)}  ratio ${(timed.value.best / nativeMs).toFixed(2)}`,
    `${label}: page stages ms: until the text is begun ${timed.value.stages.begin.toFixed(1)}  its pieces ${timed.value.stages.pieces.toFixed(1)}  to the answer's arrival ${timed.value.stages.roundTrip.toFixed(1)}  answer parsed and settled ${timed.value.stages.parse.toFixed(1)}`,
    `${label}: mod ${mb(copy.bytes)} MB on disk; cp_r_ms ${copy.ms.toFixed(1)}  ratio_page_save_to_cp_r ${(timed.value.best / copy.ms).toFixed(2)} (target <= 6.00)`,
    // What a save costs is the rise of a process's peak over its size before the saves.
    `${label}: main process peak ${mb(hwm)} MB, ${mb(hwmBefore)} MB before the saves: +${mb(hwm - hwmBefore)} MB = ${((hwm - hwmBefore) / copy.bytes).toFixed(2)} x the mod (target <= 4.00)`,
    `${label}: web process peak ${mb(peakWeb)} MB, ${mb(idleWeb)} MB before the saves: +${mb(peakWeb - idleWeb)} MB = ${((peakWeb - idleWeb) / copy.bytes).toFixed(2)} x the mod (target <= 4.00)`,
    `${label}: process tree RSS ${mb(idleTree)} MB before, peak ${mb(peakTree)} MB during the saves (+${mb(peakTree - idleTree)} MB = ${((peakTree - idleTree) / argsText.length).toFixed(2)} x the JSON)`,
  ];
  for (const line of lines) {
    t.diagnostic(line);
    console.log(`bench-bridge ${line}`);
  }
}

async function findBench() {
  const build = path.dirname(process.env.VELKOR_E2E_BINARY);
  const { stdout } = await run('find', [build, '-type', 'f', '-name', 'bridge_bench', '-perm', '-u+x']);
  const found = stdout.split('\n').filter(Boolean)[0];
  if (!found) throw new Error(`bridge_bench not found under ${build} (build the target bridge_bench)`);
  return found;
}

test('workspace.save of a 2 MB mod from the page', (t) => bench(t, '2MB', 300, 10000));
test('workspace.save of a 50 MB mod from the page', (t) => bench(t, '50MB', 2000, 55000));
