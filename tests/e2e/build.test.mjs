import test from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { chmod, mkdir, mkdtemp, readdir, readFile, rm, symlink, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';

import { FAKE_GRADLEW } from './lib/page.mjs';
import { resolved, startProgram } from './lib/program.mjs';

// A small Fabric mod; `extra` files are added after the usual ones.
function fabricMod(extra = [], loader = 'Fabric') {
  return {
    mod: {
      name: 'Meu Mod',
      modid: 'mymod',
      description: 'teste',
      files: [
        { path: 'build.gradle', content: "plugins { id 'fabric-loom' }\n" },
        { path: 'gradle.properties', content: 'minecraft_version=1.21.1\n' },
        {
          path: 'src/main/resources/fabric.mod.json',
          content: '{"id":"mymod"}',
        },
        {
          path: 'src/main/java/com/example/MyMod.java',
          content: 'package com.example;\npublic class MyMod {}\n',
        },
        ...extra,
      ],
    },
    version: '1.21.1',
    loader,
  };
}

// Runs a bridge member in the page while collecting both progress channels; answers the result and the events.
async function withEvents(program, member, payload) {
  return resolved(
    await program.call(
      async (name, body) => {
        const events = [];
        const desktop = window.velkorDesktop;
        const stops = [
          desktop.onBuildProgress((event) => events.push({ channel: 'build', ...event })),
          desktop.onTestClientProgress((event) => events.push({ channel: 'client', ...event })),
        ];
        // The listeners are registered through the same channel as the call; let them settle first.
        await new Promise((done) => setTimeout(done, 200));
        const result = await desktop[name](body);
        await new Promise((done) => setTimeout(done, 200));
        for (const stop of stops) stop();
        return { result, events };
      },
      member,
      payload,
    ),
    member,
  );
}

// A Java home whose `java` answers like a Java 21 x64 runtime.
async function fakeJava21(folder) {
  const bin = path.join(folder, 'bin');
  await mkdir(bin, { recursive: true });
  const java = path.join(bin, 'java');
  await writeFile(
    java,
    "#!/bin/sh\nprintf '%s\\n' 'Property settings:' '    java.version = 21.0.5' '    os.arch = amd64' '' " +
      '\'openjdk version "21.0.5" 2024-10-15\' >&2\n',
  );
  await chmod(java, 0o755);
  return folder;
}

// A PATH of its own, without any `java`: a folder holding links to the few tools the fake wrapper uses, so
// that no runtime of this machine is found.
async function pathWithoutJava(folder) {
  await mkdir(folder, { recursive: true });
  const searched = (process.env.PATH ?? '').split(':').filter(Boolean);
  for (const tool of ['sh', 'cat', 'mkdir', 'printf', 'head', 'tr', 'sleep', 'cp', 'pwd']) {
    const found = searched.map((dir) => path.join(dir, tool)).find((candidate) => existsSync(candidate));
    if (found) await symlink(found, path.join(folder, tool));
  }
  return folder;
}

const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

// The PATH folder of a test, removed when it ends.
async function toolsFolder(t) {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'velkor-e2e-tools-'));
  t.after(() => rm(dir, { recursive: true, force: true }));
  return pathWithoutJava(dir);
}

