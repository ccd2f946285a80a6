// The recipe and armor builders in the real window: items dragged from the list onto the slots (a mod item
// and a vanilla item each drop, an id the list does not hold does not), a recipe handed over "manual" written
// under the version's recipe folder of the open project (a second one of the same result only after a yes, the
// mod's description untouched), a horse armor written with its files, and a player armour set whose manual
// output is disabled with its reason. At the window's minimum size the recipe builder's result slot and main
// action are in sight without scrolling.
//
// WebKitWebDriver has no native HTML5 drag and drop, so the drags are DragEvents with a real DataTransfer
// dispatched from the test's script, in the order the web view sends them: dragstart on the tile, dragover
// and drop on the slot, dragend on the tile.
import test from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

import {
  answerConfirm,
  click,
  clickButton,
  createProject,
  openRecentProject,
  productWindows,
  shown,
  signIn,
  textOf,
  toasts,
} from './lib/page.mjs';
import { startProgram, waitFor } from './lib/program.mjs';
import { resizeWindow } from './lib/x11.mjs';
import { startServiceWithGateway } from '../stand-ins/service/server.mjs';

const EMAIL = 'caio@example.com';
const PASSWORD = 'segredo-builders-2';
const DRAG_TYPE = 'application/x-velkor-item-id';

/** Drags the list's tile of `fromId` (null: no tile, only the drop's data) onto a slot of the recipe builder. */
function drag(program, fromId, slot, data) {
  return program.session.executeSync(
    `const [fromId, slot, data] = arguments;
     const target = document.querySelector('[data-testid=recipe-builder] [data-slot="' + slot + '"]');
     const tile = fromId && document.querySelector('.recipe-tile[data-item-id="' + fromId + '"]');
     if (!target || (fromId && !tile)) return 'missing';
     const transfer = new DataTransfer();
     const fire = (element, type) =>
       element.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
     if (tile) fire(tile, 'dragstart');
     for (const [type, value] of Object.entries(data)) transfer.setData(type, value);
     fire(target, 'dragenter');
     fire(target, 'dragover');
     fire(target, 'drop');
     if (tile) fire(tile, 'dragend');
     return 'done';`,
    [fromId, String(slot), data],
  );
}

const slotState = (program, slot) =>
  program.session.executeSync(
    `const element = document.querySelector('[data-testid=recipe-builder] [data-slot="' + arguments[0] + '"]');
     return { id: element.dataset.itemId, className: element.className };`,
    [String(slot)],
  );

async function search(program, text) {
  await program.session.executeSync(
    `const field = document.querySelector('[data-testid=recipe-builder] input[type=search]');
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, arguments[0]);
     field.dispatchEvent(new Event('input', { bubbles: true }));`,
    [text],
  );
}

async function openBuilder(program, tile) {
  await click(program, '[data-testid=titlebar-builder]');
  await click(program, `[data-testid=builder-tile-${tile}]`);
}

