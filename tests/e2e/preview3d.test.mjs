// The 3D model preview in the real window: a block model of a generated mod opened from the file tree's
// context menu, drawn by WebGL (software rendering under Xvfb) and checked on the window's screenshots — the
// background, the red texture on the lit faces, the brown cube of a model whose texture the mod lacks, the
// wireframe, the grid toggle — with the statistics line, and nothing left of the canvas after closing.
import test from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';

import { decodePng, solidPng } from './lib/png.mjs';
import { click, createProject, openRecentProject, painted, shown, signIn, textOf, typeInto } from './lib/page.mjs';
import { startProgram, waitFor } from './lib/program.mjs';
import { startServiceWithGateway } from '../stand-ins/service/server.mjs';
import { cannedAnswers } from '../stand-ins/service/gateway.mjs';

const EMAIL = 'lia@example.com';
const PASSWORD = 'segredo-3d-1';
const ASSETS = 'src/main/resources/assets/ruby_mod';
const RUBY_MODEL = `${ASSETS}/models/block/ruby_block.json`;
const PLAIN_MODEL = `${ASSETS}/models/block/ruby_plain.json`;
const LAMP_MODEL = `${ASSETS}/models/block/ruby_lamp.json`;
const BROKEN_MODEL = `${ASSETS}/models/block/ruby_broken.json`;
const BACKGROUND = [0x1a, 0x1a, 0x1a];

/**
 * The canned Fabric mod with a red block texture and three block models: one uses it, one names only a variable,
 * one names a red top, a green bottom and a blue side; and a model cut short.
 */
function modWithModels() {
  const answer = cannedAnswers.fabricMod('Ruby Mod');
  const mod = JSON.parse(answer.body.text);
  mod.files.push(
    {
      path: `${ASSETS}/textures/block/ruby_block.png`,
      content: solidPng(16, 16, [255, 0, 0]).toString('base64'),
    },
    {
      path: RUBY_MODEL,
      content: '{\n  "parent": "minecraft:block/cube_all",\n  "textures": { "all": "ruby_mod:block/ruby_block" }\n}',
    },
    {
      path: PLAIN_MODEL,
      content: '{\n  "parent": "minecraft:block/cube_all",\n  "textures": { "all": "#side" }\n}',
    },
    {
      path: `${ASSETS}/textures/block/lamp_top.png`,
      content: solidPng(16, 16, [255, 0, 0]).toString('base64'),
    },
    {
      path: `${ASSETS}/textures/block/lamp_bottom.png`,
      content: solidPng(16, 16, [0, 255, 0]).toString('base64'),
    },
    {
      path: `${ASSETS}/textures/block/lamp_side.png`,
      content: solidPng(16, 16, [0, 0, 255]).toString('base64'),
    },
    {
      path: BROKEN_MODEL,
      content: '{\n  "parent": "minecraft:block/cube_all",\n  "textures": {',
    },
    {
      path: LAMP_MODEL,
      content: JSON.stringify({
        parent: 'minecraft:block/cube_bottom_top',
        textures: {
          top: 'ruby_mod:block/lamp_top',
          bottom: 'ruby_mod:block/lamp_bottom',
          side: 'ruby_mod:block/lamp_side',
        },
      }),
    },
  );
  return { ...answer, body: { text: JSON.stringify(mod) } };
}

const isBackground = ([r, g, b]) => r === BACKGROUND[0] && g === BACKGROUND[1] && b === BACKGROUND[2];

/** The view's canvas on a screenshot of the window, with counts over regions of it. */
async function snapshot(program) {
  await painted(program);
  const rect = await program.session.executeSync(
    `const canvas = document.querySelector('[data-testid=preview3d-view] canvas');
     const r = canvas.getBoundingClientRect();
     return { x: r.left, y: r.top, width: r.width, height: r.height, scale: window.devicePixelRatio };`,
  );
  const image = decodePng(await program.session.screenshot());
  const at = (fx, fy) =>
    image.pixel(
      Math.round((rect.x + fx * rect.width) * rect.scale),
      Math.round((rect.y + fy * rect.height) * rect.scale),
    );
  /** Pixels of the region [x0, x1) × [y0, y1) (fractions of the canvas) that `test` accepts. */
  const count = (test, [x0, y0, x1, y1] = [0, 0, 1, 1]) => {
    let n = 0;
    const step = 2;
    for (let y = Math.ceil(y0 * rect.height); y < y1 * rect.height; y += step) {
      for (let x = Math.ceil(x0 * rect.width); x < x1 * rect.width; x += step) {
        if (test(image.pixel(Math.round((rect.x + x) * rect.scale), Math.round((rect.y + y) * rect.scale)))) n++;
      }
    }
    return n;
  };
  return { at, count };
}

