// The road a new user walks, in one run of the real window: sign in, make a project from the projects home
// (its folder chosen through the desktop portal), describe a mod and have it generated through the AI
// gateway stand-in, pick the Java 21 runtime, and build the .jar from the Build tab into the place the save
// dialog names. Only the outside world is stood in for: the maker's service and gateway, the desktop portal,
// a Java 21 that answers like one, and a Gradle wrapper that the generated mod carries.

import test from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { chmod, mkdir, mkdtemp, readFile, rm, symlink, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { createServiceStandIn } from '../stand-ins/service/server.mjs';
import { cannedAnswers, createGatewayRoute } from '../stand-ins/service/gateway.mjs';
import { startDesktopBus } from './lib/desktop-bus.mjs';
import { startProgram, waitFor } from './lib/program.mjs';

const run = promisify(execFile);
const xdotool = async (...args) => (await run('xdotool', args, { timeout: 5_000 })).stdout.trim();

const EMAIL = 'rafa.lima@example.com';
const PASSWORD = 'segredo-road-1';
const LONG = { timeoutMs: 60_000 };
const MAIN_CLASS = 'src/main/java/com/velkor/rubymod/RubyMod.java';
const FAKE_GRADLEW = readFileSync(
  path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'native', 'build', 'fixtures', 'fake-gradlew'),
  'utf8',
);

// React keeps its own copy of a field's value: the native setter and an input event are what typing does.
async function typeInto(program, testId, value) {
  await program.session.executeSync(
    `const field = document.querySelector('[data-testid="' + arguments[0] + '"]');
     const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(proto, 'value').set.call(field, arguments[1]);
     field.dispatchEvent(new Event('input', { bubbles: true }));`,
    [testId, value],
  );
}

const shown = (program, selector, options) => waitFor(selector, () => program.session.findElement(selector), options);

async function click(program, selector) {
  await program.session.click(await shown(program, selector));
}

/** Clicks the enabled button whose text is `label` inside `scope`, after the script's answer. */
async function clickButton(program, label, scope) {
  const done = await waitFor(`the button "${label}"`, () =>
    program.session.executeSync(
      `const button = Array.from(document.querySelectorAll(arguments[0] + ' button'))
         .find((b) => b.textContent.trim() === arguments[1] && !b.disabled);
       if (!button) return false;
       setTimeout(() => button.click(), 200);
       return true;`,
      [scope, label],
    ),
  );
  assert.equal(done, true);
}

const textOf = (program, selector) =>
  program.session.executeSync('return document.querySelector(arguments[0])?.textContent ?? null', [selector]);

const toasts = (program) =>
  program.session.executeSync(
    'return Array.from(document.querySelectorAll("[data-testid=toast]"), (e) => e.textContent)',
  );

async function painted(program) {
  await program.call(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true)))));
}

async function answerPrompt(program, expectedText, answer) {
  const asked = await waitFor(`the prompt "${expectedText}"`, async () => {
    try {
      return await program.session.alertText();
    } catch {
      return null;
    }
  });
  assert.equal(asked, expectedText);
  await program.session.sendAlertText(answer);
  await program.session.acceptAlert();
}

async function productWindows() {
  const ids = await xdotool('search', '--onlyvisible', '--name', '^Velkor Desktop$').catch(() => '');
  return ids ? ids.split('\n') : [];
}

/** Answers the native yes/no box with its Yes or No button's mnemonic. */
async function answerConfirm(mainWindow, yes) {
  const box = await waitFor('the native yes/no box', async () => {
    const others = (await productWindows()).filter((id) => id !== mainWindow);
    return others[0] ?? null;
  });
  await xdotool('windowfocus', '--sync', box);
  await xdotool('key', '--clearmodifiers', yes ? 'alt+y' : 'alt+n');
  await waitFor('the yes/no box to close', async () => !(await productWindows()).includes(box));
}

// A Java home whose `java` answers like a Java 21 x64 runtime.
async function fakeJava21(folder) {
  const bin = path.join(folder, 'bin');
  await mkdir(bin, { recursive: true });
  await writeFile(
    path.join(bin, 'java'),
    "#!/bin/sh\nprintf '%s\\n' 'Property settings:' '    java.version = 21.0.5' '    os.arch = amd64' '' " +
      '\'openjdk version "21.0.5" 2024-10-15\' >&2\n',
  );
  await chmod(path.join(bin, 'java'), 0o755);
  return folder;
}

// A PATH of its own without any `java`: links to the few tools the stand-in wrapper uses.
async function toolsFolder(t) {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'velkor-e2e-tools-'));
  t.after(() => rm(dir, { recursive: true, force: true }));
  const searched = (process.env.PATH ?? '').split(':').filter(Boolean);
  for (const tool of ['sh', 'cat', 'mkdir', 'printf', 'head', 'tr', 'sleep', 'cp', 'pwd']) {
    const found = searched.map((d) => path.join(d, tool)).find((candidate) => existsSync(candidate));
    if (found) await symlink(found, path.join(dir, tool));
  }
  return dir;
}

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
  await shown(program, '[data-testid=login-dialog]');
  await typeInto(program, 'login-email', EMAIL);
  await typeInto(program, 'login-password', PASSWORD);
  await click(program, '[data-testid=login-submit]');
  await shown(program, '[data-testid=projects-home]');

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
  await waitFor('the enabled build button', async () => {
    const state = await program.session.executeSync(
      `const button = document.querySelector('[data-testid=build-jar-button]');
       const failing = Array.from(document.querySelectorAll('[data-testid=build-checklist] [data-ok=false]'));
       return { disabled: !button || button.disabled, failing: failing.map((e) => e.textContent) };`,
    );
    if (state.disabled) throw new Error(`failing checks: ${state.failing.join('; ')}`);
    return true;
  });
  await click(program, '[data-testid=build-jar-button]');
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
  await painted(program);
  await program.screenshot('main-road-built');
});
