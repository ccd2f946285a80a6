// The bridge's cost on a large save: `workspace.save` of a mod called from the page and timed there, against
// the native save alone of the same argument text (bridge_bench), with the program's peak memory during the
// page's saves. Runs under tests/e2e/run (scripts/bench-bridge starts it); prints its figures as the test's
// diagnostics, from one run.

import test from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';

import { processTree, startProgram } from '../tests/e2e/lib/program.mjs';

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

  const payload = { path: projectPath, version: '1.21.11', loader: 'Fabric', mod: makeMod(count, imageBytes) };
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

  // The program's tree is sampled while the page saves; the main process's peak is its own count.
  const tree = await processTree(pid);
  const rssOf = async () => (await Promise.all(tree.map((p) => memoryOf(p, 'VmRSS')))).reduce((a, b) => a + b, 0);
  const idleTree = await rssOf();
  let peakTree = idleTree;
  let sampling = true;
  const sampler = (async () => {
    while (sampling) {
      peakTree = Math.max(peakTree, await rssOf());
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
  })();
  const hwmBefore = await memoryOf(pid, 'VmHWM');
  const timed = await program.call(async (runs) => {
    // The stages of the best run, seen from the page: the request's text is made (the stringify), handed to
    // the web view, the native side answers, and the answer's text is parsed and the call settles.
    // Capturing listeners on the window run before the bridge's own on the document.
    const marks = {};
    const onOut = () => { marks.sent = performance.now(); };
    const onIn = () => { marks.arrived = performance.now(); };
    window.addEventListener('velkor-ipc-out', onOut, true);
    window.addEventListener('velkor-ipc-in', onIn, true);
    let best = Infinity;
    let stages = null;
    let answerFiles = 0;
    for (let r = 0; r < runs; r += 1) {
      const start = performance.now();
      const manifest = await window.velkorDesktop.workspace.save(window.__benchPayload);
      const end = performance.now();
      if (end - start < best) {
        best = end - start;
        stages = { stringify: marks.sent - start, roundTrip: marks.arrived - marks.sent, parse: end - marks.arrived };
      }
      answerFiles = manifest.mod.files.length;
    }
    window.removeEventListener('velkor-ipc-out', onOut, true);
    window.removeEventListener('velkor-ipc-in', onIn, true);
    return { best, stages, answerFiles };
  }, RUNS);
  sampling = false;
  await sampler;
  assert.equal(timed.ok, true, JSON.stringify(timed));
  assert.equal(timed.value.answerFiles, payload.mod.files.length);
  const hwm = await memoryOf(pid, 'VmHWM');
  await program.close();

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
    `${label}: page stages ms: stringify ${timed.value.stages.stringify.toFixed(1)}  to the answer's arrival ${timed.value.stages.roundTrip.toFixed(1)}  answer parsed and settled ${timed.value.stages.parse.toFixed(1)}`,
    `${label}: main process peak ${mb(hwm)} MB (${mb(hwmBefore)} MB before the saves) = ${(hwm / argsText.length).toFixed(2)} x the save's JSON`,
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