async function openPreview(program, modelPath) {
  await program.session.executeSync(
    `const row = document.querySelector('.control-panel__file[data-path="' + arguments[0] + '"]');
     row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, clientX: 200, clientY: 200 }));`,
    [modelPath],
  );
  await program.session.executeSync(
    `Array.from(document.querySelectorAll('[data-testid=file-context-menu] button'))
       .find((b) => b.textContent === 'Visualizar em 3D').click();`,
  );
  await shown(program, '[data-testid=preview3d-view] canvas');
  await waitFor('the statistics', () => textOf(program, '[data-testid=preview3d-stats]'));
}

async function toggle(program, name) {
  await program.session.executeSync(
    `Array.from(document.querySelectorAll('[data-testid=preview3d-toolbar] button'))
       .find((b) => b.textContent.trim() === arguments[0]).click();`,
    [name],
  );
}

const pressed = (program) =>
  program.session.executeSync(
    `return Object.fromEntries(Array.from(document.querySelectorAll('[data-testid=preview3d-toolbar] [aria-pressed]'),
       (b) => [b.textContent.trim(), b.getAttribute('aria-pressed')]));`,
  );

const redDominant = ([r, g, b]) => r > 60 && r > 3 * g && r > 3 * b;
const notBackground = (pixel) => !isBackground(pixel);

