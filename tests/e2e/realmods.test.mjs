// Real-shaped mods (tests/fixtures/real-mods) opened and built in the real window: a Mojang-mapped Fabric
// mod that keeps `yarn_mappings`, a Kotlin-scripted Fabric mod with array initialisers and a CI workflow,
// a NeoForge mod whose metadata is among the templates, a mod with its own Gradle wrapper jar, and a Groovy
// 1.20.6 mod in Kotlin with data-generation output, Loom's other configurations, names its build script
// assigns itself (`${project.archivesBaseName}`) and a recipe of another mod's type, a Yarn-mapped Fabric mod
// whose mappings and game version live in its version catalog (with lang files the game reads leniently, a
// release workflow, notes and editor settings that no build reads), a NeoForge mod whose metadata is made
// from a templates folder of its own by the build's generateModMetadata task, a 1.21.4 Fabric mod that
// starts from its client and server entrypoints with the game's own generated recipe forms and required mixins,
// and a NeoForge mod with its own registries and `[[mixins]]` in its templated metadata. Each
// passes the Build tab's checks and reaches Gradle whole: the stand-in wrapper keeps a copy of the build
// folder as it found it, and every file of the mod must be there byte for byte, untouched by the page's
// auto-fix. The wrapper jar stays byte-identical through save and reopen, and so do files of text names whose
// bytes are no UTF-8 (a gradlew with a Latin-1 comment, which stays executable, and an image kept aside). A
// wrapper older than Gradle 8.5, which cannot start on Java 21, is named by the checklist before any run.

import test from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, readFile, readdir, rm, stat } from 'node:fs/promises';
import { isUtf8 } from 'node:buffer';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { createServiceStandIn } from '../stand-ins/service/server.mjs';
import { startDesktopBus } from './lib/desktop-bus.mjs';
import {
  answerConfirm,
  answerPrompt,
  click,
  clickBuild,
  clickButton,
  FAKE_GRADLEW,
  fakeJava21,
  openFolderOnBuildTab,
  productWindows,
  signIn,
  textOf as text,
  toasts,
  toolsFolder,
} from './lib/page.mjs';
import { resolved, startProgram, waitFor } from './lib/program.mjs';

const EMAIL = 'rui.mods@example.com';
const PASSWORD = 'segredo-realmods-1';
const LONG = { timeoutMs: 60_000 };
const FIXTURES = fileURLToPath(new URL('../fixtures/real-mods/', import.meta.url));
const WRAPPER_JAR = 'gradle/wrapper/gradle-wrapper.jar';
const BINARY = /\.(?:jar|class|png|zip|nbt)$/i;
const IMAGE_ASIDE = 'art/ruby.png.bak';
const LATIN1_COMMENT = Buffer.from('# Copyright \xa9 2015 the original authors\n', 'latin1');

