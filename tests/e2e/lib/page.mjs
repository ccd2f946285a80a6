// What a user does in the page and in the program's own boxes, as the end-to-end tests do it: typing, clicking,
// reading texts and toasts, answering the page's prompt and the native yes/no box; and the stand-ins of a
// Java 21 runtime and of a PATH without Java that the build tests run with.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { chmod, mkdir, mkdtemp, rm, symlink, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { resolved, waitFor } from './program.mjs';

const run = promisify(execFile);
const xdotool = async (...args) => (await run('xdotool', args, { timeout: 5_000 })).stdout.trim();

/** The stand-in for the Gradle wrapper that the native build tests use too: a mod carries it as its gradlew. */
export const FAKE_GRADLEW = readFileSync(
  path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'native', 'build', 'fixtures', 'fake-gradlew'),
  'utf8',
);

/** Types into the field with that test id: React keeps its own copy of a value, so the native setter and an
 * input event are what typing does. */
export async function typeInto(program, testId, value) {
  await program.session.executeSync(
    `const field = document.querySelector('[data-testid="' + arguments[0] + '"]');
     const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(proto, 'value').set.call(field, arguments[1]);
     field.dispatchEvent(new Event('input', { bubbles: true }));`,
    [testId, value],
  );
}

/** The element once it is there. */
export const shown = (program, selector, options) =>
  waitFor(selector, () => program.session.findElement(selector), options);

export async function click(program, selector) {
  await program.session.click(await shown(program, selector));
}

/** Clicks the enabled button whose text is `label` inside `scope`, after the script's answer: a button that
 * opens the page's prompt would otherwise hold the answer back. */
export async function clickButton(program, label, scope = 'body') {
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

/** Builds from the Build tab once its button is enabled (every check of the checklist passes). */
export async function clickBuild(program) {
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
}

export const textOf = (program, selector) =>
  program.session.executeSync('return document.querySelector(arguments[0])?.textContent ?? null', [selector]);

export const toasts = (program) =>
  program.session.executeSync(
    'return Array.from(document.querySelectorAll("[data-testid=toast]"), (e) => e.textContent)',
  );

/** Signs in through the login dialog, which a locked start shows, and waits for the projects home. */
export async function signIn(program, email, password) {
  await shown(program, '[data-testid=login-dialog]');
  await typeInto(program, 'login-email', email);
  await typeInto(program, 'login-password', password);
  await click(program, '[data-testid=login-submit]');
  await shown(program, '[data-testid=projects-home]');
}

/** Opens a project from the projects home's recent list, by its folder, once the refreshed list shows it. */
export async function openRecentProject(program, projectPath) {
  await click(program, '[data-testid=home-refresh]');
  await waitFor('the recent entry', () =>
    program.session.executeSync(
      `const entry = Array.from(document.querySelectorAll('[data-testid=home-recent-entry]'))
         .find((e) => e.textContent.includes(arguments[0]));
       if (!entry) return false;
       entry.click();
       return true;`,
      [projectPath],
    ),
  );
}

/** Resolves after two frames, so that a screenshot shows what the page has painted. */
export async function painted(program) {
  await program.call(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true)))));
}

/** Answers the page's prompt (window.prompt) as the user would: types the answer and confirms. */
export async function answerPrompt(program, expectedText, answer) {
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

/** The program's windows titled like the product: the main window and, while one is open, a message box. */
export async function productWindows() {
  const ids = await xdotool('search', '--onlyvisible', '--name', '^Velkor Desktop$').catch(() => '');
  return ids ? ids.split('\n') : [];
}

/**
 * Answers the native box of the page's confirm with its "OK" or "Cancelar" button's mnemonic (the buttons say
 * what the page's questions say; a box with other buttons leaves the key unanswered and this times out).
 */
export async function answerConfirm(mainWindow, yes) {
  const box = await waitFor('the native yes/no box', async () => {
    const others = (await productWindows()).filter((id) => id !== mainWindow);
    return others[0] ?? null;
  });
  await xdotool('windowfocus', '--sync', box);
  await xdotool('key', '--clearmodifiers', yes ? 'alt+o' : 'alt+c');
  await waitFor('the yes/no box to close', async () => !(await productWindows()).includes(box));
}

/** Reads the native message box (the page's alert) by closing it with its OK button, the default one. */
export async function closeMessageBox(mainWindow) {
  const box = await waitFor('the native message box', async () => {
    const others = (await productWindows()).filter((id) => id !== mainWindow);
    return others[0] ?? null;
  });
  await xdotool('windowfocus', '--sync', box);
  await xdotool('key', '--clearmodifiers', 'Return');
  await waitFor('the message box to close', async () => !(await productWindows()).includes(box));
}

/** A Java home whose `java` answers like a Java 21 x64 runtime. */
export async function fakeJava21(folder) {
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

/** A PATH of its own without any `java`: links to the few tools the stand-in Gradle wrapper uses. */
export async function toolsFolder(t) {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'velkor-e2e-tools-'));
  t.after(() => rm(dir, { recursive: true, force: true }));
  const searched = (process.env.PATH ?? '').split(':').filter(Boolean);
  for (const tool of ['sh', 'cat', 'mkdir', 'printf', 'head', 'tr', 'sleep', 'cp', 'pwd']) {
    const found = searched.map((d) => path.join(d, tool)).find((candidate) => existsSync(candidate));
    if (found) await symlink(found, path.join(dir, tool));
  }
  return dir;
}

/**
 * A project made through the bridge as the projects home makes one, in the folder "workspace" under the
 * start's work folder: a Fabric mod of that name (its files, by default a README), answered as the bridge
 * answers it (projectPath among others).
 */
export async function createProject(
  program,
  { name = 'Ruby Mod', modid = 'rubymod', description = 'teste', version = '1.21.11', loader = 'Fabric', files } = {},
) {
  const workspace = path.join(program.dirs.work, 'workspace');
  await mkdir(workspace, { recursive: true });
  return resolved(
    await program.bridge('workspace.create', {
      mode: 'workspace',
      basePath: workspace,
      folderName: name,
      version,
      loader,
      prompt: '',
      projectName: name,
      projectNameMode: 'linked',
      mod: {
        name,
        modid,
        description,
        files: files ?? [{ path: 'README.md', content: '#\n' }],
      },
    }),
    'workspace.create',
  );
}

/** Opens the project in `folder` from the projects home (its folder chosen through the desktop portal stand-in
 * `bus`) and shows its Build tab. */
export async function openFolderOnBuildTab(program, bus, folder) {
  if (!(await program.session.findElement('[data-testid=projects-home]'))) {
    await click(program, '[data-testid=titlebar-projects]');
  }
  await waitFor('the projects home', () => program.session.findElement('[data-testid=projects-home]'));
  await bus.choose(folder);
  await click(program, '[data-testid=home-open]');
  await waitFor('the project tab', () => program.session.findElement('[data-testid=project-tab]'));
  await click(program, '[data-testid=tab-build]');
  await waitFor('the Build tab', () => program.session.findElement('[data-testid=build-tab]'));
}

/** Describes a change in the generation form and sends it. */
export async function generate(program, prompt) {
  await typeInto(program, 'gen-prompt', prompt);
  await click(program, '[data-testid=gen-submit]');
}

/** Resolves once the generation form is idle again (its button no longer says it is working). */
export const generationIdle = (program) =>
  waitFor(
    'the generation to end',
    async () =>
      !(await program.session.executeSync(
        'return document.querySelector("[data-testid=gen-submit]")?.textContent.includes("...") ?? true',
      )),
    { timeoutMs: 30_000 },
  );
