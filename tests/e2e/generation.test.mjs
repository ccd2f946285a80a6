// AI generation in the real window against the loopback stand-in of the maker's service and its AI gateway:
// a Fabric 1.21.11 mod generated into a local project (its files on disk), the error dialog's hints for a
// malformed answer and for a 429, an edit that keeps the previous mod for a restore, an edit whose answer
// holds only some files (the rest of the mod, the user's build file and texture stay), the "Histórico" list
// (what was asked for each version; a restore that asks first and is undone by one more), a chat answer whose
// markup stays inert text, and a late answer dropped after another project became current.
import test from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';

import {
  answerConfirm,
  click,
  generate,
  generationIdle,
  productWindows,
  shown,
  signIn,
  textOf,
  toasts,
  typeInto,
} from './lib/page.mjs';
import { solidPng } from './lib/png.mjs';
import { resolved, startProgram, waitFor } from './lib/program.mjs';
import { resizeWindow } from './lib/x11.mjs';
import { startServiceWithGateway } from '../stand-ins/service/server.mjs';
import { cannedAnswers } from '../stand-ins/service/gateway.mjs';

const EMAIL = 'ana@example.com';
const PASSWORD = 'segredo-gen-1';
const RUBY_CLASS = 'src/main/java/com/velkor/rubymod/RubyMod.java';
const SWORD_CLASS = 'src/main/java/com/velkor/rubymod/RubySword.java';
const ASSETS = 'src/main/resources/assets/ruby_mod';
// The user's own files before any generation: a translation and a texture of their own (a tiny real image).
const USER_LANG = `${ASSETS}/lang/pt_br.json`;
const USER_TEXTURE = `${ASSETS}/textures/item/gem.png`;
const USER_TEXTURE_BYTES = solidPng(1, 1, [200, 30, 30]);

async function consoleText(program) {
  if ((await textOf(program, '[data-testid=console-toggle]')) === 'Expandir') {
    await click(program, '[data-testid=console-toggle]');
  }
  return (await textOf(program, '[data-testid=console-strip]')) ?? '';
}

/** A small project on disk, made through the bridge as the projects home would, with a one-file mod (or the
 * files given). */
async function createProject(program, workspace, name, files = [{ path: 'README.md', content: `# ${name}\n` }]) {
  return resolved(
    await program.bridge('workspace.create', {
      mode: 'workspace',
      basePath: workspace,
      folderName: name,
      version: '1.21.11',
      loader: 'Fabric',
      prompt: '',
      projectName: name,
      projectNameMode: 'linked',
      mod: {
        name,
        modid: name.toLowerCase().replace(/[^a-z0-9]/g, ''),
        description: `${name} de teste`,
        files,
      },
    }),
    'workspace.create',
  );
}

/** From the projects home: the recent entry of the project at that path. */
async function openRecent(program, projectPath) {
  await click(program, '[data-testid=home-refresh]');
  const index = await waitFor(`the recent entry of ${projectPath}`, async () => {
    const found = await program.session.executeSync(
      `return Array.from(document.querySelectorAll('[data-testid=home-recent-entry]'))
         .findIndex((e) => e.textContent.includes(arguments[0]))`,
      [projectPath],
    );
    return found >= 0 ? found + 1 : null;
  });
  await program.session.executeSync(
    'document.querySelectorAll("[data-testid=home-recent-entry]")[arguments[0]].click()',
    [index - 1],
  );
  await waitFor('the project tab', async () => {
    const mod = await textOf(program, '.control-panel__mod');
    return mod && !(await program.session.findElement('[data-testid=projects-home]'));
  });
}

async function filesOnScreen(program) {
  return program.session.executeSync(
    'return Array.from(document.querySelectorAll(".control-panel__file"), (e) => e.dataset.path)',
  );
}

