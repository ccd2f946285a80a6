// The project folder is the truth, in the real window: what another editor changes there survives the program's
// saves and shows in the page; a file changed in both places waits for the user's choice; an open shows the
// folder as it is, naming what it cannot read and never writing over it; a save journal copied back is ignored.
import test from 'node:test';
import assert from 'node:assert/strict';
import { chmod, copyFile, lstat, mkdir, mkdtemp, readdir, readFile, readlink, rm, stat, symlink, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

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
  typeInto,
} from './lib/page.mjs';
import { startDesktopBus } from './lib/desktop-bus.mjs';
import { resolved, startProgram, waitFor } from './lib/program.mjs';
import { startServiceWithGateway } from '../stand-ins/service/server.mjs';

const EMAIL = 'rui@example.com';
const PASSWORD = 'segredo-pasta-1';
const LANG = 'src/main/resources/assets/rubymod/lang/en_us.json';
const MAIN = 'src/main/java/com/velkor/rubymod/RubyMod.java';
const README = 'README.md';
const FILES = [
  { path: README, content: '# Ruby Mod\n' },
  { path: MAIN, content: 'package com.velkor.rubymod;\n\npublic class RubyMod {}\n' },
  { path: LANG, content: '{"item.rubymod.ruby":"Ruby"}\n' },
];

/** A signed-in program with the project `files` made and opened from the projects home. */
async function openedProject(t, { files = FILES } = {}) {
  const { service } = await startServiceWithGateway();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);
  const program = await startProgram(t, { env: { VELKOR_DESKTOP_API_BASE_STABLE: `${service.url}/` } });
  await signIn(program, EMAIL, PASSWORD);
  const project = await createProject(program, { files });
  return { program, project };
}

/** Waits for the open's toast and the file tree. */
async function opened(program) {
  await waitFor('the project to open', async () => (await toasts(program)).includes('Projeto local carregado.'));
  await shown(program, '[data-testid=file-tree]');
}

/** A later start of `earlier` (closed, its files kept), signed in again when the session did not come back. */
async function startedAgain(t, earlier) {
  const program = await startProgram(t, {
    name: `${t.name} again`,
    reuse: earlier,
    env: { VELKOR_DESKTOP_API_BASE_STABLE: earlier.env.VELKOR_DESKTOP_API_BASE_STABLE },
  });
  const first = await waitFor('the projects home or the login', async () =>
    (await program.session.findElement('[data-testid=projects-home]'))
      ? 'home'
      : (await program.session.findElement('[data-testid=login-dialog]'))
        ? 'login'
        : null,
  );
  if (first === 'login') await signIn(program, EMAIL, PASSWORD);
  return program;
}

const row = (file) => `.control-panel__file[data-path="${file}"]`;
const editorText = (program) =>
  program.session.executeSync('return document.querySelector("[data-testid=code-editor]")?.value ?? null');
const onDisk = (projectPath, file) => readFile(path.join(projectPath, file), 'utf8').catch(() => null);

async function openInEditor(program, file) {
  await click(program, row(file));
  await waitFor(`${file} in the viewer`, async () => (await textOf(program, '[data-testid=code-viewer-path]')) === file);
}

test("another editor's change survives typing in another file, shows in the page, and a reopen shows the folder", async (t) => {
  const { program, project } = await openedProject(t);
  await openRecentProject(program, project.projectPath);
  await opened(program);
  await openInEditor(program, LANG);

  // The IDE rewrites the language file (a large one) while the user types in the README here.
  const entries = Array.from({ length: 9000 }, (_, i) => `  "item.rubymod.gem_${i}": "Gema ${i}"`).join(',\n');
  const bigLang = `{\n${entries}\n}\n`;
  await writeFile(path.join(project.projectPath, LANG), bigLang);
  await openInEditor(program, README);
  await typeInto(program, 'code-editor', '# Ruby Mod\n\nUma linha nova.\n');
  await waitFor('the README on disk', async () => (await onDisk(project.projectPath, README)) === '# Ruby Mod\n\nUma linha nova.\n');
  assert.equal(await onDisk(project.projectPath, LANG), bigLang, 'the outside change is kept');

  // The page took it in: the viewer shows the folder's file.
  await openInEditor(program, LANG);
  await waitFor('the outside change in the editor', async () => (await editorText(program)) === bigLang);

  // A file added outside joins the tree; one removed outside leaves it.
  await writeFile(path.join(project.projectPath, 'src/main/java/com/velkor/rubymod/Gem.java'), 'class Gem {}\n');
  await rm(path.join(project.projectPath, MAIN));
  await shown(program, row('src/main/java/com/velkor/rubymod/Gem.java'));
  await waitFor('the removed class to leave the tree', async () => !(await program.session.findElement(row(MAIN))));
  // Nothing the program saves afterwards brings it back.
  await openInEditor(program, README);
  await typeInto(program, 'code-editor', '# Ruby Mod\n\nOutra linha.\n');
  await waitFor('the second README edit on disk', async () => (await onDisk(project.projectPath, README)) === '# Ruby Mod\n\nOutra linha.\n');
  assert.equal(await onDisk(project.projectPath, MAIN), null);

  // Closed, changed outside, started again and reopened from the projects home: the folder's content shows.
  const dir = project.projectPath;
  await program.close({ keepFiles: true });
  const biggerLang = bigLang.replace('Gema 0', 'Gema zero');
  await writeFile(path.join(dir, LANG), biggerLang);
  const second = await startedAgain(t, program);
  await openRecentProject(second, dir);
  await opened(second);
  await openInEditor(second, LANG);
  await waitFor('the folder content after the reopen', async () => (await editorText(second)) === biggerLang);
  await sleep(2_500);
  assert.equal(await onDisk(dir, LANG), biggerLang);
});

