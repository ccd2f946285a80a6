// The Build tab in the real window: a mod built with the fake Gradle wrapper and a fake Java 21 selected
// through "Selecionar Java" (the save dialog answered through the desktop portal, first in the project's
// folder), a failing build that explains itself and opens the doctor, a build that made no jar told as failed,
// the Java panel from "Java ausente" to a selected runtime, the test
// client refused for NeoForge, and the update offer from the feed stand-in whose install cannot go ahead
// without a verified download. Screenshots of the Build tab and the Java panel go to the test output.

import test from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile } from 'node:fs/promises';
import path from 'node:path';

import { createServiceStandIn } from '../stand-ins/service/server.mjs';
import { startStandIn as startFeedStandIn } from '../stand-ins/updates/server.mjs';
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
  painted,
  productWindows,
  shown,
  signIn,
  textOf as text,
  toasts,
  toolsFolder,
} from './lib/page.mjs';
import { isRunning, resolved, startProgram, waitFor } from './lib/program.mjs';

const EMAIL = 'bia.costa@example.com';
const PASSWORD = 'segredo-build-1';
const LONG = { timeoutMs: 60_000 };

/** A Fabric mod that carries the fake wrapper; `mode` picks its scenario. */
function fakeMod(mode, loader = 'Fabric') {
  return {
    name: 'Meu Mod',
    modid: 'mymod',
    description: 'teste',
    files: [
      { path: 'build.gradle', content: "plugins { id 'fabric-loom' }\n" },
      { path: 'settings.gradle', content: "rootProject.name = 'mymod'\n" },
      { path: 'gradle.properties', content: 'minecraft_version=1.21.1\n' },
      { path: 'src/main/resources/fabric.mod.json', content: '{"id":"mymod"}' },
      {
        path: 'src/main/java/com/example/MyMod.java',
        content: 'package com.example;\npublic class MyMod {}\n',
      },
      { path: 'gradlew', content: FAKE_GRADLEW },
      { path: 'fake-gradle.mode', content: mode },
    ],
  };
}

/** A project folder holding `mod`, opened from the projects home through the folder dialog. */
async function openProjectWith(program, bus, folder, mod, loader = 'Fabric') {
  resolved(
    await program.bridge('workspace.create', {
      mode: 'exact',
      basePath: folder,
      projectName: 'Meu Mod',
      projectNameMode: 'linked',
      version: '1.21.1',
      loader,
      prompt: 'um mod de teste',
      mod,
    }),
    'workspace.create',
  );
  await openFolderOnBuildTab(program, bus, folder);
}

/** The project's manifest once it holds the build's status: the page saves it after the toast. */
async function buildStatusSaved(projectPath, status) {
  await waitFor(`the project saved with "${status}"`, async () => {
    const manifest = JSON.parse(await readFile(path.join(projectPath, '.velkor', 'project.json'), 'utf8'));
    return manifest.lastBuildStatus === status;
  });
}

/** A record of the page's state store, once `accept` takes it (writes are queued behind the page's work). */
async function closePanel(program) {
  await clickButton(program, 'Fechar', '[data-testid=runtime-panel]');
  await waitFor('the panel to close', async () => !(await program.session.findElement('[data-testid=runtime-panel]')));
}

async function stored(program, key, accept = (value) => value !== null) {
  return waitFor(`the stored ${key}`, async () => {
    const value = resolved(await program.bridge('storage.read', key), `storage.read ${key}`);
    return value !== null && accept(value) ? value : null;
  });
}

