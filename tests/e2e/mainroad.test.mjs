// The road a new user walks, in one run of the real window: sign in, make a project from the projects home
// (its folder chosen through the desktop portal), describe a mod and have it generated through the AI
// gateway stand-in, pick the Java 21 runtime, and build the .jar from the Build tab into the place the save
// dialog names. Only the outside world is stood in for: the maker's service and gateway, the desktop portal,
// a Java 21 that answers like one, and a Gradle wrapper that the generated mod carries.

import test from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { mkdir, readFile } from 'node:fs/promises';
import path from 'node:path';

import { createServiceStandIn } from '../stand-ins/service/server.mjs';
import { cannedAnswers, createGatewayRoute } from '../stand-ins/service/gateway.mjs';
import { startDesktopBus } from './lib/desktop-bus.mjs';
import {
  FAKE_GRADLEW,
  answerConfirm,
  answerPrompt,
  click,
  clickBuild,
  clickButton,
  fakeJava21,
  painted,
  productWindows,
  shown,
  signIn,
  textOf,
  toasts,
  toolsFolder,
  typeInto,
} from './lib/page.mjs';
import { startProgram, waitFor } from './lib/program.mjs';

const EMAIL = 'rafa.lima@example.com';
const PASSWORD = 'segredo-road-1';
const LONG = { timeoutMs: 60_000 };
const MAIN_CLASS = 'src/main/java/com/velkor/rubymod/RubyMod.java';
test('a new user describes a mod, has it generated and builds its .jar', async (t) => {
  const gateway = createGatewayRoute();
  const service = createServiceStandIn({ routes: [gateway] });
  await service.listen();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);
  const bus = await startDesktopBus(t, process.env.TMPDIR ?? '/tmp');
  const program = await startProgram(t, {
    env: {
      GTK_USE_PORTAL: '1',
      VELKOR_DESKTOP_API_BASE_STABLE: `${service.url}/`,
      VELKOR_JVM_DIRS: '',
      PATH: await toolsFolder(t),
    },
  });
  await program.waitForBridge();
  const [mainWindow] = await productWindows();

  // Sign in.
  await signIn(program, EMAIL, PASSWORD);

  // A new project in a workspace folder, the mod named like the project.
  const workspace = path.join(program.dirs.work, 'meus-mods');
  await mkdir(workspace, { recursive: true });
  await bus.choose(workspace);
  await click(program, '[data-testid=home-create-workspace]');
  await answerPrompt(program, 'Nome do projeto:', 'Ruby Mod');
  await answerConfirm(mainWindow, true);
  await shown(program, '[data-testid=project-tab]');
  const projectPath = path.join(workspace, 'ruby-mod');
  await waitFor('the project on disk', () => existsSync(path.join(projectPath, '.velkor', 'project.json')));

  // Describe the mod; the gateway's answer carries the wrapper the build will run.
  const answer = JSON.parse(cannedAnswers.fabricMod('Ruby Mod').body.text);
  answer.files.push({ path: 'gradlew', content: FAKE_GRADLEW }, { path: 'fake-gradle.mode', content: 'success' });
  gateway.enqueue('generateContent', cannedAnswers.text(JSON.stringify(answer)));
  await typeInto(program, 'gen-prompt', 'um mod que adiciona um rubi brilhante');
  await click(program, '[data-testid=gen-submit]');
  await waitFor('the generated class on disk', () => existsSync(path.join(projectPath, MAIN_CLASS)), LONG);
  const [request] = gateway.requests.filter((entry) => entry.action === 'generateContent');
  assert.match(JSON.parse(request.rawBody).prompt ?? request.rawBody, /rubi brilhante/);
  assert.ok(existsSync(path.join(projectPath, 'src/main/resources/fabric.mod.json')), 'the scaffold is there');

  // The Build tab: no Java yet, so Java 21 is picked first.
  await click(program, '[data-testid=tab-build]');
  await shown(program, '[data-testid=build-tab]');
  const javaHome = await fakeJava21(path.join(program.dirs.work, 'jdk-21'));
  await clickButton(program, 'Selecionar Java', '[data-testid=build-tab]');
  await answerPrompt(program, 'Informe a pasta do Java 21 (ou caminho completo do java.exe):', javaHome);
  await waitFor('the selected runtime', async () => (await toasts(program)).includes('Java selecionado e validado.'));

  // Build: the save dialog names the place of the .jar.
  const output = path.join(program.dirs.work, 'jars', 'ruby-mod.jar');
  await mkdir(path.dirname(output), { recursive: true });
  await bus.choose(output);
  await clickBuild(program);
  await waitFor(
    'the build to succeed',
    async () => (await toasts(program)).some((m) => m.startsWith('Build concluído! .jar salvo em')),
    LONG,
  ).catch(async (error) => {
    throw new Error(`${error.message}; logs: ${await textOf(program, '[data-testid=build-logs]')}`);
  });
  assert.equal((await readFile(output)).toString('latin1'), 'PK\x03\x04mymod-1.0.0.jar');
  const [save] = (await bus.calls()).filter((call) => call.method === 'SaveFile');
  assert.match(save.options.current_name, /\.jar$/);
  // The project is saved with the build's status after the toast.
  const manifest = await waitFor('the project saved with the build', async () => {
    const record = JSON.parse(await readFile(path.join(projectPath, '.velkor', 'project.json'), 'utf8'));
    return record.lastBuildStatus === 'success' ? record : null;
  });
  assert.equal(manifest.mod.name, 'Ruby Mod');
  // The mod got a chat session at the service, and the generated mod went to the cloud history with it.
  assert.equal(service.requests('/api/desktop/chat/sessions', 'POST').length, 1);
  const paths = (files) => files.map((file) => file.path).sort();
  await waitFor('the generated mod in the cloud history', () =>
    service
      .requests('/api/desktop/projects', 'POST')
      .some(
        (request) =>
          JSON.stringify(paths(JSON.parse(request.body).files)) === JSON.stringify(paths(manifest.mod.files)),
      ),
  );
  await painted(program);
  await program.screenshot('main-road-built');
});