test('a file changed in both places offers three choices and writes nothing until one is chosen', async (t) => {
  const { program, project } = await openedProject(t);
  const dir = project.projectPath;
  await openRecentProject(program, dir);
  await opened(program);

  // The user types in the class here while the IDE saves its own version, and does the same with the README.
  await openInEditor(program, MAIN);
  await typeInto(program, 'code-editor', 'package com.velkor.rubymod;\n\npublic class RubyMod { int daqui; }\n');
  await writeFile(path.join(dir, MAIN), 'package com.velkor.rubymod;\n\npublic class RubyMod { int da_ide; }\n');
  await openInEditor(program, README);
  await typeInto(program, 'code-editor', '# Daqui\n');
  await writeFile(path.join(dir, README), '# Da IDE\n');

  const dialog = await shown(program, '[data-testid=folder-conflicts]', { timeoutMs: 20_000 });
  assert.ok(dialog);
  await waitFor('both files in the dialog', async () =>
    (await program.session.executeSync(
      'return Array.from(document.querySelectorAll("[data-testid=folder-conflict] .folder-conflicts__path"), (e) => e.textContent)',
    )).length === 2,
  );
  // The autosave ran meanwhile: neither file was written.
  await sleep(2_500);
  assert.equal(await onDisk(dir, MAIN), 'package com.velkor.rubymod;\n\npublic class RubyMod { int da_ide; }\n');
  assert.equal(await onDisk(dir, README), '# Da IDE\n');

  // Comparing shows both versions in the difference view.
  const conflictOf = (file) =>
    `Array.from(document.querySelectorAll("[data-testid=folder-conflict]")).find((e) => e.querySelector(".folder-conflicts__path").textContent === ${JSON.stringify(file)})`;
  await program.session.executeSync(`${conflictOf(MAIN)}.querySelector("button:nth-of-type(3)").click()`);
  const diff = await waitFor('the difference view', () =>
    program.session.executeSync(`return ${conflictOf(MAIN)}.querySelector("[data-testid=diff-view]")?.textContent ?? null`),
  );
  assert.match(diff, /da_ide/);
  assert.match(diff, /daqui/);

  // The program's version of the class is written over the folder's; the folder's README is kept.
  await program.session.executeSync(
    `Array.from(${conflictOf(MAIN)}.querySelectorAll("button")).find((b) => b.textContent === "Manter a versão do programa").click()`,
  );
  await waitFor('the class written', async () =>
    (await onDisk(dir, MAIN)) === 'package com.velkor.rubymod;\n\npublic class RubyMod { int daqui; }\n',
  );
  await clickButton(program, 'Manter a versão da pasta', '[data-testid=folder-conflicts]');
  await waitFor('the dialog to close', async () => !(await program.session.findElement('[data-testid=folder-conflicts]')));
  await waitFor('the README from the folder in the editor', async () => (await editorText(program)) === '# Da IDE\n');
  await sleep(2_500);
  assert.equal(await onDisk(dir, README), '# Da IDE\n');
});