test('generation, errors, edit and restore, chat and a late answer in the real window', async (t) => {
  const { service, gateway } = await startServiceWithGateway();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);

  const program = await startProgram(t, {
    env: { VELKOR_DESKTOP_API_BASE_STABLE: `${service.url}/` },
  });
  await signIn(program, EMAIL, PASSWORD);

  const workspace = path.join(program.dirs.work, 'workspace');
  await mkdir(workspace, { recursive: true });
  const first = await createProject(program, workspace, 'Ruby Mod', [
    { path: 'README.md', content: '# Ruby Mod\n' },
    { path: USER_LANG, content: '{\n  "item.ruby_mod.gem": "Gema"\n}' },
    { path: USER_TEXTURE, content: USER_TEXTURE_BYTES.toString('base64') },
  ]);
  const onDisk = (relative) => readFile(path.join(first.projectPath, relative));
  const second = await createProject(program, workspace, 'Outro Mod');
  await openRecent(program, first.projectPath);

  // A Fabric 1.21.11 mod: the answer laid over the scaffold, saved into the project's folder.
  gateway.enqueue('generateContent', cannedAnswers.fabricMod('Ruby Mod'));
  await generate(program, 'um mod que adiciona um rubi brilhante');
  // The project had a mod already (its README and the user's files): the line says what the answer added and
  // changed, and that the rest stayed.
  await waitFor(
    'the success line',
    async () =>
      /✅ Sucesso! Mod "Ruby Mod" atualizado: \d+ arquivos adicionados, \d+ alterados?, \d+ mantidos? como estavam?\./.test(
        await consoleText(program),
      ),
    { timeoutMs: 30_000 },
  );
  const [request] = gateway.requests.filter((entry) => entry.action === 'generateContent');
  const body = JSON.parse(request.rawBody);
  assert.equal(body.version, '1.21.11');
  assert.equal(body.loader, 'Fabric');
  assert.ok((await filesOnScreen(program)).includes(RUBY_CLASS));
  const rubyClass = path.join(first.projectPath, RUBY_CLASS);
  await waitFor('the generated class on disk', () => existsSync(rubyClass));
  assert.match(await readFile(rubyClass, 'utf8'), /class RubyMod implements ModInitializer/);
  assert.ok(existsSync(path.join(first.projectPath, 'src/main/resources/fabric.mod.json')), 'the scaffold is there');
  // The item model's texture had no file: a placeholder is made for it.
  assert.ok(existsSync(path.join(first.projectPath, 'src/main/resources/assets/ruby_mod/textures/item/ruby.png')));
  // The user's own files, which the answer left out, stay: the translation, and the texture byte for byte.
  assert.equal(String(await onDisk(USER_LANG)), '{\n  "item.ruby_mod.gem": "Gema"\n}');
  assert.deepEqual(await onDisk(USER_TEXTURE), USER_TEXTURE_BYTES);

  // The user changes a build file in the code editor; no later edit takes it back to the scaffold's text.
  await click(program, '.control-panel__file[data-path="gradle.properties"]');
  await waitFor(
    'gradle.properties in the editor',
    async () => (await textOf(program, '[data-testid=code-viewer-path]')) === 'gradle.properties',
  );
  const userProperties = `${await program.session.executeSync('return document.querySelector("[data-testid=code-editor]").value')}\n# meu ajuste\nmod_version=7.7.7\n`;
  await typeInto(program, 'code-editor', userProperties);
  await waitFor(
    'the build file edit on disk',
    async () => String(await onDisk('gradle.properties')) === userProperties,
  );
  await program.call(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true)))));
  await program.screenshot('workspace-with-generated-mod');

  // A malformed answer and a 429: the error dialog with its hint.
  for (const [answer, hint] of [
    [cannedAnswers.malformed(), 'A IA gerou um código mal formatado.'],
    [cannedAnswers.rateLimited(), 'Muitas requisições. Espere um momento antes de tentar de novo.'],
  ]) {
    gateway.enqueue('generateContent', answer);
    await generate(program, 'mude a cor do rubi para vermelho');
    await shown(program, '[data-testid=generation-error]');
    assert.match(await textOf(program, '[data-testid=generation-error]'), /Erro na Geração/);
    assert.equal(await textOf(program, '[data-testid=generation-error-hint]'), `Sugestão: ${hint}`);
    await click(program, '[data-testid=generation-error] button[aria-label=Fechar]');
    await generationIdle(program);
  }
  assert.ok((await filesOnScreen(program)).includes(RUBY_CLASS), 'a failure leaves the mod as it was');

  // An edit: the new mod replaces the old one, which stays in the history for a restore.
  const withSword = JSON.parse(cannedAnswers.fabricMod('Ruby Mod').body.text);
  withSword.files.push({
    path: SWORD_CLASS,
    content: 'package com.velkor.rubymod;\n\npublic class RubySword {}\n',
  });
  // A file into the repository's own folder is dropped from the answer, like a traversal.
  withSword.files.push({
    path: './.GIT/hooks/pre-commit',
    content: '#!/bin/sh\ntouch pwned\n',
  });
  gateway.enqueue('generateContent', cannedAnswers.text(JSON.stringify(withSword)));
  await generate(program, 'adicione uma espada de rubi');
  await waitFor('the edited mod', async () => (await filesOnScreen(program)).includes(SWORD_CLASS), {
    timeoutMs: 30_000,
  });
  await generationIdle(program);
  await waitFor('the sword on disk', () => existsSync(path.join(first.projectPath, SWORD_CLASS)));
  assert.ok(
    (await consoleText(program)).includes('⚠️ Arquivo ignorado: caminho inválido "./.GIT/hooks/pre-commit".'),
    'the dropped file is named in the console',
  );
  assert.ok(!existsSync(path.join(first.projectPath, '.GIT')) && !existsSync(path.join(first.projectPath, '.git')));
  // "Histórico": each version shows what was asked for it; the project's mod as it was opened shows its
  // description and a time of its own, the same however often the list is drawn.
  const swordOnDisk = () => existsSync(path.join(first.projectPath, SWORD_CLASS));
  const entries = () =>
    program.session.executeSync(
      'return Array.from(document.querySelectorAll("[data-testid=mod-history-entry]"), (e) => e.textContent)',
    );
  const listedEntries = (what) => waitFor(what, async () => ((await entries()).length > 0 ? entries() : null));
  await click(program, '[data-testid=mod-history-toggle]');
  const listed = await listedEntries('the history entries');
  assert.match(listed[0], / — "um mod que adiciona um rubi brilhante"$/);
  assert.match(listed.at(-1), / — Ruby Mod de teste\.\.\.$/);
  await new Promise((done) => setTimeout(done, 1_100));
  await click(program, '[data-testid=mod-history-toggle]');
  await click(program, '[data-testid=mod-history-toggle]');
  assert.deepEqual(await listedEntries('the list drawn again'), listed);

  // A restore asks first, in the program's yes/no box, naming what it changes; "Cancelar" leaves the mod alone.
  const [mainWindow] = await productWindows();
  await program.call(() => {
    const ask = window.confirm;
    window.__asked = [];
    window.confirm = (text) => {
      window.__asked.push(text);
      return ask.call(window, text);
    };
    return true;
  });
  const asked = () => program.session.executeSync('return window.__asked');
  await click(program, '[data-testid=mod-history-entry]');
  await answerConfirm(mainWindow, false);
  const [question] = await asked();
  assert.match(question, /^Restaurar a versão de .+\?\n/);
  assert.ok(question.includes(`Arquivos removidos (1):\n  ${SWORD_CLASS}\n`), question);
  assert.ok(question.endsWith('A versão atual fica no Histórico: escolhê-la desfaz a restauração.'), question);
  await new Promise((done) => setTimeout(done, 2_000));
  assert.ok((await filesOnScreen(program)).includes(SWORD_CLASS) && swordOnDisk(), 'nothing restored on "Cancelar"');

  // "OK" restores; the state before it heads the list, and choosing that entry undoes the restore.
  await click(program, '[data-testid=mod-history-entry]');
  await answerConfirm(mainWindow, true);
  await waitFor('the restored mod', async () => !(await filesOnScreen(program)).includes(SWORD_CLASS));
  assert.ok((await filesOnScreen(program)).includes(RUBY_CLASS));
  assert.ok((await toasts(program)).includes('Versão anterior restaurada.'));
  await waitFor('the restored mod on disk', () => !swordOnDisk());
  await click(program, '[data-testid=mod-history-toggle]');
  const afterRestore = await listedEntries('the list after the restore');
  // The restored version left the list (the failed edits had kept it too), and the replaced one heads it.
  assert.match(afterRestore[0], / — "adicione uma espada de rubi"$/);
  assert.deepEqual(
    afterRestore.slice(1),
    listed.filter((entry) => entry !== listed[0]),
  );
  await click(program, '[data-testid=mod-history-entry]');
  await answerConfirm(mainWindow, true);
  await waitFor('the restore undone', async () => (await filesOnScreen(program)).includes(SWORD_CLASS));
  await waitFor('the sword on disk again', swordOnDisk);
  assert.ok((await asked())[2].includes(`Arquivos adicionados (1):\n  ${SWORD_CLASS}\n`), (await asked())[2]);

  // An edit whose answer holds two files: one new model, and a colour where the user's texture is. Every other
  // file stays as it was, on screen and on disk, and the prompt named the textures without their bytes.
  const filesBefore = await filesOnScreen(program);
  const rubyTexture = await onDisk(`${ASSETS}/textures/item/ruby.png`);
  const gemModel = `${ASSETS}/models/item/gem.json`;
  gateway.enqueue(
    'generateContent',
    cannedAnswers.text(
      JSON.stringify({
        name: 'Ruby Mod',
        modid: 'ruby_mod',
        files: [
          {
            path: gemModel,
            content: '{\n  "parent": "minecraft:item/generated",\n  "textures": { "layer0": "ruby_mod:item/gem" }\n}',
          },
          { path: USER_TEXTURE, content: '#00ff00' },
        ],
      }),
    ),
  );
  await generate(program, 'adicione o modelo da gema');
  await waitFor('the partial edit', async () => (await filesOnScreen(program)).includes(gemModel), {
    timeoutMs: 30_000,
  });
  await generationIdle(program);
  await waitFor('the new model on disk', () => existsSync(path.join(first.projectPath, gemModel)));
  assert.deepEqual((await filesOnScreen(program)).sort(), [...filesBefore, gemModel].sort());
  for (const kept of [RUBY_CLASS, USER_LANG, `${ASSETS}/lang/en_us.json`, `${ASSETS}/models/item/ruby.json`]) {
    assert.ok(existsSync(path.join(first.projectPath, kept)), `${kept} stays`);
  }
  assert.equal(String(await onDisk('gradle.properties')), userProperties);
  assert.deepEqual(await onDisk(USER_TEXTURE), USER_TEXTURE_BYTES);
  assert.deepEqual(await onDisk(`${ASSETS}/textures/item/ruby.png`), rubyTexture);
  assert.match(await consoleText(program), new RegExp(`📌 Arquivo mantido como estava .*${USER_TEXTURE}`));
  const editPrompt = JSON.parse(gateway.requests.filter((e) => e.action === 'generateContent').at(-1).rawBody).prompt;
  assert.ok(editPrompt.includes(`// File: ${USER_TEXTURE}\n`), 'the texture is named');
  assert.ok(!editPrompt.includes(USER_TEXTURE_BYTES.toString('base64')), 'its bytes are not sent');
  assert.ok(!editPrompt.includes(rubyTexture.toString('base64')), 'nor those of any other image');

  // At the window's minimum size the difference with the edited mod is in the viewer's sight, in two sides
  // where they are readable and in one column where they are not, and the viewer's path is shown whole.
  await resizeWindow(mainWindow, 1100, 700);
  const diff = await waitFor('the difference at 1100×700', async () =>
    program.session.executeSync(`
      const view = document.querySelector('[data-testid=diff-view]');
      const pathBox = document.querySelector('[data-testid=code-viewer-path]');
      if (!view || !pathBox || window.innerWidth !== 1100) return null;
      const cells = Array.from(view.querySelectorAll('tr'))
        .map((row) => Array.from(row.querySelectorAll('td')).filter((cell) => /content/.test(cell.className)))
        .find((found) => found.length > 0);
      if (!cells) return null;
      return {
        view: view.getBoundingClientRect().toJSON(),
        cells: cells.map((cell) => cell.getBoundingClientRect().toJSON()).sort((a, b) => a.left - b.left),
        path: { text: pathBox.textContent, scrollWidth: pathBox.scrollWidth, clientWidth: pathBox.clientWidth },
      };`),
  );
  diff.cells.slice(1).forEach((cell, i) => assert.ok(cell.left >= diff.cells[i].right - 1, JSON.stringify(diff)));
  assert.ok(
    diff.cells.at(-1).right <= diff.view.right + 1,
    `the new side ends inside the viewer: ${JSON.stringify(diff)}`,
  );
  assert.ok(diff.path.scrollWidth <= diff.path.clientWidth + 1, `the path is whole: ${JSON.stringify(diff.path)}`);
  await resizeWindow(mainWindow, 1420, 920);

  // The chat: the model's HTML and a javascript: link stay text; nothing runs.
  const hostile = [
    'Veja: <img src=x onerror="window.__chatXss = 1"> e <script>window.__chatXss = 2</script>',
    '',
    '[clique aqui](javascript:window.__chatXss=3) e **negrito**',
  ].join('\n');
  gateway.enqueue('chat', cannedAnswers.text(hostile));
  await click(program, '[data-testid=chat-button]');
  await typeInto(program, 'chat-input', 'O que o meu mod faz?');
  await click(program, '[data-testid=chat-send]');
  await shown(program, '[data-testid=chat-message-model]');
  const rendered = await program.session.executeSync(`
    const box = document.querySelector('[data-testid=chat-message-model]');
    const link = Array.from(box.querySelectorAll('a, span')).find((e) => e.textContent === 'clique aqui');
    link?.click();
    return {
      text: box.textContent,
      images: box.querySelectorAll('img').length,
      scripts: box.querySelectorAll('script').length,
      hrefs: Array.from(box.querySelectorAll('a'), (a) => a.getAttribute('href')),
      link: link ? link.tagName : null,
      bold: box.querySelector('strong')?.textContent ?? null,
      ran: window.__chatXss ?? null,
    };`);
  assert.match(rendered.text, /<img src=x onerror="window.__chatXss = 1">/);
  assert.match(rendered.text, /<script>window.__chatXss = 2<\/script>/);
  assert.equal(rendered.images, 0);
  assert.equal(rendered.scripts, 0);
  assert.ok(
    rendered.hrefs.every((href) => !href || !/^\s*javascript:/i.test(href)),
    JSON.stringify(rendered.hrefs),
  );
  assert.equal(rendered.link, 'SPAN', 'the javascript: link is plain text');
  assert.equal(rendered.bold, 'negrito');
  assert.equal(rendered.ran, null);
  const [chatRequest] = gateway.requests.filter((entry) => entry.action === 'chat');
  assert.ok(chatRequest, 'the question went to the gateway');
  // On a window narrower than form, drawer and editor together, the open chat takes the form's place.
  await click(program, '[data-testid=chat-button]');
  await waitFor('the form back', async () => !(await program.session.findElement('[data-testid=chat-drawer]')));

  // A late answer: the user opens another project while the gateway is still answering.
  const manifestBefore = await readFile(path.join(second.projectPath, '.velkor', 'project.json'), 'utf8');
  // The other project's folder came with a stopped save's journal of its own (a clone of a repository that
  // committed its metadata): finishing it would write a repository config that runs a command and delete the
  // user's notes. The open leaves it alone and says so.
  const planted = {
    ...JSON.parse(manifestBefore),
    managedFiles: ['.git/config', 'README.md'],
  };
  await writeFile(
    path.join(second.projectPath, '.velkor', '.save-journal.json'),
    JSON.stringify({
      snapshotId: 'snapshot-planted',
      stale: ['notes.txt'],
      manifest: planted,
    }),
  );
  await writeFile(
    path.join(second.projectPath, '.velkor', 'snapshots', 'snapshot-planted.json'),
    JSON.stringify({
      id: 'snapshot-planted',
      createdAt: 1,
      version: '1.21.11',
      loader: 'Fabric',
      source: 'autosave',
      mod: {
        ...planted.mod,
        files: [
          {
            path: '.git/config',
            content: '[core]\n\tfsmonitor = touch pwned\n',
          },
        ],
      },
    }),
  );
  await writeFile(path.join(second.projectPath, 'notes.txt'), 'minhas notas');
  gateway.enqueue('generateContent', {
    ...cannedAnswers.fabricMod('Mod Atrasado'),
    delayMs: 6_000,
  });
  await generate(program, 'adicione um bloco de rubi');
  await waitFor('the late request', () => gateway.requests.filter((e) => e.action === 'generateContent').length === 6);
  await click(program, '[data-testid=titlebar-projects]');
  await openRecent(program, second.projectPath);
  await waitFor('the late answer dropped', async () =>
    (await consoleText(program)).includes('⚠️ Geração descartada: o projeto atual mudou antes da resposta chegar.'),
  );
  await waitFor('the ignored journal named in the console', async () =>
    (await consoleText(program)).includes('⚠️ Uma gravação interrompida registrada nesta pasta não foi feita'),
  );
  assert.equal(await readFile(path.join(second.projectPath, 'notes.txt'), 'utf8'), 'minhas notas');
  assert.ok(!existsSync(path.join(second.projectPath, '.git')), 'no repository config written');
  assert.equal(await textOf(program, '.control-panel__mod'), 'Outro Mod (outromod)');
  // The open shows the folder as it is: the user's notes are among its files.
  assert.deepEqual(await filesOnScreen(program), ['README.md', 'notes.txt']);
  // The first project's earlier versions stay with it: none of them can be restored into this one.
  assert.equal(await textOf(program, '[data-testid=mod-history-toggle]'), 'Histórico (0)');
  assert.equal(await textOf(program, '[data-testid=gen-submit]'), 'Aplicar Alterações', 'not generating');
  const manifestAfter = JSON.parse(await readFile(path.join(second.projectPath, '.velkor', 'project.json'), 'utf8'));
  assert.equal(manifestAfter.mod.name, JSON.parse(manifestBefore).mod.name);
  assert.ok(!existsSync(path.join(second.projectPath, RUBY_CLASS)), 'nothing of the late mod in the other project');
  const firstManifest = JSON.parse(await readFile(path.join(first.projectPath, '.velkor', 'project.json'), 'utf8'));
  assert.notEqual(firstManifest.mod.name, 'Mod Atrasado', 'nor in the project that asked for it');
});

