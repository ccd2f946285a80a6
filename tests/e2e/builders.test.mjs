// The visual builders in the real window: "Construtor" → "Criar Item" → the steps → "manual" puts the item's
// files in the file tree and the autosave writes them into the open project; the block builder's AI road
// sends its exact prompt to the gateway stand-in and lays the block's assets over the answer.
import test from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

import { click, clickButton, createProject, openRecentProject, shown, signIn, textOf } from './lib/page.mjs';
import { startProgram, waitFor } from './lib/program.mjs';
import { startServiceWithGateway } from '../stand-ins/service/server.mjs';
import { cannedAnswers } from '../stand-ins/service/gateway.mjs';

const EMAIL = 'bia@example.com';
const PASSWORD = 'segredo-builders-1';

/** Types into the field labelled `label` inside `scope`, as typing does for React. */
async function fill(program, scope, label, value) {
  const done = await program.session.executeSync(
    `const [scope, label, value] = arguments;
     const found = Array.from(document.querySelectorAll(scope + ' label')).find((l) => l.textContent.trim() === label);
     const field = found && document.getElementById(found.htmlFor);
     if (!field) return false;
     const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(proto, 'value').set.call(field, value);
     field.dispatchEvent(new Event('input', { bubbles: true }));
     return true;`,
    [scope, label, value],
  );
  assert.equal(done, true, `the field "${label}"`);
}

async function forwardTo(program, step) {
  await waitFor(`step ${step}`, async () => {
    const current = await program.session.executeSync(
      'return Number(document.querySelector("[data-testid=wizard-step]")?.dataset.step ?? 0)',
    );
    if (current >= step) return true;
    await program.session.executeSync(
      'document.querySelector("[data-testid=wizard-forward]:not([disabled])")?.click()',
    );
    return false;
  });
}

const filesOnScreen = (program) =>
  program.session.executeSync(
    'return Array.from(document.querySelectorAll(".control-panel__file"), (e) => e.dataset.path)',
  );

/** The console's text, expanded first. */
async function consoleLines(program) {
  if ((await textOf(program, '[data-testid=console-toggle]')) === 'Expandir') {
    await click(program, '[data-testid=console-toggle]');
  }
  return (await textOf(program, '[data-testid=console-strip]')) ?? '';
}