// ---------------------------------------------------------------------------------------------------------
// A small valid jar: a stored (uncompressed) ZIP with a manifest and a class file's bytes.

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function storedZip(entries) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const [name, data] of entries) {
    const nameBytes = Buffer.from(name, 'utf8');
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(10, 4);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(data.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(nameBytes.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(10, 6);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(data.length, 20);
    central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(nameBytes.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(local, nameBytes, data);
    centrals.push(central, nameBytes);
    offset += local.length + nameBytes.length + data.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

/** A jar whose bytes are no valid UTF-8 anywhere near its class file: text handling would change them. */
const wrapperJar = storedZip([
  [
    'META-INF/MANIFEST.MF',
    Buffer.from('Manifest-Version: 1.0\r\nMain-Class: org.gradle.wrapper.GradleWrapperMain\r\n\r\n'),
  ],
  [
    'org/gradle/wrapper/GradleWrapperMain.class',
    Buffer.from([0xca, 0xfe, 0xba, 0xbe, 0x00, 0x00, 0x00, 0x41, 0xff, 0xfe, 0x80, 0x00, 0xc3, 0x28, 0x0d, 0x0a, 0x1a]),
  ],
]);

// ---------------------------------------------------------------------------------------------------------

/** The fixture's files as the mod record carries them (binary ones as Base64), with their bytes. */
async function fixtureMod(name) {
  const root = path.join(FIXTURES, name);
  const bytes = new Map();
  async function walk(dir) {
    for (const entry of await readdir(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) await walk(full);
      else bytes.set(path.relative(root, full).split(path.sep).join('/'), await readFile(full));
    }
  }
  await walk(root);
  if (name === 'fabric-own-wrapper-jar') {
    bytes.set(WRAPPER_JAR, wrapperJar);
    // Text names over bytes that are no UTF-8: a gradlew with a Latin-1 comment and an image kept aside.
    bytes.set('gradlew', Buffer.concat([Buffer.from(FAKE_GRADLEW), LATIN1_COMMENT]));
    bytes.set(IMAGE_ASIDE, Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0xff, 0xfe, 0x80]));
  }
  // A Base64 data URL carries the bytes of a file that is no UTF-8 text, whatever its name.
  const files = [...bytes].map(([filePath, data]) => ({
    path: filePath,
    content: BINARY.test(filePath)
      ? data.toString('base64')
      : isUtf8(data)
        ? data.toString('utf8')
        : `data:application/octet-stream;base64,${data.toString('base64')}`,
  }));
  // The stand-in wrapper takes the mod's own gradlew's place and keeps a copy of the build folder.
  if (!bytes.has('gradlew')) files.push({ path: 'gradlew', content: FAKE_GRADLEW });
  files.push({ path: 'fake-gradle.mode', content: 'copy-tree' });
  // The game's version from gradle.properties, or from the version catalog of a build that keeps it there.
  const properties = bytes.get('gradle.properties').toString('utf8');
  const catalog = bytes.get('gradle/libs.versions.toml')?.toString('utf8') ?? '';
  const version = (/^minecraft_version=(.*)$/m.exec(properties) ??
    /^minecraft\s*=\s*"([^"]+)"/m.exec(catalog))[1].trim();
  const loader = [...bytes.keys()].some((p) => p.endsWith('neoforge.mods.toml')) ? 'NeoForge' : 'Fabric';
  return {
    bytes,
    version,
    loader,
    mod: { name, modid: name.replace(/-/g, '_'), description: name, files },
  };
}

/** Every file of the mod, byte for byte, in the folder the stand-in wrapper kept. */
async function assertWhole(tree, bytes) {
  for (const [filePath, data] of bytes) {
    const copy = path.join(tree, filePath);
    assert.ok(existsSync(copy), `${filePath} reached Gradle`);
    assert.ok((await readFile(copy)).equals(data), `${filePath} reached Gradle unchanged`);
  }
}

test('real mods open and build whole from the Build tab', async (t) => {
  const service = createServiceStandIn();
  await service.listen();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);
  const bus = await startDesktopBus(t, process.env.TMPDIR ?? '/tmp');
  const scratch = await mkdtemp(path.join(os.tmpdir(), 'velkor-realmods-'));
  t.after(() => rm(scratch, { recursive: true, force: true }));
  const gradleLog = path.join(scratch, 'gradle.log');
  const tree = `${gradleLog}.tree`;
  const program = await startProgram(t, {
    env: {
      VELKOR_FAKE_GRADLE_LOG: gradleLog,
      GTK_USE_PORTAL: '1',
      VELKOR_DESKTOP_API_BASE_STABLE: service.url,
      VELKOR_JVM_DIRS: '',
      PATH: await toolsFolder(t),
    },
  });
  await program.waitForBridge();
  await signIn(program, EMAIL, PASSWORD);
  const javaHome = await fakeJava21(path.join(program.dirs.work, 'jdk-21'));
  const projects = path.join(program.dirs.work, 'projetos');
  let javaSelected = false;

  /** Makes the project `name` from a fixture's mod in a folder of its own, and answers the folder. */
  async function createProject(name, fixture) {
    const folder = path.join(projects, name);
    await mkdir(folder, { recursive: true });
    resolved(
      await program.bridge('workspace.create', {
        mode: 'exact',
        basePath: folder,
        projectName: name,
        projectNameMode: 'linked',
        version: fixture.version,
        loader: fixture.loader,
        prompt: '',
        mod: fixture.mod,
      }),
      'workspace.create',
    );
    return folder;
  }

  async function open(folder) {
    await openFolderOnBuildTab(program, bus, folder);
    if (!javaSelected) {
      await clickButton(program, 'Selecionar Java', '[data-testid=build-tab]');
      await answerPrompt(program, 'Informe a pasta do Java 21 (ou caminho completo do java.exe):', javaHome);
      await waitFor('the selected runtime', async () =>
        (await toasts(program)).includes('Java selecionado e validado.') ? true : null,
      );
      javaSelected = true;
    }
  }

  async function build(name) {
    await rm(tree, { recursive: true, force: true });
    const jar = path.join(program.dirs.work, 'saida', `${name}.jar`);
    await bus.choose(jar);
    await clickBuild(program);
    // This build's own toast, which names its jar: an earlier build's toast may leave as this one comes.
    await waitFor(
      `the build of ${name} to succeed`,
      async () =>
        (await toasts(program)).some((m) => m.startsWith('Build concluído!') && m.includes(jar)) ? true : null,
      LONG,
    ).catch(async (error) => {
      throw new Error(`${error.message}; logs: ${await text(program, '[data-testid=build-logs]')}`);
    });
  }

  const created = new Map();
  for (const name of [
    'fabric-own-wrapper-jar',
    'fabric-mojang-keeps-yarn',
    'fabric-kotlin-arrays-workflow',
    'neoforge-templates-metadata',
    'fabric-groovy-kotlin-datagen',
    'fabric-yarn-catalog',
    'neoforge-template-elsewhere',
    'fabric-split-entrypoints',
    'neoforge-registries-mixins',
  ]) {
    await t.test(`${name} reaches Gradle whole`, async () => {
      const fixture = await fixtureMod(name);
      const folder = await createProject(name, fixture);
      created.set(name, { folder, fixture });
      await open(folder);
      await build(name);
      await assertWhole(tree, fixture.bytes);
    });
  }

  await t.test('the mod’s own wrapper jar stays byte-identical through save and reopen', async () => {
    const { folder, fixture } = created.get('fabric-own-wrapper-jar');
    // Opening the other projects saved this one on the way out; its jar on disk is the one it brought, and so
    // are the files of text names whose bytes are no UTF-8, the gradlew still executable.
    const onDisk = async () => {
      for (const file of [WRAPPER_JAR, 'gradlew', IMAGE_ASIDE]) {
        assert.ok((await readFile(path.join(folder, file))).equals(fixture.bytes.get(file)), `${file} byte for byte`);
      }
      assert.ok(((await stat(path.join(folder, 'gradlew'))).mode & 0o100) !== 0, 'gradlew stays executable');
    };
    await onDisk();
    assert.equal((await stat(path.join(folder, WRAPPER_JAR))).size, wrapperJar.length);
    await open(folder);
    await build('fabric-own-wrapper-jar-again');
    await assertWhole(tree, fixture.bytes);
    await click(program, '[data-testid=titlebar-projects]');
    await waitFor('the projects home', () => program.session.findElement('[data-testid=projects-home]'));
    await onDisk();
  });

  await t.test('a wrapper older than Gradle 8.5 is named before the run', async () => {
    const fixture = await fixtureMod('fabric-mojang-keeps-yarn');
    fixture.mod.files.push({
      path: 'gradle/wrapper/gradle-wrapper.properties',
      content: 'distributionUrl=https\\://services.gradle.org/distributions/gradle-8.1.1-bin.zip\n',
    });
    const folder = await createProject('old-wrapper', fixture);
    await open(folder);
    const said = await waitFor('the wrapper check', async () => {
      const ok = await program.session.executeSync(
        'const item = document.querySelector("[data-check=wrapper]"); return item && item.dataset.ok;',
      );
      return ok === 'false' ? text(program, '[data-check=wrapper]') : null;
    });
    assert.match(said, /O wrapper usa Gradle 8\.1\.1; o Java 21 precisa de Gradle 8\.5 ou mais novo/);
  });

  await t.test('an open project keeps its loader and version until the person agrees to what changes', async () => {
    const { folder } = created.get('fabric-mojang-keeps-yarn');
    await open(folder);
    await click(program, '[data-testid=tab-project]');
    await waitFor('the generation panel', () => program.session.findElement('[data-testid=generation-panel]'));
    assert.equal(
      await program.session.findElement('[data-testid=gen-unavailable]'),
      null,
      'Fabric 1.21.1 has a project',
    );
    const manifest = async () => JSON.parse(await readFile(path.join(folder, '.velkor', 'project.json'), 'utf8'));
    const before = await manifest();
    assert.equal(before.loader, 'Fabric');
    const pressed = (loader) =>
      program.session.executeSync(
        'return document.querySelector(".gen-panel__loader--" + arguments[0]).getAttribute("aria-pressed")',
        [loader],
      );

    // Forge, which the program refuses, is never taken: the refusal shows and the project stays Fabric.
    await click(program, '.gen-panel__loader--forge');
    await waitFor('the refusal', async () =>
      (await toasts(program)).includes('Não há modelo de projeto Forge neste app. Escolha Fabric ou NeoForge.')
        ? true
        : null,
    );
    assert.equal(await pressed('fabric'), 'true');

    // Another loader is asked first (the files are not converted); "No" keeps the project as it is.
    const [mainWindow] = await productWindows();
    await click(program, '.gen-panel__loader--neoforge');
    await answerConfirm(mainWindow, false);
    assert.equal(await pressed('fabric'), 'true');

    // Another version opens the migration assistant aimed at it, which shows what changes; closed, nothing does.
    await program.session.executeSync(
      `const select = document.querySelector('[data-testid=gen-version]');
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, '1.21.10');
       select.dispatchEvent(new Event('change', { bubbles: true }));`,
    );
    await waitFor('the migration assistant', () => program.session.findElement('[data-testid=migration]'));
    assert.equal(
      await program.session.executeSync('return document.querySelector("[data-testid=migration-target]").value'),
      '1.21.10',
    );
    await click(program, '[data-testid=migration] button[aria-label=Fechar]');
    await waitFor(
      'the assistant to close',
      async () => !(await program.session.findElement('[data-testid=migration]')),
    );
    assert.equal(
      await program.session.executeSync('return document.querySelector("[data-testid=gen-version]").value'),
      before.version,
    );
    // Past the autosave's delay the manifest still names the project's own loader and version.
    await new Promise((done) => setTimeout(done, 2_500));
    const after = await manifest();
    assert.deepEqual([after.loader, after.version], [before.loader, before.version]);
  });
});