test('a listed file the open cannot read is named with its reason and kept through the saves', async (t) => {
  const { program, project } = await openedProject(t);
  const dir = project.projectPath;
  // The language file becomes a link leading out of the folder.
  const outside = path.join(program.dirs.work, 'fora.json');
  await writeFile(outside, '{"segredo":"fora"}\n');
  await rm(path.join(dir, LANG));
  await symlink(outside, path.join(dir, LANG));

  await openRecentProject(program, dir);
  const notice = await waitFor('the open notice', async () =>
    (await toasts(program)).find((text) => text.includes('Não foi possível ler este arquivo da pasta')),
  );
  assert.match(notice, new RegExp(`nenhuma gravação o altera ou apaga: ${LANG.replaceAll('/', '\\/').replaceAll('.', '\\.')} \\(.+\\)`));
  await shown(program, '[data-testid=file-tree]');

  await openInEditor(program, README);
  await typeInto(program, 'code-editor', '# Editado\n');
  await waitFor('the README on disk', async () => (await onDisk(dir, README)) === '# Editado\n');
  assert.ok((await lstat(path.join(dir, LANG))).isSymbolicLink(), 'the link is still there');
  assert.equal(await readlink(path.join(dir, LANG)), outside);
  assert.equal(await readFile(outside, 'utf8'), '{"segredo":"fora"}\n');
  const manifest = JSON.parse(await readFile(path.join(dir, '.velkor', 'project.json'), 'utf8'));
  assert.ok(manifest.managedFiles.includes(LANG), 'the manifest still lists it');
});

/** Saves `mod` through the bridge while copying the save's journal the moment it is on disk; answers the copy. */
async function journalOfSave(program, dir, payload, into) {
  const journal = path.join(dir, '.velkor', '.save-journal.json');
  for (let attempt = 0; attempt < 10; attempt += 1) {
    let done = false;
    const save = program.bridge('workspace.save', payload).then((answer) => {
      done = true;
      return answer;
    });
    let copied = false;
    while (!done && !copied) {
      copied = await copyFile(journal, into).then(
        () => true,
        () => false,
      );
    }
    resolved(await save, 'workspace.save');
    if (copied) return into;
    payload = { ...payload, prompt: `${payload.prompt} ${attempt}` };
  }
  throw new Error('no save journal could be caught on disk');
}

test('a save journal copied back after later saves is ignored, and an open after a foreign one names what differs', async (t) => {
  const { program, project } = await openedProject(t);
  const dir = project.projectPath;
  // A mod of some megabytes, so that its save lasts long enough to catch its journal.
  const big = Array.from({ length: 40 }, (_, i) => ({
    path: `src/main/resources/assets/rubymod/data/d${i}.json`,
    content: `{"v":1,"fill":"${'x'.repeat(500_000)}"}\n`,
  }));
  const version = (v, files) => ({
    path: dir,
    version: '1.21.11',
    loader: 'Fabric',
    prompt: `versão ${v}`,
    projectName: 'Ruby Mod',
    projectNameMode: 'linked',
    mod: { name: 'Ruby Mod', modid: 'rubymod', description: 'teste', files },
  });
  const v1 = [...FILES, ...big];
  const caught = await journalOfSave(program, dir, version(1, v1), path.join(program.dirs.work, 'journal.json'));
  // Two more saves are acknowledged.
  const v2 = v1.map((file) => (file.path === MAIN ? { ...file, content: 'class RubyMod { int v = 2; }\n' } : file));
  resolved(await program.bridge('workspace.save', version(2, v2)), 'save 2');
  const v3 = v2.map((file) => (file.path === MAIN ? { ...file, content: 'class RubyMod { int v = 3; }\n' } : file));
  resolved(await program.bridge('workspace.save', version(3, v3)), 'save 3');

  await copyFile(caught, path.join(dir, '.velkor', '.save-journal.json'));
  await openRecentProject(program, dir);
  await opened(program);
  await openInEditor(program, MAIN);
  assert.equal(await editorText(program), 'class RubyMod { int v = 3; }\n');
  assert.equal(await onDisk(dir, MAIN), 'class RubyMod { int v = 3; }\n');
  assert.equal(await onDisk(dir, big[0].path), big[0].content);
  assert.equal(await onDisk(dir, '.velkor/.save-journal.json'), null, 'the stale journal is gone');

  // Closed; then a journal that does not read, over files that differ from the manifest (a stopped save's new
  // file among them): the open shows the folder, names those files, and deletes nothing.
  await program.close({ keepFiles: true });
  await writeFile(path.join(dir, '.velkor', '.save-journal.json'), '{"não":"é um registro"');
  await writeFile(path.join(dir, MAIN), 'class RubyMod { int v = 4; }\n');
  await writeFile(path.join(dir, 'src/main/java/com/velkor/rubymod/Sobra.java'), 'class Sobra {}\n');
  const second = await startedAgain(t, program);
  await openRecentProject(second, dir);
  const notice = await waitFor('the ignored journal notice', async () =>
    (await toasts(second)).find((text) => text.includes('foi ignorada')),
  );
  assert.match(notice, /o projeto mostra os arquivos como estão na pasta\./);
  assert.match(notice, /Diferem da versão salva no manifesto: .*RubyMod\.java/);
  assert.match(notice, /Sobra\.java/);
  await shown(second, row('src/main/java/com/velkor/rubymod/Sobra.java'));
  await openInEditor(second, MAIN);
  assert.equal(await editorText(second), 'class RubyMod { int v = 4; }\n');
  await sleep(2_500);
  assert.equal(await onDisk(dir, 'src/main/java/com/velkor/rubymod/Sobra.java'), 'class Sobra {}\n');
  assert.equal(await onDisk(dir, MAIN), 'class RubyMod { int v = 4; }\n');
});