test('buildJar builds the .jar with the fake wrapper and a selected Java 21', async (t) => {
  const program = await startProgram(t, {
    env: { VELKOR_JVM_DIRS: '', PATH: await toolsFolder(t) },
  });
  await program.waitForBridge();
  const javaHome = await fakeJava21(path.join(program.dirs.work, 'jdk-21'));
  const status = resolved(await program.bridge('java.select', javaHome), 'java.select');
  assert.equal(status.status, 'ready');
  assert.equal(status.inUse.javaHome, javaHome);

  const output = path.join(program.dirs.work, 'saida', 'meu-mod');
  const payload = fabricMod([
    { path: 'gradlew', content: FAKE_GRADLEW },
    { path: 'fake-gradle.mode', content: 'success' },
  ]);
  const { result, events } = await withEvents(program, 'buildJar', {
    ...payload,
    outputPath: output,
  });
  assert.equal(result.success, true, JSON.stringify(result.error));
  assert.equal(result.fileName, 'mymod-1.0.0.jar');
  assert.equal(result.outputPath, `${output}.jar`);
  assert.deepEqual(result.javaInUse, status.inUse);
  assert.equal(result.error, null);
  const saved = await readFile(`${output}.jar`);
  assert.deepEqual(Buffer.from(result.jarBase64, 'base64'), saved);
  assert.equal(saved.toString('latin1'), 'PK\x03\x04mymod-1.0.0.jar');

  // The five progress events reached the page in order, all with the run's job id.
  assert.deepEqual(
    events.map((e) => [e.phase, e.message, e.progressPercent, e.etaSeconds, e.queuePending]),
    [
      ['queue', 'Fila: aguardando slot de compilação local...', 6, 620, 1],
      ['compiling', 'Preparando arquivos do mod Meu Mod...', 14, 560, 0],
      ['compiling', 'Compilando localmente (1.21.1)...', 24, 480, 0],
      ['packaging', 'Empacotando artefato .jar...', 92, 25, 0],
      ['completed', 'Build local concluído.', 100, 0, 0],
    ],
  );
  assert.match(events[0].jobId, uuid);
  for (const event of events) assert.equal(event.jobId, events[0].jobId);
  assert.equal(events[0].javaInUse, null);
  for (const event of events.slice(1)) assert.deepEqual(event.javaInUse, status.inUse);
  // The workspace went with the success.
  assert.deepEqual(await readdir(path.join(program.appDataDir, 'build-cache', 'build-work')), []);
});

// One program for the refusals: none of them reaches Gradle.
test('the runs refuse what they cannot build, each with its record and events', async (t) => {
  // No runtime is selected or managed in this data folder, and neither the search path nor the JVM folders
  // hold one.
  const program = await startProgram(t, {
    env: { VELKOR_JVM_DIRS: '', PATH: await toolsFolder(t) },
  });
  await program.waitForBridge();

  await t.test('buildJar refuses a mod with an unresolved placeholder before anything is written', async () => {
    const { result, events } = await withEvents(
      program,
      'buildJar',
      fabricMod([
        {
          path: 'src/main/resources/assets/mymod/lang/en_us.json',
          content: '{"a":"{{name}}"}',
        },
      ]),
    );
    assert.deepEqual(Object.keys(result), ['success', 'fileName', 'jarBase64', 'outputPath', 'javaInUse', 'error']);
    assert.equal(result.success, false);
    assert.deepEqual(result.error, {
      code: 'JAR_BUILD_PREVALIDATION_FAILED',
      message: 'Pré-validação do projeto falhou antes da compilação.',
      details: 'Placeholder não resolvido detectado em src/main/resources/assets/mymod/lang/en_us.json.',
      mainCause: null,
      logPath: null,
    });
    assert.equal(events.length, 1, JSON.stringify(events));
    assert.equal(events[0].phase, 'queue');
    assert.equal(events[0].queuePending, 1);
    assert.match(events[0].jobId, uuid);
    assert.equal(existsSync(path.join(program.appDataDir, 'build-cache', 'build-work')), false);
  });

  await t.test('buildJar without a usable Java runtime answers the Java failure', async () => {
    const { result, events } = await withEvents(program, 'buildJar', fabricMod());
    assert.equal(result.success, false);
    assert.equal(result.javaInUse, null);
    assert.equal(result.error.code, 'JAR_BUILD_JAVA_MISSING');
    assert.equal(result.error.message, 'Java ausente ou inválido para build local.');
    assert.equal(
      result.error.details,
      'Java ausente ou inválido para build. Abra a aba Java e instale/selecione Java 21 x64.',
    );
    assert.deepEqual(
      events.map((e) => e.phase),
      ['queue'],
    );
  });

  await t.test('runTestClient of a NeoForge mod is refused with its text on both channels', async () => {
    const { result, events } = await withEvents(program, 'runTestClient', fabricMod([], 'NeoForge'));
    const text = 'Run Test Client suporta apenas projetos Fabric nesta versão.';
    assert.deepEqual(result, {
      success: false,
      jobId: result.jobId,
      message: 'Falha ao executar Run Test Client.',
      logPath: null,
      details: text,
    });
    assert.match(result.jobId, uuid);
    assert.deepEqual(
      events.map((e) => [e.channel, e.stage ?? e.phase, e.message]),
      [
        ['client', 'queue', 'Fila: aguardando slot para runClient local...'],
        ['build', 'queue', 'Fila: runClient aguardando slot local...'],
        ['client', 'failed', text],
      ],
    );
    for (const event of events) assert.equal(event.jobId, result.jobId);
  });
});
