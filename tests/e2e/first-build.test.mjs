// A mod the AI generated, up to its first build, in the real window: the Java download with no network to
// reach fails at once and says so in Portuguese, "O mod funcionou de primeira?" waits until the mod was built,
// and the problem report it opens keeps its ticks and comment.
import test from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import net from 'node:net';
import path from 'node:path';

import { startDesktopBus } from './lib/desktop-bus.mjs';
import {
  answerPrompt,
  click,
  clickBuild,
  clickButton,
  createProject,
  FAKE_GRADLEW,
  fakeJava21,
  generate,
  generationIdle,
  openRecentProject,
  shown,
  signIn,
  textOf as text,
  toasts,
  toolsFolder,
  typeInto,
} from './lib/page.mjs';
import { startProgram, waitFor } from './lib/program.mjs';
import { startServiceWithGateway } from '../stand-ins/service/server.mjs';
import { cannedAnswers } from '../stand-ins/service/gateway.mjs';

const EMAIL = 'caio.reis@example.com';
const PASSWORD = 'segredo-primeiro-1';
const FIRST_TRY = '[data-testid=first-try-feedback]';

/** A loopback port nothing listens on: a server the network does not reach. */
async function closedPort() {
  const server = net.createServer();
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

test('a generated mod up to its first build', async (t) => {
  const { service, gateway } = await startServiceWithGateway();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);
  const bus = await startDesktopBus(t, process.env.TMPDIR ?? '/tmp');
  const port = await closedPort();
  const program = await startProgram(t, {
    env: {
      GTK_USE_PORTAL: '1',
      VELKOR_DESKTOP_API_BASE_STABLE: `${service.url}/`,
      VELKOR_JVM_DIRS: '',
      VELKOR_JAVA_API_BASE_URL: `http://127.0.0.1:${port}`,
      PATH: await toolsFolder(t),
    },
  });
  await signIn(program, EMAIL, PASSWORD);
  // The project carries the stand-in Gradle wrapper; the AI's answer leaves it in place.
  const project = await createProject(program, {
    name: 'Ruby Mod',
    modid: 'ruby_mod',
    description: 'Ruby Mod',
    files: [
      { path: 'build.gradle', content: "plugins { id 'fabric-loom' }\n" },
      { path: 'settings.gradle', content: "rootProject.name = 'ruby_mod'\n" },
      {
        path: 'gradle.properties',
        content: 'minecraft_version=1.21.11\nmod_version=1.0.0\n',
      },
      {
        path: 'src/main/resources/fabric.mod.json',
        content: '{"id":"ruby_mod"}',
      },
      { path: 'gradlew', content: FAKE_GRADLEW },
      { path: 'fake-gradle.mode', content: 'success' },
    ],
  });
  await openRecentProject(program, project.projectPath);
  await shown(program, '.control-panel__mod');

  await t.test('the Java download with no server to reach fails at once, in Portuguese', async () => {
    await click(program, '[data-testid=tab-build]');
    const started = Date.now();
    await clickButton(program, 'Baixar Java 21', '[data-testid=build-tab]');
    const advice = await waitFor('the failure', () => text(program, '[data-testid=action-advice]'));
    assert.ok(Date.now() - started < 5_000, `it took ${Date.now() - started} ms`);
    const said = [advice, ...(await toasts(program))].join('\n');
    assert.ok(
      said.includes(`Sem conexão com o servidor 127.0.0.1: a rede não o alcança ou ele recusou a conexão.`),
      said,
    );
    assert.ok(!/Could not|Failed to connect|Connection refused|port \d/i.test(said), said);
  });

  await t.test('"O mod funcionou de primeira?" waits until the generated mod was built', async () => {
    await click(program, '[data-testid=tab-project]');
    gateway.enqueue('generateContent', cannedAnswers.fabricMod('Ruby Mod'));
    await generate(program, 'um mod que adiciona um rubi');
    await generationIdle(program);
    await shown(program, '.control-panel__file[data-path="src/main/java/com/velkor/rubymod/RubyMod.java"]');
    assert.equal(await program.session.findElement(FIRST_TRY), null, 'not asked before a build');

    const javaHome = await fakeJava21(path.join(program.dirs.work, 'jdk-21'));
    await click(program, '[data-testid=tab-build]');
    await clickButton(program, 'Selecionar Java', '[data-testid=build-tab]');
    await answerPrompt(program, 'Informe a pasta do Java 21 (ou caminho completo do java.exe):', javaHome);
    await waitFor('the selected runtime', async () => (await toasts(program)).includes('Java selecionado e validado.'));
    const output = path.join(program.dirs.work, 'saida', 'ruby-mod.jar');
    await mkdir(path.dirname(output), { recursive: true });
    await bus.choose(output);
    await clickBuild(program);
    await waitFor(
      'the build to succeed',
      async () => (await toasts(program)).some((m) => m.startsWith('Build concluído! .jar salvo em')),
      { timeoutMs: 60_000 },
    );
    await click(program, '[data-testid=tab-project]');
    await shown(program, FIRST_TRY);
    assert.match(await text(program, FIRST_TRY), /O mod funcionou de primeira\?/);
  });

  await t.test('the problem report keeps its ticks and comment', async () => {
    await click(program, '[data-testid=tab-project]');
    await clickButton(program, 'Não, precisei de ajuda', FIRST_TRY);
    await shown(program, '[data-testid=feedback-dialog]');
    await click(program, '[data-testid=feedback-file]');
    await typeInto(program, 'feedback-comment', 'faltou um import');
    await clickButton(program, 'Cancelar', '[data-testid=feedback-dialog]');
    await waitFor(
      'the report closed',
      async () => !(await program.session.findElement('[data-testid=feedback-dialog]')),
    );
    await clickButton(program, 'Não, precisei de ajuda', FIRST_TRY);
    await shown(program, '[data-testid=feedback-dialog]');
    const kept = await program.session.executeSync(
      `return [Array.from(document.querySelectorAll('[data-testid=feedback-file]'), (b) => b.checked),
               document.querySelector('[data-testid=feedback-comment]').value]`,
    );
    assert.equal(kept[0][0], true);
    assert.ok(kept[0].slice(1).every((checked) => checked === false));
    assert.equal(kept[1], 'faltou um import');
    await clickButton(program, 'Enviar Feedback', '[data-testid=feedback-dialog]');
    await waitFor('the report handed over', async () =>
      (await toasts(program)).includes('Feedback recebido, mas o Supabase não está configurado neste ambiente.'),
    );
    assert.equal(await program.session.findElement('[data-testid=feedback-dialog]'), null);
  });
});