/** Every file below `root` with its bytes and mode, the metadata folder left out. */
async function treeOf(root, rel = '') {
  const tree = {};
  for (const entry of await readdir(path.join(root, rel), { withFileTypes: true })) {
    const inner = rel ? `${rel}/${entry.name}` : entry.name;
    if (inner === '.velkor') continue;
    if (entry.isDirectory()) Object.assign(tree, await treeOf(root, inner));
    else {
      const full = path.join(root, inner);
      tree[inner] = { bytes: (await readFile(full)).toString('base64'), mode: (await stat(full)).mode & 0o777 };
    }
  }
  return tree;
}

test('a mod folder the program did not create opens as a project, every file of it as it was', async (t) => {
  const { service } = await startServiceWithGateway();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);
  const bus = await startDesktopBus(t, await mkdtemp(path.join(os.tmpdir(), 'velkor-folder-bus-')));
  const program = await startProgram(t, {
    env: { VELKOR_DESKTOP_API_BASE_STABLE: `${service.url}/`, GTK_USE_PORTAL: '1' },
  });
  await signIn(program, EMAIL, PASSWORD);

  // The modder's own mod, as an IDE and git leave it.
  const dir = path.join(program.dirs.work, 'gemas');
  const put = async (file, bytes) => {
    await mkdir(path.dirname(path.join(dir, file)), { recursive: true });
    await writeFile(path.join(dir, file), bytes);
  };
  await put('gradle.properties', 'minecraft_version=1.21.1\nmod_id=gemas\nmod_name=Gemas\n');
  await put('build.gradle', "plugins { id 'fabric-loom' version '1.7-SNAPSHOT' }\n");
  await put('src/main/resources/fabric.mod.json', '{"schemaVersion":1,"id":"gemas","name":"Gemas","version":"${version}"}\n');
  await put('src/main/java/com/gemas/Gemas.java', 'package com.gemas;\r\n\r\npublic class Gemas {}\r\n');
  await put('src/main/resources/assets/gemas/icon.png', Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0xff]));
  await put('gradlew', '#!/bin/sh\nexec java "$@"\n');
  await chmod(path.join(dir, 'gradlew'), 0o755);
  await put('notas-latin1.txt', Buffer.from([0x63, 0x61, 0xe7, 0xe3, 0x6f, 0x0a]));
  await put('build/libs/gemas.jar', 'jar');
  await put('.git/config', '[core]\n');
  const before = await treeOf(dir);

  // "Abrir pasta de projeto" on it: the program asks, and makes it a project as it is.
  await bus.choose(dir);
  await click(program, '[data-testid=home-open]');
  const [mainWindow] = await productWindows();
  await answerConfirm(mainWindow, true);
  await opened(program);
  await shown(program, row('src/main/java/com/gemas/Gemas.java'));
  assert.deepEqual(await treeOf(dir), before, 'no file of the folder changed');
  const manifest = JSON.parse(await readFile(path.join(dir, '.velkor', 'project.json'), 'utf8'));
  assert.deepEqual([manifest.loader, manifest.version, manifest.modid, manifest.name], ['Fabric', '1.21.1', 'gemas', 'Gemas']);
  assert.ok(!manifest.managedFiles.some((file) => file.startsWith('build/') || file.startsWith('.git/')));

  // An edit here writes that file alone; the rest stays as the modder had it.
  await openInEditor(program, 'src/main/java/com/gemas/Gemas.java');
  await typeInto(program, 'code-editor', 'package com.gemas;\r\n\r\npublic class Gemas { int brilho; }\r\n');
  await waitFor('the edit on disk', async () => (await onDisk(dir, 'src/main/java/com/gemas/Gemas.java'))?.includes('brilho'));
  await sleep(2_000);
  const after = await treeOf(dir);
  delete after['src/main/java/com/gemas/Gemas.java'];
  const expected = { ...before };
  delete expected['src/main/java/com/gemas/Gemas.java'];
  assert.deepEqual(after, expected);
});
