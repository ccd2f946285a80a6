// The dialogs that change a Fabric mod's files, in the real window, checked on the folder: the dependency editor
// names the version key the project's build really reads, a version saved in "Versões" reaches mod_version, the
// migration to 1.21.1 moves pack.mcmeta to that version's pack format, and "Version Diff" gives a texture's size
// in bytes and previews a changed build.gradle as its difference.
import test from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';

import { createServiceStandIn } from '../stand-ins/service/server.mjs';
import { startDesktopBus } from './lib/desktop-bus.mjs';
import {
  click,
  clickButton,
  closeMessageBox,
  openFolderOnBuildTab,
  productWindows,
  shown,
  signIn,
  textOf as text,
  toasts,
  typeInto,
} from './lib/page.mjs';
import { solidPng } from './lib/png.mjs';
import { resolved, startProgram, waitFor } from './lib/program.mjs';

const EMAIL = 'ana.lima@example.com';
const PASSWORD = 'segredo-mudancas-1';
const TEXTURE = 'src/main/resources/assets/mymod/textures/item/ruby.png';
const TEXTURE_BYTES = solidPng(16, 16, [200, 30, 60]);

// A Fabric project as its template lays it out: the build reads the API's version from `fabric_version` and
// its own from `mod_version`; the pack format is the one the program's 1.21.11 projects start with.
const BUILD_GRADLE = `plugins {
  id 'fabric-loom' version "\${loom_version}"
  id 'maven-publish'
}

version = project.mod_version
group = project.maven_group

base {
  archivesName = project.archives_base_name
}

repositories {
}

loom {
  splitEnvironmentSourceSets()
}

dependencies {
  minecraft "com.mojang:minecraft:\${project.minecraft_version}"
  mappings loom.officialMojangMappings()
  modImplementation "net.fabricmc:fabric-loader:\${project.loader_version}"

  modImplementation "net.fabricmc.fabric-api:fabric-api:\${project.fabric_version}"
}

processResources {
  inputs.property "version", project.version

  filesMatching("fabric.mod.json") {
    expand "version": inputs.properties.version
  }
}

tasks.withType(JavaCompile).configureEach {
  it.options.release = 21
}

java {
  withSourcesJar()
  sourceCompatibility = JavaVersion.VERSION_21
  targetCompatibility = JavaVersion.VERSION_21
}

jar {
  inputs.property "archivesName", project.base.archivesName
}
`;
const PROPERTIES = [
  'org.gradle.jvmargs=-Xmx1G',
  'minecraft_version=1.21.11',
  'loader_version=0.18.1',
  'loom_version=1.14-SNAPSHOT',
  'mod_version=1.0.0',
  'maven_group=com.example',
  'archives_base_name=mymod',
  'fabric_version=0.139.4+1.21.11',
  '',
].join('\n');
const MOD = {
  name: 'Meu Mod',
  modid: 'mymod',
  description: 'teste',
  files: [
    { path: 'build.gradle', content: BUILD_GRADLE },
    { path: 'settings.gradle', content: "rootProject.name = 'mymod'\n" },
    { path: 'gradle.properties', content: PROPERTIES },
    { path: 'src/main/resources/fabric.mod.json', content: '{"schemaVersion":1,"id":"mymod","version":"${version}"}' },
    {
      path: 'src/main/resources/pack.mcmeta',
      content: '{\n  "pack": {\n    "description": "mymod resources",\n    "pack_format": 61\n  }\n}\n',
    },
    { path: 'src/main/java/com/example/MyMod.java', content: 'package com.example;\npublic class MyMod {}\n' },
  ],
};

const gone = (program, selector) =>
  waitFor(`${selector} to close`, async () => !(await program.session.findElement(selector)));

/** Picks the option whose value is `value` in a chooser, as a user's pick does (React sees a change). */
async function chooseValue(program, testId, value) {
  const chosen = await program.session.executeSync(
    `const select = document.querySelector('[data-testid="' + arguments[0] + '"]');
     const option = Array.from(select.options).find((o) => o.value === arguments[1]);
     if (!option) return false;
     Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, option.value);
     select.dispatchEvent(new Event('change', { bubbles: true }));
     return true;`,
    [testId, value],
  );
  assert.ok(chosen, `no option ${value} in ${testId}`);
}

/** The project's file once the page has saved what `accept` takes. */
const saved = (projectPath, file, what, accept) =>
  waitFor(
    what,
    async () => {
      const content = await readFile(path.join(projectPath, file), 'utf8').catch(() => null);
      return content !== null && accept(content) ? content : null;
    },
    { timeoutMs: 20_000 },
  );

