// The project's dialogs in the real window: a failed build in "Histórico" with its cause copied and its log
// opened through the desktop's opener, a test-client run's lines in its panel, a migration from 1.20.1 to
// 1.21.11, and "Version Diff" restoring the project's first snapshot over the migrated working copy.

import test from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { chmod, mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';

import { createServiceStandIn } from '../stand-ins/service/server.mjs';
import { startDesktopBus } from './lib/desktop-bus.mjs';
import {
  answerPrompt,
  click,
  clickBuild,
  clickButton,
  closeMessageBox,
  FAKE_GRADLEW,
  fakeJava21,
  openFolderOnBuildTab,
  painted,
  productWindows,
  shown,
  signIn,
  textOf as text,
  toasts,
  toolsFolder,
  typeInto,
} from './lib/page.mjs';
import { resolved, startProgram, waitFor } from './lib/program.mjs';

const run = promisify(execFile);
const EMAIL = 'rui.prado@example.com';
const PASSWORD = 'segredo-dialogos-1';
const LONG = { timeoutMs: 60_000 };
const RECIPE = 'src/main/resources/data/mymod/recipes/ruby.json';
const RECIPE_AFTER = 'src/main/resources/data/mymod/recipe/ruby.json';

function fakeMod(mode) {
  return {
    name: 'Meu Mod',
    modid: 'mymod',
    description: 'teste',
    files: [
      { path: 'build.gradle', content: "plugins { id 'fabric-loom' }\n" },
      { path: 'settings.gradle', content: "rootProject.name = 'mymod'\n" },
      {
        path: 'gradle.properties',
        content: 'minecraft_version=1.20.1\nloader_version=0.14.21\n',
      },
      { path: 'src/main/resources/fabric.mod.json', content: '{"id":"mymod"}' },
      {
        path: 'src/main/java/com/example/MyMod.java',
        content: 'package com.example;\npublic class MyMod {}\n',
      },
      {
        path: RECIPE,
        content: '{ "type": "minecraft:smelting", "result": { "id": "minecraft:stone" } }',
      },
      { path: 'gradlew', content: FAKE_GRADLEW },
      { path: 'fake-gradle.mode', content: mode },
    ],
  };
}

/**
 * A desktop opener for text files: a handler in the program's own data folder, the default for the types a
 * log file has, which writes what it was asked to open into `record`.
 */
async function logOpener(program, record) {
  const data = program.env.XDG_DATA_HOME;
  const config = program.env.XDG_CONFIG_HOME;
  const script = path.join(program.dirs.work, 'open-log.sh');
  await writeFile(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`);
  await chmod(script, 0o755);
  await mkdir(path.join(data, 'applications'), { recursive: true });
  await mkdir(config, { recursive: true });
  const types = ['text/x-log', 'text/plain', 'application/octet-stream'];
  await writeFile(
    path.join(data, 'applications', 'e2e-log-opener.desktop'),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Log opener',
      `Exec=${script} %u`,
      `MimeType=${types.join(';')};`,
      '',
    ].join('\n'),
  );
  await writeFile(
    path.join(config, 'mimeapps.list'),
    ['[Default Applications]', ...types.map((type) => `${type}=e2e-log-opener.desktop`), ''].join('\n'),
  );
}

/** Picks the option whose label passes `match` in a chooser, as a user's pick does (React sees a change). */
async function choose(program, testId, match) {
  const chosen = await program.session.executeSync(
    `const select = document.querySelector('[data-testid="' + arguments[0] + '"]');
     const option = Array.from(select.options).find((o) => o.textContent.includes(arguments[1]));
     if (!option) return null;
     Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, option.value);
     select.dispatchEvent(new Event('change', { bubbles: true }));
     return option.textContent;`,
    [testId, match],
  );
  assert.ok(chosen, `no option with "${match}" in ${testId}`);
}

/** Creates a project folder holding `mod` and opens it from the projects home, on its Build tab. */
async function openProject(program, bus, folder, mod) {
  resolved(
    await program.bridge('workspace.create', {
      mode: 'exact',
      basePath: folder,
      projectName: 'Meu Mod',
      projectNameMode: 'linked',
      version: '1.20.1',
      loader: 'Fabric',
      prompt: 'um mod de teste',
      mod,
    }),
    'workspace.create',
  );
  await openFolderOnBuildTab(program, bus, folder);
}

/** The text on the program's display's clipboard, read as another X client reads it. */
async function clipboardText(program) {
  const script = [
    'import gi',
    "gi.require_version('Gtk', '3.0')",
    'from gi.repository import Gtk, Gdk',
    "print(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text() or '', end='')",
  ].join('\n');
  const { stdout } = await run('/usr/bin/python3', ['-c', script], {
    env: {
      DISPLAY: program.env.DISPLAY,
      XAUTHORITY: program.env.XAUTHORITY ?? '',
    },
    timeout: 10_000,
  });
  return stdout;
}

const gone = (program, selector) =>
  waitFor(`${selector} to close`, async () => !(await program.session.findElement(selector)));

/** The project's files on disk hold `accept`, once the autosave has written them. */
async function savedFiles(projectPath, what, accept) {
  return waitFor(
    what,
    async () => {
      const has = (p) => existsSync(path.join(projectPath, p));
      const properties = await readFile(path.join(projectPath, 'gradle.properties'), 'utf8').catch(() => '');
      return accept({ has, properties }) ? true : null;
    },
    { timeoutMs: 20_000 },
  );
}

test('the project dialogs: build history, test client, migration, version diff and saved versions', async (t) => {
  const service = createServiceStandIn();
  await service.listen();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);
  const bus = await startDesktopBus(t, process.env.TMPDIR ?? '/tmp');
  const program = await startProgram(t, {
    env: {
      GTK_USE_PORTAL: '1',
      VELKOR_DESKTOP_API_BASE_STABLE: service.url,
      VELKOR_JVM_DIRS: '',
      PATH: await toolsFolder(t),
    },
  });
  await program.waitForBridge();
  const javaHome = await fakeJava21(path.join(program.dirs.work, 'jdk-21'));
  const opened = path.join(program.dirs.work, 'opened.txt');
  await logOpener(program, opened);
  await signIn(program, EMAIL, PASSWORD);

  const projectPath = path.join(program.dirs.work, 'projetos', 'falha');
  const clientProject = path.join(program.dirs.work, 'projetos', 'cliente');
  await openProject(program, bus, projectPath, fakeMod('fail'));
  await clickButton(program, 'Selecionar Java', '[data-testid=build-tab]');
  await answerPrompt(program, 'Informe a pasta do Java 21 (ou caminho completo do java.exe):', javaHome);
  await waitFor('the selected runtime', async () =>
    (await toasts(program)).includes('Java selecionado e validado.') ? true : null,
  );

  await t.test('a failed build shows in "Histórico" with its cause, copied and its log opened', async () => {
    await bus.choose(path.join(program.dirs.work, 'saida', 'falha.jar'));
    await clickBuild(program);
    await waitFor('the doctor', () => program.session.findElement('[aria-labelledby=doctor-title]'), LONG);
    // Right after the failure the doctor names the cause none of its rules knows, never a project that looks ready.
    const doctor = await text(program, '[aria-labelledby=doctor-title]');
    assert.ok(!doctor.includes('parece pronto para build'), doctor);
    const unmatched = await text(program, '[data-testid=doctor-unmatched-cause]');
    await click(program, '[aria-labelledby=doctor-title] button[aria-label=Fechar]');
    await gone(program, '[aria-labelledby=doctor-title]');

    await clickButton(program, 'Histórico', '[data-testid=build-tab]');
    const entry = await waitFor('the failed entry', async () => {
      const row = await text(program, '[data-testid=build-history-entry]');
      return row?.includes('failed') && row.includes('Causa principal:') ? row : null;
    });
    const history = JSON.parse(resolved(await program.bridge('storage.read', 'build-history-v1'), 'the history'));
    const failed = history.entries.find((e) => e.status === 'failed');
    assert.ok(failed?.mainCause && failed.logPath, JSON.stringify(failed));
    assert.equal(await text(program, '[data-testid=build-history-cause]'), `Causa principal: ${failed.mainCause}`);
    assert.ok(entry.includes(`Log: ${failed.logPath}`), entry);
    assert.ok(existsSync(failed.logPath), failed.logPath);
    const logPath = failed.logPath;
    await painted(program);
    await program.screenshot('build-history');

    // A real click: the clipboard takes text only from what the user does.
    await click(program, '[data-testid=build-history-entry] [data-action=copy-cause]');
    await waitFor('the copy toast', async () => {
      const shown = await toasts(program);
      if (shown.includes('Não foi possível copiar a causa principal.'))
        throw new Error('the clipboard refused the cause');
      return shown.includes('Causa principal copiada.') ? true : null;
    });
    assert.equal(await clipboardText(program), failed.mainCause);
    assert.ok(unmatched.includes(failed.mainCause), unmatched);

    await click(program, '[data-testid=build-history-entry] [data-action=open-log]');
    const target = await waitFor('the log to be opened', () => readFile(opened, 'utf8').catch(() => null));
    assert.equal(decodeURIComponent(target.trim().replace(/^file:\/\//, '')), logPath);
    // The path was copied within the click too, before the open was awaited.
    assert.equal(await clipboardText(program), logPath);
    await click(program, '[data-testid=build-history] button[aria-label=Fechar]');
    await gone(program, '[data-testid=build-history]');
  });

  await t.test('a test-client run shows its lines in its panel', async () => {
    // A project whose stand-in wrapper plays a client that loads the mod.
    await openProject(program, bus, clientProject, fakeMod('client-loaded'));
    await click(program, '[data-testid=run-test-client-button]');
    const lines = await waitFor(
      'the run to end',
      async () => {
        const log = await text(program, '[data-testid=test-client-log]');
        const running = await program.session.executeSync(
          'return Array.from(document.querySelectorAll("[data-testid=test-client] button")).some((b) => b.textContent === "Executando...")',
        );
        return log && !running ? log : null;
      },
      LONG,
    );
    await waitFor('the success toast', async () =>
      (await toasts(program)).includes('Run Test Client concluído com sucesso.') ? true : null,
    );
    const shown = lines.split('\n');
    assert.equal(shown[0], '[queue] Iniciando Run Test Client...');
    assert.ok(shown.length > 1 && shown.slice(1).every((line) => /^\[[a-z_]+\] /.test(line)), lines);
    assert.match(await text(program, '[data-testid=test-client]'), /Log: \//);
    await painted(program);
    await program.screenshot('test-client');
    await click(program, '[data-testid=test-client] button[aria-label=Fechar]');
    await gone(program, '[data-testid=test-client]');
  });

  await t.test(
    'a migration from 1.20.1 to 1.21.11 renames the recipe folder and updates gradle.properties',
    async () => {
      await clickButton(program, 'Migração', '[data-testid=build-tab]');
      await waitFor('the plan', async () =>
        (await text(program, '[data-testid=migration]'))?.includes('Migrar pasta de receitas') ? true : null,
      );
      assert.equal(
        await program.session.executeSync('return document.querySelector("[data-testid=migration-target]").value'),
        '1.21.11',
      );
      await painted(program);
      await program.screenshot('migration');
      await clickButton(program, 'Aplicar ações', '[data-testid=migration]');
      await gone(program, '[data-testid=migration]');
      assert.ok((await toasts(program)).includes('Migração para 1.21.11 aplicada.'));
      await savedFiles(
        clientProject,
        'the migrated project on disk',
        ({ has, properties }) =>
          has(RECIPE_AFTER) &&
          !has(RECIPE) &&
          properties.includes('minecraft_version=1.21.11') &&
          properties.includes('loom_version=1.14'),
      );
    },
  );

  const openVersions = async () => {
    await click(program, '[data-testid=tab-integrations]');
    await clickButton(program, 'Versões', '[data-testid=integrations-tab]');
    await shown(program, '[data-testid=versions]');
  };
  const listedVersions = () =>
    waitFor('the listed versions', async () => {
      const entries = await program.session.executeSync(
        'return Array.from(document.querySelectorAll("[data-testid=versions-entry]"), (e) => e.textContent)',
      );
      return entries.length > 0 ? entries : null;
    });

  await t.test('"Versões" stores a version of the migrated project on the service and lists it', async () => {
    await openVersions();
    await waitFor('the empty list', async () =>
      (await text(program, '[data-testid=versions]'))?.includes('Nenhuma versão salva ainda') ? true : null,
    );
    await typeInto(program, 'versions-changelog', 'Migrado para 1.21.11');
    const [mainWindow] = await productWindows();
    await clickButton(program, 'Salvar Versão', '[data-testid=versions]');
    // The success text comes in the native message box; the service holds the version before it shows.
    await closeMessageBox(mainWindow);
    assert.deepEqual(
      service.state.versions.map((version) => [version.modid, version.version_number, version.changelog]),
      [['mymod', '1.0.0', 'Migrado para 1.21.11']],
    );
    assert.match((await listedVersions())[0], /^v1\.0\.0 \(dev\).*Migrado para 1\.21\.11/);
    await click(program, '[data-testid=versions] button[aria-label=Fechar]');
    await gone(program, '[data-testid=versions]');
    await click(program, '[data-testid=tab-build]');
  });

  await t.test('"Version Diff" compares the working copy with the first snapshot and restores it', async () => {
    await clickButton(program, 'Version Diff', '[data-testid=build-tab]');
    await waitFor('the sources', async () =>
      (await text(program, '[data-testid=version-diff-right]'))?.includes('(create)') ? true : null,
    );
    await choose(program, 'version-diff-right', '(create)');
    const summary = await waitFor('the comparison', () => text(program, '[data-testid=version-diff-summary]'));
    const paths = await program.session.executeSync(
      'return Array.from(document.querySelectorAll("[data-testid=version-diff-entry]"), (e) => e.dataset.path)',
    );
    assert.ok(paths.includes(RECIPE) && paths.includes(RECIPE_AFTER) && paths.includes('gradle.properties'), summary);
    await painted(program);
    await program.screenshot('version-diff');
    await clickButton(program, 'Restaurar selecionados', '[data-testid=version-diff]');
    await gone(program, '[data-testid=version-diff]');
    assert.ok((await toasts(program)).includes('Version Diff aplicado no working copy.'));
    await savedFiles(
      clientProject,
      'the restored project on disk',
      ({ has, properties }) => has(RECIPE) && !has(RECIPE_AFTER) && properties.includes('minecraft_version=1.20.1'),
    );
  });
  await t.test('reopened, "Versões" lists the stored version and loads it as the project', async () => {
    // The working copy is back at the first snapshot (recipes/, 1.20.1); the stored version is the migrated one.
    await openVersions();
    const entries = await listedVersions();
    assert.equal(entries.length, 1, entries.join(' | '));
    await painted(program);
    await program.screenshot('versions');
    await clickButton(program, 'Carregar', '[data-testid=versions]');
    await gone(program, '[data-testid=versions]');
    assert.ok((await toasts(program)).includes('Versão 1.0.0 carregada!'));
    await savedFiles(
      clientProject,
      'the loaded version on disk',
      ({ has, properties }) => has(RECIPE_AFTER) && !has(RECIPE) && properties.includes('minecraft_version=1.21.11'),
    );
  });
});
