// The 3D preview's frame time in the real window. A project holding a block model and its 16×16 texture is
// opened from the projects home and the model is opened in "Visualizador 3D" from the file tree's context
// menu, with "Auto-Rotação" on; the page records the time between animation frames while the cube turns.
// The floor is an empty three.js scene (background only, same renderer options, same size and place as the
// preview's view area) drawn every frame in the same window, from the same three.js release loaded on its
// own, so that the floor owes nothing to the preview's code. The two are measured in pairs, one right after
// the other and in alternating order, so that a change in the load of a shared machine weighs on both sides
// of a pair alike; the ratio printed is the median of the pairs' ratios of mean frame time. Run through tests/e2e/run (scripts/bench-preview3d
// does that); the summary goes to the file named by VELKOR_BENCH_PREVIEW3D_REPORT.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';

import { solidPng } from '../tests/e2e/lib/png.mjs';
import { click, createProject, openRecentProject, shown, signIn, textOf } from '../tests/e2e/lib/page.mjs';
import { startProgram, waitFor } from '../tests/e2e/lib/program.mjs';
import { startServiceWithGateway } from '../tests/stand-ins/service/server.mjs';

const FRAMES = Number.parseInt(process.env.VELKOR_BENCH_PREVIEW3D_FRAMES ?? '90', 10);
const PAIRS = Number.parseInt(process.env.VELKOR_BENCH_PREVIEW3D_PAIRS ?? '8', 10);
const WARM_UP = 20;
const MODEL = 'src/main/resources/assets/benchmod/models/block/ruby_block.json';
const TEXTURE = 'src/main/resources/assets/benchmod/textures/block/ruby_block.png';

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];

function summary(intervals) {
  const sorted = [...intervals].sort((a, b) => a - b);
  const mean = sorted.reduce((sum, value) => sum + value, 0) / sorted.length;
  return { mean, median: percentile(sorted, 50), p95: percentile(sorted, 95) };
}

const format = ({ mean, median, p95 }) =>
  `mean ${mean.toFixed(2)} ms, median ${median.toFixed(2)} ms, p95 ${p95.toFixed(2)} ms`;

/** Page side: the intervals between `count` animation frames after `warmUp`, calling `each` in every frame. */
function frameIntervals(count, warmUp, each) {
  return new Promise((done) => {
    const stamps = [];
    const frame = (stamp) => {
      if (each) each();
      stamps.push(stamp);
      if (stamps.length < count + warmUp + 1) requestAnimationFrame(frame);
      else done(stamps.slice(warmUp + 1).map((value, i) => value - stamps[warmUp + i]));
    };
    requestAnimationFrame(frame);
  });
}

