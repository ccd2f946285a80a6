// The code editor's keystroke-to-paint time in the real window: a project holding a 3,000-line Java class and a
// 6,008-line language file (about 419 KB) is opened from the projects home, each file is opened in the editor
// (the time to its first paint is taken too), the caret goes to its middle and keys are pressed through the X
// server one at a time. The page times each key from its input event to the next
// animation frame, with the layout of the changed text forced inside that frame, so that time holds the
// editor's whole work for the key. Each file is then typed into the same way in the web view's own text area,
// alone in the window with the same text (the floor: the editor keeps its text in such a text area). Run through
// tests/e2e/run (scripts/bench-editor does that); the summary goes to the file named by VELKOR_BENCH_EDITOR_REPORT.
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';

import {
  click,
  createProject,
  openRecentProject,
  productWindows,
  shown,
  signIn,
  textOf,
} from '../tests/e2e/lib/page.mjs';
import { startProgram, waitFor } from '../tests/e2e/lib/program.mjs';
import { startServiceWithGateway } from '../tests/stand-ins/service/server.mjs';

const run = promisify(execFile);
const KEYS = Number.parseInt(process.env.VELKOR_BENCH_EDITOR_KEYS ?? '60', 10);
const WARM_UP = 5;
const FRAME_MS = 16;
const LINES = 3_000;
const BIG_CLASS = 'src/main/java/com/velkor/bench/BigClass.java';
const LANG_LINES = 6_008;
const BIG_LANG = 'src/main/resources/assets/benchmod/lang/en_us.json';

/** A language file of exactly `lines` lines (about 70 bytes each, as a large mod's en_us.json). */
export function bigLangFile(lines) {
  const out = ['{'];
  for (let i = 0; out.length < lines - 1; i++) {
    const kind = ['item', 'block', 'entity', 'advancements'][i % 4];
    out.push(`  "${kind}.benchmod.thing_number_${i}": "A Thing Of The Bench Mod Number ${i}",`);
  }
  out.push(`  "itemGroup.benchmod.main": "Bench Mod"`);
  out.push('}');
  return out.join('\n');
}

/** A Java class of exactly `lines` lines with the usual mix: Javadoc, fields, methods, strings, comments. */
export function bigJavaClass(lines) {
  const head = ['package com.velkor.bench;', '', 'import java.util.List;', '', '/**', ' * A large class.', ' */'];
  const out = [...head, 'public class BigClass {'];
  for (let i = 0; out.length < lines - 1; i++) {
    out.push(
      `  /** The value number ${i}. */`,
      `  private static final String NAME_${i} = "valor ${i}";`,
      `  public int compute${i}(List<Integer> values) {`,
      `    int total = ${i}; // running total`,
      '    for (int value : values) total += value * 31;',
      '    return total;',
      '  }',
      '',
    );
  }
  out.length = lines - 1;
  out.push('}');
  return out.join('\n');
}

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];

// Times each input event of the text area found by `arguments[0]` to the next frame, with the layout of `arguments[1]`
// (the painted copy, or the text area itself) forced inside that frame, and puts the caret just after the start of
// the middle line (`arguments[2]`).
const PROBE = `const area = document.querySelector(arguments[0]);
  const samples = (window.__editorBench = []);
  if (window.__editorProbe) window.removeEventListener('input', window.__editorProbe, true);
  window.__editorProbe = (event) => {
    if (event.target !== area) return;
    const start = event.timeStamp;
    requestAnimationFrame(() => {
      void document.querySelector(arguments[1]).getBoundingClientRect();
      samples.push(performance.now() - start);
    });
  };
  window.addEventListener('input', window.__editorProbe, true);
  const middle = area.value.split('\\n').slice(0, arguments[2]).join('\\n').length + 1;
  area.focus();
  area.setSelectionRange(middle + 4, middle + 4);`;

/** Presses KEYS keys (after a few to warm up) through the X server, each once the one before was painted. */
async function pressKeys(program) {
  const [mainWindow] = await productWindows();
  assert.ok(mainWindow, 'the program window is there');
  await run('xdotool', ['windowactivate', '--sync', mainWindow]).catch(() => {});
  await run('xdotool', ['windowfocus', '--sync', mainWindow]);
  const letters = 'abcdefghijklmnopqrstuvwxyz';
  for (let i = 0; i < KEYS + WARM_UP; i++) {
    await run('xdotool', ['key', '--clearmodifiers', letters[i % letters.length]]);
    await waitFor(
      'the key to be painted',
      async () => (await program.session.executeSync('return window.__editorBench.length')) > i,
    );
  }
  const samples = await program.session.executeSync('return window.__editorBench');
  return samples.slice(WARM_UP).sort((a, b) => a - b);
}