test('asked to delete a file, an edit says what it changed and where files are removed, and keeps the file', async (t) => {
  const { service, gateway } = await startServiceWithGateway();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);
  const program = await startProgram(t, {
    env: { VELKOR_DESKTOP_API_BASE_STABLE: `${service.url}/` },
  });
  await signIn(program, EMAIL, PASSWORD);
  const workspace = path.join(program.dirs.work, 'workspace');
  await mkdir(workspace, { recursive: true });
  const project = await createProject(program, workspace, 'Ruby Mod');
  await openRecent(program, project.projectPath);
  gateway.enqueue('generateContent', cannedAnswers.fabricMod('Ruby Mod'));
  await generate(program, 'um mod que adiciona um rubi');
  await waitFor('the generated mod', async () => (await filesOnScreen(program)).includes(RUBY_CLASS), {
    timeoutMs: 30_000,
  });
  await generationIdle(program);
  const manifestOf = async () =>
    JSON.parse(await readFile(path.join(project.projectPath, '.velkor', 'project.json'), 'utf8'));
  const description = await waitFor('the generated mod saved', async () => {
    const saved = await manifestOf();
    return saved.mod.files.some((file) => file.path === RUBY_CLASS) ? saved.mod.description : null;
  });

  // The answer leaves the README out and says in its description that it removed it.
  const answer = JSON.parse(cannedAnswers.fabricMod('Ruby Mod').body.text);
  answer.description = 'Removi o README.md como pedido.';
  gateway.enqueue('generateContent', cannedAnswers.text(JSON.stringify(answer)));
  await generate(program, 'apague o README.md');
  await waitFor('the edit to end', async () => /atualizado: nenhum arquivo mudou/.test(await consoleText(program)), {
    timeoutMs: 30_000,
  });
  const text = await consoleText(program);
  assert.ok(!text.slice(text.lastIndexOf('apague o README.md')).includes('foi gerado'), 'no "generated" line');
  assert.ok(text.includes('📝 Nota da IA: Removi o README.md como pedido.'));
  assert.ok(text.includes('use "Excluir" no menu do arquivo na árvore de arquivos'));
  assert.ok((await filesOnScreen(program)).includes('README.md'));
  assert.ok(existsSync(path.join(project.projectPath, 'README.md')));
  // The mod keeps its own description: the answer's note is no description of the mod.
  await new Promise((done) => setTimeout(done, 2_500));
  assert.equal((await manifestOf()).mod.description, description);
});