test('the Build tab builds, explains a failure, and shows the Java runtime and the update offer', async (t) => {
  const service = createServiceStandIn();
  await service.listen();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);
  const feed = await startFeedStandIn();
  t.after(() => feed.close());
  const feedUrl = (p) => `http://127.0.0.1:${feed.ports.http}${p}`;
  feed.setRoutes({
    '/feed': {
      json: {
        version: '0.7.0',
        notes: 'Novidades da 0.7.0',
        installerUrl: feedUrl('/setup.exe'),
      },
    },
    '/setup.exe': { body: 'MZ not a real installer' },
  });
  const bus = await startDesktopBus(t, process.env.TMPDIR ?? '/tmp');
  const program = await startProgram(t, {
    env: {
      GTK_USE_PORTAL: '1',
      VELKOR_DESKTOP_API_BASE_STABLE: service.url,
      VELKOR_DESKTOP_UPDATE_FEED_URL: feedUrl('/feed'),
      VELKOR_JVM_DIRS: '',
      PATH: await toolsFolder(t),
    },
  });
  await program.waitForBridge();
  // The update offer waits for the sign-in dialog to close: one dialog at a time.
  await waitFor('the update check', () => feed.requests().some((entry) => entry.url.startsWith('/feed')));
  await shown(program, '[data-testid=login-dialog]');
  await new Promise((done) => setTimeout(done, 500));
  await painted(program);
  assert.equal(await program.session.findElement('[data-testid=update-dialog]'), null, 'not beneath the sign-in');
  await signIn(program, EMAIL, PASSWORD);

  await t.test('the update offer from the feed; installing refuses without a verified download', async () => {
    await waitFor('the update dialog', () => program.session.findElement('[data-testid=update-dialog]'), LONG);
    assert.equal(await text(program, '[data-testid=update-latest]'), '0.7.0');
    assert.ok((await text(program, '[data-testid=update-dialog]')).includes('Novidades da 0.7.0'));
    await clickButton(program, 'Atualizar agora', '[data-testid=update-dialog]');
    const error = await waitFor('the update error', () => text(program, '[data-testid=update-error]'), LONG);
    assert.match(error, /^UPDATER_PUBLISHER_INVALID: /);
    assert.ok((await toasts(program)).includes('Falha ao instalar atualização desktop.'));
    assert.ok(isRunning(await program.programPid()), 'the program stays open');
    assert.deepEqual(await program.bridge('updater.installOnQuit', 'update'), {
      ok: false,
      kind: 'string',
      error: 'Nenhum update baixado para instalar.',
    });
    await clickButton(program, 'Agora não', '[data-testid=update-dialog]');
    await waitFor(
      'the update dialog to close',
      async () => !(await program.session.findElement('[data-testid=update-dialog]')),
    );
  });

  const projects = path.join(program.dirs.work, 'projetos');
  const javaHome = await fakeJava21(path.join(program.dirs.work, 'jdk-21'));

  await t.test('the Java panel shows "Java ausente", then the runtime selected through "Selecionar Java"', async () => {
    await openProjectWith(program, bus, path.join(projects, 'ok'), fakeMod('success'));
    assert.equal(
      await program.session.executeSync('return document.querySelector("[data-testid=build-jar-button]").disabled'),
      true,
      'no build without Java',
    );
    await clickButton(program, 'Abrir Runtime Java', '[data-testid=build-tab]');
    await waitFor('the Java status', async () =>
      (await text(program, '[data-testid=java-status-chip]')) === 'Java ausente' ? true : null,
    );
    await painted(program);
    await program.screenshot('java-panel-missing');
    await closePanel(program);

    await clickButton(program, 'Selecionar Java', '[data-testid=build-tab]');
    await answerPrompt(program, 'Informe a pasta do Java 21 (ou caminho completo do java.exe):', javaHome);
    await waitFor('the selected runtime', async () =>
      (await toasts(program)).includes('Java selecionado e validado.') ? true : null,
    );
    await clickButton(program, 'Abrir Runtime Java', '[data-testid=build-tab]');
    await waitFor('Java pronto', async () =>
      (await text(program, '[data-testid=java-status-chip]')) === 'Java pronto' ? true : null,
    );
    const detected = await text(program, '[data-testid=java-detected]');
    assert.ok(detected.includes(javaHome), detected);
    assert.ok(!detected.includes('not_applicable'), 'the signature shows in words');
    await painted(program);
    await program.screenshot('java-panel-ready');
    await closePanel(program);
  });

  await t.test('a build saves the .jar where the dialog said, in order, with its records', async () => {
    const output = path.join(program.dirs.work, 'saida', 'meu-mod.jar');
    await mkdir(path.dirname(output), { recursive: true });
    await bus.choose(output);
    await clickBuild(program);
    await waitFor(
      'the build to succeed',
      async () => ((await toasts(program)).some((m) => m.startsWith('Build concluído! .jar salvo em')) ? true : null),
      LONG,
    ).catch(async (error) => {
      throw new Error(`${error.message}; logs: ${await text(program, '[data-testid=build-logs]')}`);
    });
    assert.equal((await readFile(output)).toString('latin1'), 'PK\x03\x04mymod-1.0.0.jar');

    // The native run's progress in its order (events of one stage that add nothing new are merged).
    const logs = await text(program, '[data-testid=build-logs]');
    const rank = { queue: 0, compiling: 1, packaging: 2, completed: 3 };
    const phases = [...logs.matchAll(/(queue|compiling|packaging|completed): [^|\n]*\| job /g)].map((m) => rank[m[1]]);
    assert.deepEqual([...new Set(phases)].slice(-3), [1, 2, 3], logs);
    assert.deepEqual([...phases].sort(), phases, logs);
    assert.ok(logs.includes('packaging: Empacotando artefato .jar...'), logs);
    assert.ok(logs.includes('completed: Build local concluído.'), logs);
    // The strip keeps how the build ended.
    assert.equal(await text(program, '[data-testid=build-phase]'), 'Concluído');
    assert.match(await text(program, '[data-testid=build-progress]'), /100%/);
    await painted(program);
    await program.screenshot('build-tab-success');

    const history = JSON.parse(await stored(program, 'build-history-v1', (v) => v.includes('"success"')));
    assert.deepEqual(
      history.entries.map((e) => [e.status, e.modid]),
      [['success', 'mymod']],
    );
    assert.equal(await stored(program, 'desktop.jar.last_output_dir'), path.dirname(output));
    await buildStatusSaved(path.join(projects, 'ok'), 'success');

    // The next build's save dialog starts in the remembered folder.
    await bus.choose(null);
    await clickBuild(program);
    await waitFor('the cancelled build', async () =>
      (await toasts(program)).includes('Build cancelado. Selecione um destino para o .jar para continuar.')
        ? true
        : null,
    );
    const saves = (await bus.calls()).filter((call) => call.method === 'SaveFile');
    assert.equal(saves.length, 2);
    assert.equal(saves[0].options.current_name, 'mymod-1.21.1.jar');
    // The portal carries a folder as NUL-terminated bytes: the first dialog opens in the project's folder.
    const folderOf = (save) => Buffer.from(save.options.current_folder.slice(0, -1)).toString('utf8');
    assert.equal(folderOf(saves[0]), path.join(projects, 'ok'));
    assert.equal(folderOf(saves[1]), path.dirname(output));
  });

  await t.test('a failing build explains itself with next steps and opens the doctor on its main cause', async () => {
    await openProjectWith(program, bus, path.join(projects, 'falha'), fakeMod('fail'));
    await bus.choose(path.join(program.dirs.work, 'saida', 'falha.jar'));
    await clickBuild(program);
    const advice = await waitFor('the explanation', () => text(program, '[data-testid=action-advice]'), LONG);
    assert.ok(advice.includes('O que fazer agora:'), advice);
    assert.ok(advice.includes('Causa principal:'), advice);
    // The cause says what javac could not find.
    assert.ok(advice.includes('symbol: class Identifier'), advice);
    await waitFor('the doctor', () => program.session.findElement('[aria-labelledby=doctor-title]'));
    await painted(program);
    await program.screenshot('build-tab-failure-doctor');
    await click(program, '[aria-labelledby=doctor-title] button[aria-label=Fechar]');
    await waitFor(
      'the doctor to close',
      async () => !(await program.session.findElement('[aria-labelledby=doctor-title]')),
    );
    const history = JSON.parse(await stored(program, 'build-history-v1', (v) => v.includes('"failed"')));
    const failed = history.entries.find((e) => e.status === 'failed');
    assert.ok(failed.mainCause, JSON.stringify(failed));
    await buildStatusSaved(path.join(projects, 'falha'), 'failed');
  });

  await t.test('a build that made no jar says in Portuguese that it failed, and the strip that it failed', async () => {
    const folder = path.join(projects, 'sem-jar');
    await openProjectWith(program, bus, folder, fakeMod('nolibs'));
    await bus.choose(path.join(program.dirs.work, 'saida', 'sem-jar.jar'));
    // The toasts of the builds before may still be on screen: only those this build adds are its own.
    const earlier = new Set(await toasts(program));
    await clickBuild(program);
    // Saved last, once the advice, the toast and the strip say how it ended.
    await buildStatusSaved(folder, 'failed');
    const advice = await text(program, '[data-testid=action-advice]');
    assert.ok(
      advice.startsWith('O build falhou: o Gradle terminou, mas não gerou o .jar do mod em build/libs.'),
      advice,
    );
    const said = [advice, ...(await toasts(program)).filter((toast) => !earlier.has(toast))].join('\n');
    assert.ok(!/Build concluído|No such file|directory/i.test(said), said);
    assert.equal(await text(program, '[data-testid=build-phase]'), 'Falhou');
    if (await program.session.findElement('[aria-labelledby=doctor-title]')) {
      await click(program, '[aria-labelledby=doctor-title] button[aria-label=Fechar]');
      await waitFor(
        'the doctor to close',
        async () => !(await program.session.findElement('[aria-labelledby=doctor-title]')),
      );
    }
  });

  await t.test('the auto-fix rewrites only what it leaves consistent, says so, and can be undone', async () => {
    const items = 'src/main/java/com/example/ModItems.java';
    const player = 'src/main/java/com/example/PlayerHelper.java';
    const itemsText =
      'package com.example;\nimport net.minecraft.world.item.Item;\npublic class ModItems {\n  Item GEM = new Item(new Item.Properties());\n}\n';
    const playerText =
      'package com.example;\nimport net.minecraft.world.item.Item;\nimport net.minecraft.world.entity.player.Player;\npublic class PlayerHelper {}\n';
    const yarnMod = fakeMod('success');
    yarnMod.files = yarnMod.files.map((file) =>
      file.path === 'gradle.properties'
        ? { ...file, content: 'minecraft_version=1.21.1\nyarn_mappings=1.21.1+build.3\n' }
        : file,
    );
    yarnMod.files.push({ path: items, content: itemsText }, { path: player, content: playerText });
    const folder = path.join(projects, 'yarn');
    await openProjectWith(program, bus, folder, yarnMod);
    await bus.choose(path.join(program.dirs.work, 'saida', 'yarn.jar'));
    await clickBuild(program);
    const fixed = itemsText
      .replace('net.minecraft.world.item.Item', 'net.minecraft.item.Item')
      .replace('Item.Properties', 'Item.Settings');
    await waitFor(
      'the rewritten file on disk',
      async () => (await readFile(path.join(folder, items), 'utf8')) === fixed,
      LONG,
    );
    assert.equal(await readFile(path.join(folder, player), 'utf8'), playerText, 'the half-Mojang file stays');
    // The build then fails on that file's names, and the doctor opens on the cause.
    await waitFor('the doctor', () => program.session.findElement('[aria-labelledby=doctor-title]'), LONG);
    await click(program, '[aria-labelledby=doctor-title] button[aria-label=Fechar]');
    await waitFor(
      'the doctor to close',
      async () => !(await program.session.findElement('[aria-labelledby=doctor-title]')),
    );

    await click(program, '[data-testid=tab-project]');
    if ((await text(program, '[data-testid=console-toggle]')) === 'Expandir') {
      await click(program, '[data-testid=console-toggle]');
    }
    const consoleLines = await waitFor('the auto-fix lines', async () => {
      const shownText = (await text(program, '[data-testid=console-strip]')) ?? '';
      return shownText.includes('Auto-fix não aplicado') ? shownText : null;
    });
    assert.ok(consoleLines.includes(`🩺 Auto-fix aplicado em 1 arquivo(s) Java (yarn): ${items}.`), consoleLines);
    assert.ok(consoleLines.includes(`⚠️ Auto-fix não aplicado em ${player}`), consoleLines);
    assert.ok(consoleLines.includes("Para desfazer, restaure a versão anterior em 'Histórico'."), consoleLines);

    // The way back: the version before the rewrite, restored from the history once its question is answered,
    // reaches the folder again.
    const [mainWindow] = await productWindows();
    await click(program, '[data-testid=mod-history-toggle]');
    await click(program, '[data-testid=mod-history-entry]');
    await answerConfirm(mainWindow, true);
    await waitFor(
      'the undone rewrite on disk',
      async () => (await readFile(path.join(folder, items), 'utf8')) === itemsText,
      LONG,
    );
  });

  await t.test('the test client is refused for a NeoForge mod', async () => {
    await openProjectWith(program, bus, path.join(projects, 'neoforge'), fakeMod('success'), 'NeoForge');
    assert.equal(
      await program.session.executeSync(
        'return document.querySelector("[data-testid=run-test-client-button]").disabled',
      ),
      true,
    );
    const answer = resolved(
      await program.bridge('runTestClient', {
        mod: fakeMod('success'),
        version: '1.21.1',
        loader: 'NeoForge',
      }),
    );
    assert.equal(answer.success, false);
    assert.equal(answer.details, 'Run Test Client suporta apenas projetos Fabric nesta versão.');
  });
});