test('a block model of a generated mod in 3D from the file tree', async (t) => {
  const { service, gateway } = await startServiceWithGateway();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);
  const program = await startProgram(t, {
    env: { VELKOR_DESKTOP_API_BASE_STABLE: `${service.url}/` },
  });
  await signIn(program, EMAIL, PASSWORD);

  const project = await createProject(program, { modid: 'ruby_mod' });
  await openRecentProject(program, project.projectPath);
  await shown(program, '[data-testid=file-tree]');
  gateway.enqueue('generateContent', modWithModels());
  await typeInto(program, 'gen-prompt', 'um bloco de rubi');
  await click(program, '[data-testid=gen-submit]');
  await shown(program, `.control-panel__file[data-path="${RUBY_MODEL}"]`, {
    timeoutMs: 30_000,
  });

  await openPreview(program, RUBY_MODEL);
  assert.equal(await textOf(program, '[data-testid=preview3d-file]'), 'ruby_block.json');
  assert.equal(await textOf(program, '[data-testid=preview3d-stats]'), 'Vértices: 24Faces: 12Texturas: 1');
  assert.deepEqual(await pressed(program), {
    'Auto-Rotação': 'false',
    Wireframe: 'false',
    Grade: 'true',
    Eixos: 'true',
  });

  const first = await snapshot(program);
  await program.screenshot('preview3d-ruby');
  // Above the horizon nothing is drawn: the scene's own background, exactly.
  assert.deepEqual(first.at(0.01, 0.01), BACKGROUND);
  // The cube sits in the middle; its lit faces show the red texture.
  const centre = [0.4, 0.35, 0.6, 0.65];
  assert.ok(redDominant(first.at(0.5, 0.45)), `centre pixel ${first.at(0.5, 0.45)}`);
  assert.ok(first.count(redDominant, centre) > first.count(() => true, centre) / 3, 'red faces fill the centre');

  // Below the cube only the grid is drawn (the statistics sit lower left, the toasts lower right).
  const floor = [0.3, 0.82, 0.7, 1];
  await toggle(program, 'Eixos');
  const gridOn = (await snapshot(program)).count(notBackground, floor);
  await toggle(program, 'Grade');
  const bare = await snapshot(program);
  await program.screenshot('preview3d-bare');
  assert.ok(gridOn > 20, `grid pixels below the cube: ${gridOn}`);
  assert.equal(bare.count(notBackground, floor), 0, 'no grid left below the cube');
  // Around the cube, clear of the help box, the statistics and the toasts.
  const cube = [0.3, 0.25, 0.7, 0.78];
  const solid = bare.count(notBackground, cube);

  await toggle(program, 'Wireframe');
  const wire = await snapshot(program);
  await program.screenshot('preview3d-wireframe');
  const lines = wire.count(notBackground, cube);
  assert.ok(lines > 0 && lines * 3 < solid, `wireframe ${lines} against solid ${solid} pixels`);

  // Closing takes the canvas away; the next opening starts from the defaults.
  await click(program, '[data-testid=dialog-preview3d] button[aria-label="Fechar"]');
  await waitFor('the dialog to close', async () =>
    program.session.executeSync('return !document.querySelector("[data-testid=dialog-preview3d]")'),
  );
  assert.equal(await program.session.executeSync('return document.querySelectorAll("canvas").length'), 0);

  await openPreview(program, PLAIN_MODEL);
  assert.equal(await textOf(program, '[data-testid=preview3d-file]'), 'ruby_plain.json');
  assert.deepEqual(await pressed(program), {
    'Auto-Rotação': 'false',
    Wireframe: 'false',
    Grade: 'true',
    Eixos: 'true',
  });
  assert.equal(await textOf(program, '[data-testid=preview3d-stats]'), 'Vértices: 24Faces: 12Texturas: 0');
  const brown = await snapshot(program);
  await program.screenshot('preview3d-fallback');
  const [r, g, b] = brown.at(0.5, 0.45);
  assert.ok(r > g && g > b && r - b > 20, `brown centre pixel ${[r, g, b]}`);
  await program.session.executeSync(
    'document.querySelector("[data-testid=dialog-preview3d]").dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))',
  );
  await waitFor('the dialog to close', async () =>
    program.session.executeSync('return document.querySelectorAll("canvas").length === 0'),
  );

  // Three textures dress +X, -X and +Y in the model's order: from the camera's corner the right face (+X) is
  // red, the top (+Y) blue, and the left face (+Z) is not drawn, so the floor shows through it.
  await openPreview(program, LAMP_MODEL);
  assert.equal(await textOf(program, '[data-testid=preview3d-stats]'), 'Vértices: 24Faces: 12Texturas: 3');
  await toggle(program, 'Eixos');
  const lamp = await snapshot(program);
  await program.screenshot('preview3d-three-faces');
  const blueDominant = ([red, green, blue]) => blue > 60 && blue > 3 * red && blue > 3 * green;
  const grey = (pixel) => Math.max(...pixel) - Math.min(...pixel) < 12 && Math.max(...pixel) < 0x50;
  assert.ok(redDominant(lamp.at(0.56, 0.58)), `right face ${lamp.at(0.56, 0.58)}`);
  assert.ok(blueDominant(lamp.at(0.5, 0.4)), `top face ${lamp.at(0.5, 0.4)}`);
  assert.ok(grey(lamp.at(0.44, 0.58)), `left face ${lamp.at(0.44, 0.58)}`);

  await click(program, '[data-testid=dialog-preview3d] button[aria-label="Fechar"]');

  // A model that does not parse: grid and axes only, no statistics.
  await program.session.executeSync(
    `document.querySelector('.control-panel__file[data-path="' + arguments[0] + '"]')
       .dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, clientX: 200, clientY: 200 }));
     Array.from(document.querySelectorAll('[data-testid=file-context-menu] button'))
       .find((b) => b.textContent === 'Visualizar em 3D').click();`,
    [BROKEN_MODEL],
  );
  await shown(program, '[data-testid=preview3d-view] canvas');
  const broken = await snapshot(program);
  await program.screenshot('preview3d-parse-error');
  assert.equal(
    await program.session.executeSync('return !!document.querySelector("[data-testid=preview3d-stats]")'),
    false,
  );
  assert.ok(grey(broken.at(0.5, 0.58)), `no cube in the middle: ${broken.at(0.5, 0.58)}`);
  assert.ok(broken.count(notBackground, floor) > 20, 'the grid is drawn');
});
