import test from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { createHash } from 'node:crypto';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { resolved, startProgram } from './lib/program.mjs';

const MANIFEST_KEYS = [
  'id', 'name', 'modid', 'description', 'version', 'loader', 'prompt', 'projectPath', 'remoteProjectId',
  'createdAt', 'lastOpenedAt', 'lastSavedAt', 'lastSyncedAt', 'lastBuildStatus', 'projectNameMode',
  'managedFiles', 'mod',
];
/** What the folder holds at each path, as the answers name a file's base. */
const digestsOnDisk = async (projectPath, paths) =>
  Object.fromEntries(
    await Promise.all(
      paths.map(async (p) => [p, createHash('sha256').update(await readFile(path.join(projectPath, p))).digest('hex')]),
    ),
  );
const SNAPSHOT_KEYS = ['id', 'createdAt', 'version', 'loader', 'source', 'mod'];
const uuid = '[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}';

const JAVA = 'src/main/java/com/example/rubytools/RubyTools.java';
const SWORD = 'src/main/java/com/example/rubytools/RubySword.java';
const ICON = 'src/main/resources/assets/rubytools/icon.png';
const FABRIC = 'src/main/resources/fabric.mod.json';
const iconBytes = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0xff, 0x10, 0x80]);

const firstMod = {
  name: 'Ruby Tools',
  modid: 'rubytools',
  description: 'Ferramentas de rubi',
  files: [
    { path: JAVA, content: 'package com.example.rubytools;\n\npublic class RubyTools {}\n' },
    { path: ICON, content: `data:image/png;base64,${iconBytes.toString('base64')}` },
    { path: FABRIC, content: '{"id":"rubytools","name":"Ruby Tools — ação"}\n' },
  ],
};
// The fabric file goes, the class changes, a new class comes; the icon stays.
const secondMod = {
  ...firstMod,
  description: 'Ferramentas e espada de rubi',
  files: [
    { path: JAVA, content: 'package com.example.rubytools;\n\npublic class RubyTools { int v = 2; }\n' },
    firstMod.files[1],
    { path: SWORD, content: 'package com.example.rubytools;\n\npublic class RubySword {}\n' },
  ],
};