test('the 3D preview: frame time of an auto-rotating textured cube against an empty scene', async (t) => {
  const { service } = await startServiceWithGateway();
  t.after(() => service.close());
  service.addUser('bench@velkor.test', 'bench-preview3d');
  const program = await startProgram(t, {
    env: { VELKOR_DESKTOP_API_BASE_STABLE: `${service.url}/` },
  });
  await signIn(program, 'bench@velkor.test', 'bench-preview3d');

  const project = await createProject(program, {
    name: 'Bench Mod',
    modid: 'benchmod',
    description: 'bench',
    files: [
      { path: 'README.md', content: '#\n' },
      {
        path: TEXTURE,
        content: solidPng(16, 16, [200, 30, 30]).toString('base64'),
      },
      {
        path: MODEL,
        content: '{"parent":"minecraft:block/cube_all","textures":{"all":"benchmod:block/ruby_block"}}',
      },
    ],
  });
  await openRecentProject(program, project.projectPath);
  const row = `.control-panel__file[data-path="${MODEL}"]`;
  await shown(program, row, { timeoutMs: 30_000 });

  const openPreview = async () => {
    await program.session.executeSync(
      `document.querySelector(arguments[0])
         .dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, clientX: 200, clientY: 200 }));
       Array.from(document.querySelectorAll('[data-testid=file-context-menu] button'))
         .find((b) => b.textContent === 'Visualizar em 3D').click();`,
      [row],
    );
    await shown(program, '[data-testid=preview3d-view] canvas');
    await waitFor('the statistics', () => textOf(program, '[data-testid=preview3d-stats]'));
  };

  // The view area's place and size, for the empty scene.
  await openPreview(program);
  const rect = await program.session.executeSync(
    `const r = document.querySelector('[data-testid=preview3d-view] canvas').getBoundingClientRect();
     return { x: r.left, y: r.top, width: r.width, height: r.height };`,
  );
  await click(program, '[data-testid=dialog-preview3d] button[aria-label="Fechar"]');
  await waitFor('the preview to close', () =>
    program.session.executeSync('return document.querySelectorAll("canvas").length === 0'),
  );

  // The same three.js release, loaded on its own beside the page.
  const three = await readFile(process.env.VELKOR_BENCH_PREVIEW3D_THREE, 'utf8');
  const revision = await program.session.executeSync(
    `const module = { exports: {} };\nconst exports = module.exports;\n${three}\n` +
      `window.__benchThree = module.exports;\nwindow.__benchFrames = ${frameIntervals.toString()};\n` +
      'return module.exports.REVISION;',
  );
  assert.equal(revision, '182');

  const measureEmpty = async () => {
    const empty = await program.call(
      async (place, count, warmUp) => {
        const THREE = window.__benchThree;
        const host = document.createElement('div');
        Object.assign(host.style, {
          position: 'fixed',
          left: `${place.x}px`,
          top: `${place.y}px`,
          width: `${place.width}px`,
          height: `${place.height}px`,
          zIndex: '100000',
        });
        document.body.appendChild(host);
        const renderer = new THREE.WebGLRenderer({ antialias: true });
        renderer.setSize(place.width, place.height);
        renderer.setPixelRatio(window.devicePixelRatio);
        host.appendChild(renderer.domElement);
        const scene = new THREE.Scene();
        scene.background = new THREE.Color(0x1a1a1a);
        const camera = new THREE.PerspectiveCamera(75, place.width / place.height, 0.1, 1000);
        camera.position.set(3, 3, 3);
        camera.lookAt(0, 0, 0);
        const intervals = await window.__benchFrames(count, warmUp, () => renderer.render(scene, camera));
        renderer.dispose();
        renderer.forceContextLoss();
        host.remove();
        return intervals;
      },
      rect,
      FRAMES,
      WARM_UP,
    );
    assert.equal(empty.ok, true, `the empty scene: ${JSON.stringify(empty)}`);
    return empty.value;
  };

  const measureCube = async (label = null) => {
    await openPreview(program);
    assert.equal(await textOf(program, '[data-testid=preview3d-stats]'), 'Vértices: 24Faces: 12Texturas: 1');
    const autoRotation = `Array.from(document.querySelectorAll('[data-testid=preview3d-toolbar] button'))
      .find((b) => b.textContent.trim() === 'Auto-Rotação')`;
    await program.session.executeSync(`${autoRotation}.click();`);
    assert.equal(await program.session.executeSync(`return ${autoRotation}.getAttribute('aria-pressed')`), 'true');
    const cube = await program.call((count, warmUp) => window.__benchFrames(count, warmUp), FRAMES, WARM_UP);
    assert.equal(cube.ok, true, `the preview: ${JSON.stringify(cube)}`);
    if (label) await program.screenshot(label);
    await click(program, '[data-testid=dialog-preview3d] button[aria-label="Fechar"]');
    await waitFor('the preview to close', () =>
      program.session.executeSync('return document.querySelectorAll("canvas").length === 0'),
    );
    return cube.value;
  };

  const emptyFrames = [];
  const cubeFrames = [];
  const ratios = [];
  for (let pair = 0; pair < PAIRS; pair++) {
    const empty = pair % 2 === 0 ? await measureEmpty() : null;
    const cube = await measureCube(pair === 0 ? 'bench-preview3d-rotating' : null);
    const floor = empty ?? (await measureEmpty());
    emptyFrames.push(...floor);
    cubeFrames.push(...cube);
    ratios.push(summary(cube).mean / summary(floor).mean);
  }

  const ratio = percentile(
    [...ratios].sort((a, b) => a - b),
    50,
  );
  const report = [
    `bench-preview3d: ${PAIRS} pairs of ${FRAMES} frames in a ${Math.round(rect.width)}×${Math.round(rect.height)} view in the real window`,
    `  empty three.js scene:          ${format(summary(emptyFrames))}`,
    `  textured cube, auto-rotating:  ${format(summary(cubeFrames))}`,
    `  pair ratios (cube / empty): ${ratios.map((value) => value.toFixed(2)).join(' ')}`,
    `  ratio (median of the pairs): ${ratio.toFixed(2)} (target at most 1.20)`,
  ].join('\n');
  console.log(report);
  if (process.env.VELKOR_BENCH_PREVIEW3D_REPORT)
    await writeFile(process.env.VELKOR_BENCH_PREVIEW3D_REPORT, `${report}\n`);
});
