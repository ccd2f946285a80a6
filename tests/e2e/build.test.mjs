import test from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';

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
        { path: 'src/main/resources/fabric.mod.json', content: '{"id":"mymod"}' },
        { path: 'src/main/java/com/example/MyMod.java', content: 'package com.example;\npublic class MyMod {}\n' },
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

const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

test('buildJar refuses a mod with an unresolved placeholder before anything is written', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
  const { result, events } = await withEvents(
    program,
    'buildJar',
    fabricMod([{ path: 'src/main/resources/assets/mymod/lang/en_us.json', content: '{"a":"{{name}}"}' }]),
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

test('buildJar without a usable Java runtime answers the Java failure', async (t) => {
  // No runtime is selected or managed in this data folder, and the search path holds no Java 21.
  const program = await startProgram(t);
  await program.waitForBridge();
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

test('runTestClient of a NeoForge mod is refused with its text on both channels', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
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