test('a project is created, saved, reopened, snapshotted and listed as recent', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
  const workspace = path.join(program.dirs.work, 'workspace');
  const projectPath = path.join(workspace, 'meu-mod-legal');

  // Create in workspace mode: the project gets a folder named after its display name.
  const beforeCreate = Date.now();
  const { folder: createdFolder, ...created } = resolved(
    await program.bridge('workspace.create', {
      mode: ' WorkSpace ',
      basePath: workspace,
      folderName: '  ',
      version: '1.21.1',
      loader: 'Fabric',
      prompt: '',
      projectName: 'Meu Mod Legal!',
      projectNameMode: 'linked',
      mod: firstMod,
    }),
    'workspace.create',
  );
  const afterCreate = Date.now();
  assert.deepEqual(Object.keys(created), MANIFEST_KEYS);
  assert.match(created.id, new RegExp(`^project-${uuid}$`));
  assert.ok(created.createdAt >= beforeCreate - 1000 && created.createdAt <= afterCreate + 1000, 'createdAt is now');
  assert.deepEqual(created, {
    id: created.id,
    name: 'Meu Mod Legal!',
    modid: 'rubytools',
    description: 'Ferramentas de rubi',
    version: '1.21.1',
    loader: 'Fabric',
    prompt: null,
    projectPath,
    remoteProjectId: null,
    createdAt: created.createdAt,
    lastOpenedAt: created.createdAt,
    lastSavedAt: created.createdAt,
    lastSyncedAt: null,
    lastBuildStatus: null,
    projectNameMode: 'linked',
    managedFiles: [JAVA, ICON, FABRIC],
    mod: firstMod,
  });

  // With the manifest, each file's base: the digest of what the folder holds.
  assert.deepEqual(createdFolder, {
    bases: await digestsOnDisk(projectPath, [JAVA, ICON, FABRIC]),
    changes: [],
    conflicts: [],
    unreadable: [],
  });

  // On disk: the mod's files (the icon decoded), the manifest as answered, the sync file, one snapshot.
  assert.equal(await readFile(path.join(projectPath, JAVA), 'utf8'), firstMod.files[0].content);
  assert.deepEqual(await readFile(path.join(projectPath, ICON)), iconBytes);
  assert.equal(await readFile(path.join(projectPath, FABRIC), 'utf8'), firstMod.files[2].content);
  const manifestText = await readFile(path.join(projectPath, '.velkor', 'project.json'), 'utf8');
  assert.ok(manifestText.startsWith('{\n  "id": ') && manifestText.endsWith('\n}'), 'pretty, no final newline');
  assert.deepEqual(JSON.parse(manifestText), created);
  assert.equal(
    await readFile(path.join(projectPath, '.velkor', 'sync.json'), 'utf8'),
    '{"queue":[],"lastError":null}',
  );
  const snapshotFiles = await readdir(path.join(projectPath, '.velkor', 'snapshots'));
  assert.equal(snapshotFiles.length, 1);
  assert.match(snapshotFiles[0], new RegExp(`^snapshot-${uuid}\\.json$`));

  // The folder is no longer empty: a second project cannot go there.
  assert.deepEqual(
    await program.bridge('workspace.create', {
      mode: 'exact', basePath: projectPath, version: '1.21.1', loader: 'Fabric', mod: firstMod,
    }),
    { ok: false, kind: 'string', error: 'A pasta escolhida não está vazia. Selecione uma pasta nova/vazia.' },
  );

  // Save a changed mod after a build.
  await sleep(20);
  const { folder: savedFolder, ...saved } = resolved(
    await program.bridge('workspace.save', {
      path: projectPath,
      version: '1.21.1',
      loader: 'Fabric',
      prompt: '  adicione uma espada ',
      lastBuildStatus: 'success',
      projectName: created.name,
      projectNameMode: 'linked',
      mod: secondMod,
    }),
    'workspace.save',
  );
  // A save without bases writes the whole mod, as older pages send it, and answers no look at the folder.
  assert.equal(savedFolder, undefined);
  assert.equal(saved.id, created.id);
  assert.equal(saved.createdAt, created.createdAt);
  assert.ok(saved.lastSavedAt > created.lastSavedAt, 'lastSavedAt moves on');
  assert.equal(saved.lastOpenedAt, saved.lastSavedAt);
  assert.equal(saved.prompt, 'adicione uma espada');
  assert.equal(saved.lastBuildStatus, 'success');
  assert.equal(saved.description, secondMod.description);
  assert.deepEqual(saved.managedFiles, [SWORD, JAVA, ICON]);
  assert.deepEqual(saved.mod, secondMod);
  assert.equal(existsSync(path.join(projectPath, FABRIC)), false, 'a file the mod no longer lists is removed');
  assert.equal(await readFile(path.join(projectPath, SWORD), 'utf8'), secondMod.files[2].content);
  assert.equal(await readFile(path.join(projectPath, JAVA), 'utf8'), secondMod.files[0].content);

  // Open again: the files come from the folder, so an edit made outside the program is seen.
  const editedJava = 'package com.example.rubytools;\r\n\r\npublic class RubyTools { /* editado à mão */ }\r\n';
  await writeFile(path.join(projectPath, JAVA), editedJava);
  await sleep(20);
  const { folder: openedFolder, ...opened } = resolved(
    await program.bridge('workspace.open', { path: projectPath }),
    'workspace.open',
  );
  assert.deepEqual(Object.keys(opened), MANIFEST_KEYS);
  assert.deepEqual(openedFolder.bases, await digestsOnDisk(projectPath, [SWORD, JAVA, ICON]));
  assert.ok(opened.lastOpenedAt > saved.lastOpenedAt, 'lastOpenedAt moves on');
  assert.deepEqual(
    { ...opened, lastOpenedAt: saved.lastOpenedAt },
    {
      ...saved,
      mod: {
        ...secondMod,
        files: [
          { path: SWORD, content: secondMod.files[2].content },
          { path: JAVA, content: editedJava },
          // Binary files come back as plain Base64, without the data-URL header they were sent with.
          { path: ICON, content: iconBytes.toString('base64') },
        ],
      },
    },
  );

  // Snapshots: one for the create, one for the save, newest first, listed without their mods; each read whole.
  const list = resolved(await program.bridge('workspace.listSnapshots', { path: projectPath }), 'listSnapshots');
  assert.deepEqual(Object.keys(list), ['snapshots']);
  const [newest, oldest] = list.snapshots;
  assert.equal(list.snapshots.length, 2);
  for (const snapshot of list.snapshots) {
    assert.deepEqual(Object.keys(snapshot), SNAPSHOT_KEYS.filter((key) => key !== 'mod'));
    assert.match(snapshot.id, new RegExp(`^snapshot-${uuid}$`));
  }
  assert.deepEqual(
    { ...newest, id: null, createdAt: null },
    { id: null, createdAt: null, version: '1.21.1', loader: 'Fabric', source: 'autosave' },
  );
  assert.deepEqual(
    { ...oldest, id: null, createdAt: null },
    { id: null, createdAt: null, version: '1.21.1', loader: 'Fabric', source: 'create' },
  );
  assert.ok(newest.createdAt > oldest.createdAt);

  const read = (snapshotId) => program.bridge('workspace.readSnapshot', { path: projectPath, snapshotId });
  assert.deepEqual(resolved(await read(oldest.id), 'readSnapshot'), { ...oldest, mod: firstMod });
  assert.deepEqual(resolved(await read(` ${newest.id} `), 'readSnapshot'), { ...newest, mod: secondMod });
  for (const id of ['../project', `../snapshots/${oldest.id}`, 'snapshot-00000000-0000-4000-8000-000000000000']) {
    assert.equal(resolved(await read(id), `readSnapshot ${id}`), null, id);
  }

  // Recent projects: the project with the values of its last open, the workspace without a trailing slash.
  const recent = resolved(await program.bridge('workspace.listRecent'), 'listRecent');
  assert.deepEqual(recent, {
    recentProjects: [
      {
        id: created.id,
        name: 'Meu Mod Legal!',
        modid: 'rubytools',
        path: projectPath,
        version: '1.21.1',
        loader: 'Fabric',
        lastOpenedAt: opened.lastOpenedAt,
        lastSavedAt: saved.lastSavedAt,
        remoteProjectId: null,
      },
    ],
    recentWorkspaces: [workspace],
  });
  const recentsText = await readFile(path.join(program.appDataDir, 'projects', 'recent-projects.json'), 'utf8');
  assert.deepEqual(JSON.parse(recentsText), recent);
  assert.ok(recentsText.endsWith('\n}'));

  // A project whose manifest is gone leaves the list; workspaces stay.
  await rm(path.join(projectPath, '.velkor', 'project.json'));
  assert.deepEqual(resolved(await program.bridge('workspace.listRecent'), 'listRecent'), {
    recentProjects: [],
    recentWorkspaces: [workspace],
  });
});