test("the dialogs that change a mod's files write what its build reads", async (t) => {
  const service = createServiceStandIn();
  await service.listen();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);
  const bus = await startDesktopBus(t, process.env.TMPDIR ?? '/tmp');
  const program = await startProgram(t, {
    env: { GTK_USE_PORTAL: '1', VELKOR_DESKTOP_API_BASE_STABLE: service.url, VELKOR_JVM_DIRS: '' },
  });
  await program.waitForBridge();
  await signIn(program, EMAIL, PASSWORD);
  const projectPath = path.join(program.dirs.work, 'projetos', 'meu-mod');
  resolved(
    await program.bridge('workspace.create', {
      mode: 'exact',
      basePath: projectPath,
      projectName: 'Meu Mod',
      projectNameMode: 'linked',
      version: '1.21.11',
      loader: 'Fabric',
      prompt: 'um mod de teste',
      mod: MOD,
    }),
    'workspace.create',
  );
  await openFolderOnBuildTab(program, bus, projectPath);
  const openDialog = async (label, testId) => {
    await click(program, '[data-testid=tab-integrations]');
    await clickButton(program, label, '[data-testid=integrations-tab]');
    await shown(program, `[data-testid=${testId}]`);
  };
  const closeDialog = async (testId) => {
    await click(program, `[data-testid=${testId}] button[aria-label=Fechar]`);
    await gone(program, `[data-testid=${testId}]`);
  };

  await t.test('the dependency editor names the key the build reads, and adds Mod Menu with its own', async () => {
    await openDialog('Dependências', 'dependencies');
    const rows = await program.session.executeSync(
      'return Array.from(document.querySelectorAll("[data-testid=dependency-row]"), (row) => row.textContent)',
    );
    const api = rows.find((row) => row.includes('Fabric API'));
    assert.ok(api?.includes('Propriedade: fabric_version'), api);
    assert.ok(!api.includes('fabric_api_version_ext'), api);
    await click(program, '[data-testid=dependency-modmenu]');
    await clickButton(program, 'Aplicar seleção', '[data-testid=dependencies]');
    const build = await saved(projectPath, 'build.gradle', 'Mod Menu in build.gradle', (text) =>
      text.includes('com.terraformersmc:modmenu:${modmenu_version}'),
    );
    assert.ok(build.includes('fabric-api:${project.fabric_version}'), 'the API line stays as it was');
    await saved(projectPath, 'gradle.properties', 'its version in gradle.properties', (text) =>
      /^modmenu_version=/m.test(text),
    );
    await closeDialog('dependencies');
  });

  await t.test('a version saved in "Versões" is the one gradle.properties gives the jar', async () => {
    await openDialog('Versões', 'versions');
    await typeInto(program, 'versions-number', '1.1.0');
    await typeInto(program, 'versions-changelog', 'Mod Menu');
    const [mainWindow] = await productWindows();
    await clickButton(program, 'Salvar Versão', '[data-testid=versions]');
    await closeMessageBox(mainWindow);
    assert.deepEqual(
      service.state.versions.map((version) => version.version_number),
      ['1.1.0'],
    );
    const properties = await saved(projectPath, 'gradle.properties', 'mod_version 1.1.0', (text) =>
      /^mod_version=1\.1\.0$/m.test(text),
    );
    assert.ok(properties.includes('fabric_version=0.139.4+1.21.11'), properties);
    await closeDialog('versions');
  });

  await t.test('the migration to 1.21.1 gives pack.mcmeta that version’s pack format', async () => {
    await openDialog('Migração', 'migration');
    await chooseValue(program, 'migration-target', '1.21.1');
    await waitFor('the plan', async () =>
      (await text(program, '[data-testid=migration]'))?.includes('Atualizar pack.mcmeta') ? true : null,
    );
    await clickButton(program, 'Aplicar ações', '[data-testid=migration]');
    await gone(program, '[data-testid=migration]');
    assert.ok((await toasts(program)).includes('Migração para 1.21.1 aplicada.'));
    const pack = await saved(projectPath, 'src/main/resources/pack.mcmeta', 'the pack format of 1.21.1', (content) =>
      content.includes('"pack_format": 34'),
    );
    assert.ok(!pack.includes('61'), pack);
    await saved(projectPath, 'gradle.properties', 'the game version', (content) =>
      /^minecraft_version=1\.21\.1$/m.test(content),
    );
  });

  await t.test('"Version Diff" gives a texture in bytes and previews build.gradle as its difference', async () => {
    // A texture the user drew elsewhere joins the folder: the first snapshot does not hold it.
    await mkdir(path.dirname(path.join(projectPath, TEXTURE)), { recursive: true });
    await writeFile(path.join(projectPath, TEXTURE), TEXTURE_BYTES);
    await click(program, '[data-testid=tab-project]');
    await shown(program, `.control-panel__file[data-path="${TEXTURE}"]`);
    await openDialog('Version Diff', 'version-diff');
    await waitFor('the sources', async () =>
      (await text(program, '[data-testid=version-diff-right]'))?.includes('(create)') ? true : null,
    );
    await program.session.executeSync(
      `const select = document.querySelector('[data-testid=version-diff-right]');
       const option = Array.from(select.options).find((o) => o.textContent.includes('(create)'));
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, option.value);
       select.dispatchEvent(new Event('change', { bubbles: true }));`,
    );
    const entryText = (file) =>
      waitFor(`the entry of ${file}`, () => text(program, `[data-testid=version-diff-entry][data-path="${file}"]`));
    assert.ok(
      (await entryText(TEXTURE)).endsWith(`removed | ${TEXTURE_BYTES.length} -> 0 bytes`),
      await entryText(TEXTURE),
    );
    const before = Buffer.byteLength(MOD.files[0].content);
    const after = Buffer.byteLength(await readFile(path.join(projectPath, 'build.gradle'), 'utf8'));
    assert.ok((await entryText('build.gradle')).endsWith(`modified | ${after} -> ${before} bytes`));

    await click(program, '[data-testid=version-diff-entry][data-path="build.gradle"]');
    await waitFor('the preview', async () =>
      (await text(program, '[data-testid=version-diff-preview]'))?.includes('Preview: build.gradle') ? true : null,
    );
    const working = await text(program, '[data-testid=version-diff-preview-left]');
    const created = await text(program, '[data-testid=version-diff-preview-right]');
    assert.ok(working.includes('com.terraformersmc:modmenu:${modmenu_version}'), working);
    assert.ok(!created.includes('modmenu'), created);
    // The changed lines with the lines around them, on both sides.
    for (const side of [working, created]) assert.ok(side.includes('dependencies {'), side);
    await closeDialog('version-diff');
  });
});