test('recipe and horse armor builders: drag and drop, and their files written into the project', async (t) => {
  const { service } = await startServiceWithGateway();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);

  const program = await startProgram(t, { env: { VELKOR_DESKTOP_API_BASE_STABLE: `${service.url}/` } });
  await signIn(program, EMAIL, PASSWORD);
  const project = await createProject(program, { files: [
          { path: 'README.md', content: '#\n' },
          {
            path: 'src/main/resources/assets/rubymod/models/item/ruby.json',
            content: '{"parent":"minecraft:item/generated","textures":{"layer0":"rubymod:item/ruby"}}',
          },
        ] });
  await openRecentProject(program, project.projectPath);
  await shown(program, '[data-testid=file-tree]');

  await openBuilder(program, 'recipe');
  await shown(program, '[data-testid=recipe-builder]');

  // The window's minimum size: the result slot and "Adicionar Receita" lie inside what the editor shows.
  const [mainWindow] = await productWindows();
  await resizeWindow(mainWindow, 1100, 700);
  const boxes = await waitFor('the page at 1100×700', async () => {
    const measured = await program.session.executeSync(
      `const box = (element) => element && element.getBoundingClientRect().toJSON();
       const builder = document.querySelector('[data-testid=recipe-builder]');
       const add = Array.from(builder.querySelectorAll('button')).find((b) => b.textContent.includes('Adicionar Receita'));
       return {
         width: window.innerWidth,
         height: window.innerHeight,
         editor: box(builder.querySelector('.recipe-builder__editor')),
         result: box(builder.querySelector('[data-slot="result"]')),
         add: box(add),
       };`,
    );
    return measured.width === 1100 && measured.height === 700 ? measured : null;
  });
  for (const part of ['result', 'add']) {
    const inside = boxes[part].top >= boxes.editor.top && boxes[part].bottom <= Math.min(boxes.editor.bottom, 700);
    assert.ok(inside, `${part} in sight: ${JSON.stringify(boxes)}`);
  }

  // A vanilla item and a mod item each drop on a slot; an id the list does not hold changes nothing.
  assert.equal(await drag(program, 'minecraft:stone', 0, {}), 'done');
  await search(program, 'ruby');
  assert.equal(await drag(program, 'rubymod:ruby', 4, {}), 'done');
  assert.equal(await drag(program, null, 8, { [DRAG_TYPE]: 'minecraft:no_such_item', 'text/plain': 'nada' }), 'done');
  const [vanilla, mod, unknown] = [
    await slotState(program, 0),
    await slotState(program, 4),
    await slotState(program, 8),
  ];
  assert.equal(vanilla.id, 'minecraft:stone');
  assert.match(vanilla.className, /recipe-slot--vanilla/);
  assert.equal(mod.id, 'rubymod:ruby');
  assert.match(mod.className, /recipe-slot--mod/);
  assert.equal(unknown.id, '');
  assert.match(unknown.className, /recipe-slot--empty/);
  // A drop that carries only plain text of a listed id also fills the slot.
  assert.equal(await drag(program, null, 'result', { 'text/plain': ' rubymod:ruby ' }), 'done');
  assert.equal((await slotState(program, 'result')).id, 'rubymod:ruby');

  await clickButton(program, 'Adicionar Receita', '[data-testid=recipe-builder]');
  await waitFor('the added recipe', async () => (await textOf(program, '[data-testid=recipe-count]')) === '1 receita');
  await clickButton(program, 'Gerar Codigo Manual', '[data-testid=recipe-builder]');
  const recipeFile = path.join(project.projectPath, 'src/main/resources/data/rubymod/recipe/ruby.json');
  await waitFor('the recipe file on disk', () => existsSync(recipeFile), { timeoutMs: 20_000 });
  assert.deepEqual(JSON.parse(await readFile(recipeFile, 'utf8')), {
    type: 'minecraft:crafting_shaped',
    pattern: ['A  ', ' B '],
    key: { A: 'minecraft:stone', B: 'rubymod:ruby' },
    result: { id: 'rubymod:ruby', count: 1 },
  });

  // A second recipe of the same result is written only when the question is answered yes; declined, the
  // builder stays open with its slots; the mod's description is never the builder's.
  const firstRecipe = await readFile(recipeFile, 'utf8');
  await openBuilder(program, 'recipe');
  await shown(program, '[data-testid=recipe-builder]');
  assert.equal(await drag(program, 'minecraft:stone', 0, {}), 'done');
  assert.equal(await drag(program, null, 'result', { 'text/plain': 'rubymod:ruby' }), 'done');
  await clickButton(program, 'Gerar Codigo Manual', '[data-testid=recipe-builder]');
  await answerConfirm(mainWindow, false);
  await shown(program, '[data-testid=recipe-builder]');
  assert.equal((await slotState(program, 0)).id, 'minecraft:stone');
  assert.equal(await readFile(recipeFile, 'utf8'), firstRecipe);
  await clickButton(program, 'Gerar Codigo Manual', '[data-testid=recipe-builder]');
  await answerConfirm(mainWindow, true);
  await waitFor('the replaced recipe on disk', async () => (await readFile(recipeFile, 'utf8')) !== firstRecipe, {
    timeoutMs: 20_000,
  });
  assert.deepEqual(JSON.parse(await readFile(recipeFile, 'utf8')).key, { A: 'minecraft:stone' });
  const manifest = JSON.parse(await readFile(path.join(project.projectPath, '.velkor/project.json'), 'utf8'));
  assert.equal(manifest.description, 'teste');

  // The horse armor of the armor builder is written by the manual road.
  await openBuilder(program, 'armor');
  await shown(program, '[data-testid=armor-builder]');
  await program.session.executeSync(
    `const field = Array.from(document.querySelectorAll('[data-testid=armor-builder] input[type=text]'))[0];
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, 'Rubi Guard');
     field.dispatchEvent(new Event('input', { bubbles: true }));`,
  );
  await clickButton(program, 'Armadura de CavaloPeça única para equipar no cavalo', '[data-testid=armor-builder]');
  await waitFor(
    'the horse armor id',
    async () => (await textOf(program, '[data-testid=armor-id]')) === 'ID base: rubi_guard_horse_armor',
  );
  for (let step = 0; step < 3; step += 1) await click(program, '[data-testid=wizard-forward]:not([disabled])');
  await clickButton(program, 'Gerar Código', '[data-testid=armor-builder]');
  const written = [
    'src/main/java/com/user/rubymod/RubiGuardHorseArmorItem.java',
    'src/main/resources/assets/rubymod/models/item/rubi_guard_horse_armor.json',
    'src/main/resources/assets/rubymod/textures/item/rubi_guard_horse_armor.png',
    'src/main/resources/assets/rubymod/items/rubi_guard_horse_armor.json',
    'src/main/resources/data/rubymod/recipe/rubi_guard_horse_armor.json',
  ].map((file) => path.join(project.projectPath, file));
  await waitFor(
    'the horse armor files on disk',
    async () => {
      const missing = written.filter((file) => !existsSync(file));
      if (missing.length === 0) return true;
      throw new Error(`missing ${missing.join(', ')}; toasts: ${(await toasts(program)).join(' | ')}`);
    },
    { timeoutMs: 20_000 },
  );
  const java = await readFile(written[0], 'utf8');
  assert.match(java, /public final class RubiGuardHorseArmorItem \{/);
  assert.match(java, /Valor de proteção sugerido no builder: 11/);
  const png = await readFile(written[2]);
  assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG');
  const lang = JSON.parse(
    await readFile(path.join(project.projectPath, 'src/main/resources/assets/rubymod/lang/en_us.json'), 'utf8'),
  );
  assert.equal(lang['item.rubymod.rubi_guard_horse_armor'], 'Rubi Guard');

  // A player armour set, which the manual road does not write: its manual button is disabled beside the reason,
  // which names the AI button that is there, and what was typed stays.
  await openBuilder(program, 'armor');
  await shown(program, '[data-testid=armor-builder]');
  await program.session.executeSync(
    `const field = Array.from(document.querySelectorAll('[data-testid=armor-builder] input[type=text]'))[0];
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, 'Cristal');
     field.dispatchEvent(new Event('input', { bubbles: true }));`,
  );
  await waitFor('the last step', async () => {
    if (await program.session.findElement('[data-testid=armor-builder] [data-testid=output-manual]')) return true;
    await program.session.executeSync('document.querySelector("[data-testid=wizard-forward]:not([disabled])")?.click()');
    return false;
  });
  const outputs = await program.session.executeSync(
    `const scope = document.querySelector('[data-testid=armor-builder]');
     const byText = (text) => Array.from(scope.querySelectorAll('button')).find((b) => b.textContent.trim() === text);
     return {
       manualDisabled: scope.querySelector('[data-testid=output-manual]').disabled,
       reason: scope.querySelector('[data-testid=output-manual-refusal]')?.textContent ?? null,
       aiEnabled: byText('Expandir com IA')?.disabled === false,
     };`,
  );
  assert.deepEqual(outputs, {
    manualDisabled: true,
    reason: "No modo manual, armadura de jogador ainda não está pronta. Use 'Expandir com IA'.",
    aiEnabled: true,
  });
});