test('item builder writes its files into the project; block builder goes through the AI with its assets', async (t) => {
  const { service, gateway } = await startServiceWithGateway();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);

  const program = await startProgram(t, {
    env: { VELKOR_DESKTOP_API_BASE_STABLE: `${service.url}/` },
  });
  await signIn(program, EMAIL, PASSWORD);
  const project = await createProject(program);
  await openRecentProject(program, project.projectPath);
  await shown(program, '[data-testid=file-tree]');

  // The manual road: the item's files in the tree, then on disk through the autosave.
  await click(program, '[data-testid=titlebar-builder]');
  await shown(program, '[data-testid=builder-chooser]');
  await program.screenshot('builder-chooser');
  await clickButton(program, 'Criar ItemItens basicos, comidas, materiais', '[data-testid=builder-chooser]');
  await shown(program, '[data-testid=item-builder]');
  await fill(program, '[data-testid=item-builder]', 'Nome do Item', 'Gema Azul');
  await forwardTo(program, 5);
  await program.screenshot('item-builder-last-step');
  await clickButton(program, 'Gerar Código Manual', '[data-testid=item-builder]');

  const root = 'src/main/resources/assets/rubymod';
  const written = [
    'src/main/java/com/user/rubymod/GemaAzulItem.java',
    `${root}/models/item/gema_azul.json`,
    `${root}/items/gema_azul.json`,
    `${root}/textures/item/gema_azul.png`,
    `${root}/lang/en_us.json`,
    `${root}/lang/pt_br.json`,
    'src/main/resources/data/rubymod/recipe/gema_azul.json',
  ];
  await waitFor('the item files in the tree', async () => {
    const onScreen = await filesOnScreen(program);
    return written.every((file) => onScreen.includes(file));
  });
  await waitFor(
    'the item files on disk',
    () => written.every((file) => existsSync(path.join(project.projectPath, file))),
    {
      timeoutMs: 20_000,
    },
  );
  const java = await readFile(path.join(project.projectPath, written[0]), 'utf8');
  assert.match(java, /public final class GemaAzulItem \{/);
  assert.match(
    java,
    /\.setId\(ResourceKey\.create\(Registries\.ITEM, Identifier\.fromNamespaceAndPath\("rubymod", "gema_azul"\)\)\)/,
  );
  // This project has no build.gradle, so nothing shows the Fabric API whose event fills a creative tab: the
  // item is in none, and the builder says so instead of dropping the "Aba Criativa" chosen.
  assert.doesNotMatch(java, /ItemGroupEvents/);
  await waitFor('the creative tab line', async () =>
    (await consoleLines(program)).includes(
      '⚠️ Aba Criativa "Ingredients" não foi aplicada: o build.gradle do mod não usa a Fabric API.' +
        ' O item não aparece em nenhuma aba do modo criativo.',
    ),
  );
  const png = await readFile(path.join(project.projectPath, written[3]));
  assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG');
  assert.deepEqual(JSON.parse(await readFile(path.join(project.projectPath, written[6]), 'utf8')), {
    type: 'minecraft:crafting_shaped',
    pattern: [' A '],
    key: { A: 'minecraft:iron_ingot' },
    result: { id: 'rubymod:gema_azul', count: 1 },
  });
  await waitFor('the success line', async () =>
    (await consoleLines(program)).includes('Item "Gema Azul" gerado manualmente via construtor visual.'),
  );
  // The project has no initializer the output could register the item in: the console names the line to add.
  assert.ok(
    (await consoleLines(program)).includes(
      '⚠️ Adicione esta linha ao onInitialize() do inicializador do mod: GemaAzulItem.register();',
    ),
  );

  // The AI road: the exact prompt reaches the gateway; the block's model and texture are laid over the answer.
  gateway.enqueue('generateContent', cannedAnswers.fabricMod('Ruby Mod'));
  await click(program, '[data-testid=titlebar-builder]');
  await clickButton(program, 'Criar BlocoBlocos decorativos, funcionais', '[data-testid=builder-chooser]');
  await shown(program, '[data-testid=block-builder]');
  await fill(program, '[data-testid=block-builder]', 'Nome do Bloco', 'Pedra Rubi');
  await forwardTo(program, 5);
  await fill(
    program,
    '[data-testid=block-builder]',
    'Descreva funcionalidades extras que a IA deve adicionar ao bloco',
    'Brilha no escuro',
  );
  await clickButton(program, 'Gerar com IA', '[data-testid=block-builder]');

  const request = await waitFor(
    'the generation request',
    () => gateway.requests.find((entry) => entry.action === 'generateContent'),
    { timeoutMs: 20_000 },
  );
  const expected =
    'No mod "Ruby Mod", crie um block chamado "Pedra Rubi". \n\nBrilha no escuro' +
    '. Use mapeamento Mojang: imports `net.minecraft.world.item.*`/`net.minecraft.world.level.block.*`, `Item.Properties`,' +
    ' métodos `stacksTo`, `durability`, `fireResistant`. Evite `Item.Settings`, `maxCount`, `maxDamage`, `fireproof`' +
    ' e evite `extends Item` sem construtor explícito.. Use a cor #808080 para a textura. Mantenha a estrutura base do' +
    ' mod e gere todos os arquivos necessários, sem substituir build.gradle, settings.gradle ou gradle.properties.';
  assert.ok(JSON.parse(request.rawBody).prompt.includes(expected), 'the builder prompt is the request');

  // The generation names the mod after its details, so the answer's files live under that modid.
  const blockModel = 'src/main/resources/assets/ruby_mod/models/block/pedra_rubi.json';
  await waitFor('the block model over the answer', async () => (await filesOnScreen(program)).includes(blockModel), {
    timeoutMs: 30_000,
  });
  await waitFor('the assets line', async () =>
    (await consoleLines(program)).includes('🖼️ Assets visuais aplicados (block): textura gerada + modelo 2D.'),
  );
  await waitFor('the block model on disk', () => existsSync(path.join(project.projectPath, blockModel)), {
    timeoutMs: 20_000,
  });
  assert.deepEqual(JSON.parse(await readFile(path.join(project.projectPath, blockModel), 'utf8')), {
    parent: 'minecraft:block/cube_all',
    textures: { all: 'ruby_mod:block/pedra_rubi' },
  });
});