test('project commands refuse bad requests with their exact texts and write nothing', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
  const empty = path.join(program.dirs.work, 'empty');
  await mkdir(empty);
  const base = { mode: 'exact', basePath: path.join(program.dirs.work, 'new'), version: '1.21.1', loader: 'Fabric' };

  const cases = [
    [
      'a blank mod name, checked before the blank version',
      () => program.bridge('workspace.create', { ...base, version: ' ', mod: { ...firstMod, name: '   ' } }),
      'Projeto inválido: nome e modid são obrigatórios.',
    ],
    [
      'a blank loader',
      () => program.bridge('workspace.create', { ...base, loader: '  ', mod: firstMod }),
      'Projeto inválido: versão e loader são obrigatórios.',
    ],
    [
      'a payload without basePath',
      () => program.invoke('project_create', { payload: { version: '1.21.1', loader: 'Fabric', mod: firstMod } }),
      'invalid args `payload` for command `project_create`: missing field `basePath`',
    ],
    [
      'a mod file outside the project folder',
      () => program.bridge('workspace.create', { ...base, mod: { ...firstMod, files: [{ path: '../fora.txt', content: 'x' }] } }),
      'Path traversal detectado: ../fora.txt',
    ],
    [
      'opening a folder without a project',
      () => program.bridge('workspace.open', { path: empty }),
      `Projeto inválido. Não foi encontrado ${path.join(empty, '.velkor', 'project.json')}.`,
    ],
    ['opening a blank path', () => program.bridge('workspace.open', { path: '   ' }), 'Caminho de pasta vazio.'],
    ['listing snapshots of a blank path', () => program.bridge('workspace.listSnapshots', { path: ' ' }), 'Caminho de pasta vazio.'],
    ['revealing a blank path', () => program.bridge('workspace.revealInExplorer', { path: '\t ' }), 'Caminho de pasta vazio.'],
  ];
  for (const [what, call, text] of cases) {
    const answer = await call();
    assert.deepEqual(answer, { ok: false, kind: 'string', error: text }, what);
  }
  assert.equal(existsSync(path.join(program.dirs.work, 'fora.txt')), false, 'nothing written outside');
  assert.equal(existsSync(path.join(program.appDataDir, 'projects')), false, 'no recents written');
  assert.deepEqual(resolved(await program.bridge('workspace.listSnapshots', { path: empty })), { snapshots: [] });
  const missing = path.join(program.dirs.work, 'não existe');
  assert.equal(resolved(await program.bridge('workspace.revealInExplorer', { path: missing })), false);
});

test('large and binary mod files travel whole, both ways', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
  const projectPath = path.join(program.dirs.work, 'grande');
  // Every byte value, in a texture of about 1.5 MB, and a 1 MB text with non-ASCII characters.
  const texture = Buffer.alloc(1_500_000);
  for (let i = 0; i < texture.length; i++) texture[i] = (i * 7919 + (i >> 8)) & 0xff;
  const text = 'linha com ação e 🦊\n'.repeat(50_000);
  const files = [
    { path: 'assets/big.png', content: texture.toString('base64') },
    { path: 'assets/sound.OGG', content: `data:audio/ogg;base64,${Buffer.from([0, 1, 2, 3]).toString('base64')}` },
    { path: 'notes/long.txt', content: text },
  ];
  const mod = { name: 'Grande', modid: 'grande', description: '', files };
  resolved(
    await program.bridge('workspace.create', { basePath: projectPath, version: '1.21.1', loader: 'NeoForge', mod }),
    'workspace.create',
  );
  assert.deepEqual(await readFile(path.join(projectPath, 'assets', 'big.png')), texture);
  assert.deepEqual(await readFile(path.join(projectPath, 'assets', 'sound.OGG')), Buffer.from([0, 1, 2, 3]));
  assert.equal(await readFile(path.join(projectPath, 'notes', 'long.txt'), 'utf8'), text);

  const opened = resolved(await program.bridge('workspace.open', { path: projectPath }), 'workspace.open');
  assert.deepEqual(opened.mod.files, [
    files[0],
    { path: 'assets/sound.OGG', content: Buffer.from([0, 1, 2, 3]).toString('base64') },
    files[2],
  ]);
});