/** Opens `file` in the editor, types KEYS keys into its middle, and answers the first paint and the samples. */
async function typeInto(program, file, source, lines) {
  const opening = Date.now();
  await click(program, `.control-panel__file[data-path="${file}"]`);
  await waitFor(
    'the file in the editor',
    async () => (await textOf(program, '[data-testid=code-viewer-path]')) === file,
    {
      timeoutMs: 60_000,
    },
  );
  await waitFor('the whole file in the editor', () =>
    program.session.executeSync(
      `const area = document.querySelector('[data-testid=code-editor]');
       return area && area.value.length === arguments[0] && !!area.parentElement.querySelector('pre');`,
      [source.length],
    ),
  );
  await program.call(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true)))));
  const firstPaint = Date.now() - opening;

  await program.session.executeSync(PROBE, [
    '[data-testid=code-editor]',
    '[data-testid=code-editor] + pre, .code-editor__paint',
    Math.floor(lines / 2),
  ]);
  const samples = await pressKeys(program);
  const length = await program.session.executeSync(
    `return document.querySelector('[data-testid=code-editor]').value.length`,
  );
  assert.equal(length, source.length + KEYS + WARM_UP, 'every key reached the editor');
  return { firstPaint, samples };
}

/**
 * The floor: the web view's own text area, alone in the window (the page hidden), in the editor's font and size,
 * holding the same text, typed into the same way. No editor built on a text area can answer a key faster.
 */
async function floorOf(program, source, lines) {
  await program.session.executeSync(
    `const editor = document.querySelector('[data-testid=code-editor]');
     const font = getComputedStyle(editor);
     const root = document.getElementById('root');
     root.style.display = 'none';
     const bare = document.createElement('textarea');
     bare.id = 'bench-floor';
     bare.setAttribute('wrap', 'off');
     bare.spellcheck = false;
     bare.style.cssText = 'position:fixed;inset:0;width:100vw;height:100vh;margin:0;border:0;padding:16px;box-sizing:border-box;white-space:pre';
     for (const name of ['font-family', 'font-size', 'line-height', 'tab-size', 'letter-spacing']) {
       bare.style.setProperty(name, font.getPropertyValue(name));
     }
     document.body.appendChild(bare);
     bare.value = arguments[0];`,
    [source],
  );
  await program.call(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true)))));
  await program.session.executeSync(PROBE, ['#bench-floor', '#bench-floor', Math.floor(lines / 2)]);
  const samples = await pressKeys(program);
  const length = await program.session.executeSync(
    `const bare = document.getElementById('bench-floor');
     const length = bare.value.length;
     bare.remove();
     document.getElementById('root').style.display = '';
     return length;`,
  );
  assert.equal(length, source.length + KEYS + WARM_UP, 'every key reached the bare text area');
  return samples;
}

function reportOf(what, { firstPaint, samples }, floor) {
  const median = percentile(samples, 50);
  const p95 = percentile(samples, 95);
  const floorMedian = percentile(floor, 50);
  return [
    `bench-editor: ${KEYS} keys typed into the middle of ${what} in the real window`,
    `  first paint of the file: ${firstPaint} ms`,
    `  keystroke to paint: median ${median.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms, max ${samples.at(-1).toFixed(1)} ms`,
    `  median / ${FRAME_MS} ms frame: ${(median / FRAME_MS).toFixed(2)}; p95 / frame: ${(p95 / FRAME_MS).toFixed(2)}`,
    `  floor, the web view's own text area with the same text: median ${floorMedian.toFixed(1)} ms, p95 ${percentile(floor, 95).toFixed(1)} ms`,
    `  median / floor median: ${(median / Math.max(floorMedian, 1)).toFixed(2)}`,
  ].join('\n');
}

test('the code editor: keystroke to paint on a 3,000-line Java file and a 6,008-line language file', async (t) => {
  const { service } = await startServiceWithGateway();
  t.after(() => service.close());
  service.addUser('bench@velkor.test', 'bench-editor');
  const program = await startProgram(t, {
    env: { VELKOR_DESKTOP_API_BASE_STABLE: `${service.url}/` },
  });
  await signIn(program, 'bench@velkor.test', 'bench-editor');

  const source = bigJavaClass(LINES);
  const lang = bigLangFile(LANG_LINES);
  const project = await createProject(program, {
    name: 'Bench Mod',
    modid: 'benchmod',
    description: 'bench',
    files: [
      { path: 'README.md', content: '#\n' },
      { path: BIG_CLASS, content: source },
      { path: BIG_LANG, content: lang },
    ],
  });
  await openRecentProject(program, project.projectPath);
  // The project opens with its file tree; a loaded machine may take a while over the large files.
  await shown(program, `.control-panel__file[data-path="${BIG_CLASS}"]`, { timeoutMs: 60_000 });

  const java = await typeInto(program, BIG_CLASS, source, LINES);
  const javaFloor = await floorOf(program, source, LINES);
  const json = await typeInto(program, BIG_LANG, lang, LANG_LINES);
  const jsonFloor = await floorOf(program, lang, LANG_LINES);
  const report = [
    reportOf(`a ${LINES}-line Java file`, java, javaFloor),
    reportOf(`a ${LANG_LINES}-line, ${Math.round(lang.length / 1024)} KB language file`, json, jsonFloor),
  ].join('\n');
  console.log(report);
  if (process.env.VELKOR_BENCH_EDITOR_REPORT) await writeFile(process.env.VELKOR_BENCH_EDITOR_REPORT, `${report}\n`);
});
