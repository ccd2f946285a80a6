// The page's application shell in the real window: boot to the projects home, the project flows with their
// folder dialogs (through the desktop portal) and questions (the page's prompt and the native yes/no box),
// the recent list, showing the folder, the runtime settings, and the title bar's window buttons and drag
// region. Screenshots of the home and the workspace go to the test output.

import test from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';

import { createServiceStandIn } from '../stand-ins/service/server.mjs';
import { startDesktopBus } from './lib/desktop-bus.mjs';
import {
  answerConfirm,
  answerPrompt,
  click,
  clickButton,
  painted,
  productWindows,
  textOf as text,
  toasts,
  typeInto,
} from './lib/page.mjs';
import { isRunning, resolved, startProgram, waitFor } from './lib/program.mjs';
import { startWindowManager } from './lib/x11.mjs';

const run = promisify(execFile);
const xdotool = async (...args) => (await run('xdotool', args, { timeout: 5_000 })).stdout.trim();

const EMAIL = 'ana.silva@example.com';
const PASSWORD = 'segredo-home-1';

/** A loopback stand-in of the maker's service, closed after the test. */
async function serviceStandIn(t) {
  const service = createServiceStandIn();
  await service.listen();
  t.after(() => service.close());
  return service;
}

/** Signs in through the login dialog, against the service stand-in, and waits for the projects home. */
async function signIn(program) {
  await typeInto(program, 'login-email', EMAIL);
  await typeInto(program, 'login-password', PASSWORD);
  await click(program, '[data-testid=login-submit]');
  await waitFor('the projects home', () => program.session.findElement('[data-testid=projects-home]'));
}

async function currentProject(program) {
  return waitFor('the workspace of the new project', async () => {
    const tab = await program.session.findElement('[data-testid=project-tab]');
    if (!tab) return null;
    const path = await program.session.executeSync(
      'return document.querySelector("[data-testid=control-panel]")?.textContent ?? null',
    );
    return path;
  });
}

test('the projects home creates, reopens and shows projects, and keeps the runtime settings', async (t) => {
  const stable = await serviceStandIn(t);
  const ana = stable.addUser(EMAIL, PASSWORD);
  // A NeoForge mod the account recorded in the cloud earlier, from another computer.
  stable.state.projects.push({
    mod_name: 'Jade Mod',
    modid: 'jade_mod',
    description: 'Adds jade.',
    version: '1.21.1',
    loader: 'NeoForge',
    prompt: 'um mod de jade',
    files: [{ path: 'src/main/resources/assets/jade_mod/lang/en_us.json', content: '{"item.jade_mod.jade":"Jade"}' }],
    timestamp: Date.now() - 60_000,
    user_id: ana.id,
  });
  const beta = await serviceStandIn(t);
  const bus = await startDesktopBus(t, process.env.TMPDIR ?? '/tmp');
  const program = await startProgram(t, {
    env: { GTK_USE_PORTAL: '1', VELKOR_DESKTOP_API_BASE_STABLE: stable.url, VELKOR_DESKTOP_API_BASE_BETA: beta.url },
  });
  await program.waitForBridge();
  const [mainWindow] = await productWindows();
  assert.ok(mainWindow, 'the main window is on the display');

  // No session: the gate locks, the sign-in dialog is forced open and the tabs are disabled.
  await waitFor('the locked screen', () => program.session.findElement('[data-testid=session-locked]'));
  assert.ok(await program.session.findElement('[data-testid=login-dialog]'), 'the sign-in dialog opens by itself');
  assert.equal(
    await program.session.executeSync('return document.querySelector("[data-testid=tab-project]").disabled'),
    true,
  );

  // The page's own policy: an injected inline script does not run.
  const blocked = resolved(
    await program.call(
      () =>
        new Promise((done) => {
          document.addEventListener('securitypolicyviolation', (event) => done(event.violatedDirective), {
            once: true,
          });
          const script = document.createElement('script');
          script.textContent = 'window.__inlineRan = true';
          document.head.appendChild(script);
          setTimeout(() => done(window.__inlineRan ? 'ran' : 'no violation'), 2000);
        }),
    ),
  );
  assert.match(blocked, /^script-src/);

  await signIn(program);
  assert.equal(await text(program, '[data-testid=titlebar-launcher]'), 'Launcher de Projetos');
  assert.equal(await text(program, '[data-testid=session-account-button]'), 'ana.silva');
  assert.equal(stable.requests('/api/desktop/auth/login').length, 1, 'signed in at the stable service');
  assert.ok((await text(program, '[data-testid=home-recent]')).includes('Nenhum projeto local recente.'));
  // The folder line names this run's data folder, which is not the default one.
  assert.equal(await text(program, '[data-testid=home-projects-folder]'), path.join(program.appDataDir, 'projects'));
  await painted(program);
  await program.screenshot('projects-home-empty');

  const workspace = path.join(program.dirs.work, 'workspace');
  await mkdir(workspace, { recursive: true });

  // A new project in a workspace with the mod named like the project.
  await bus.choose(workspace);
  await click(program, '[data-testid=home-create-workspace]');
  await answerPrompt(program, 'Nome do projeto:', 'Meu Projeto');
  await answerConfirm(mainWindow, true);
  await currentProject(program);
  // The workspace folder is named after the project (as the native side spells folder names).
  const linkedPath = path.join(workspace, 'meu-projeto');
  const linked = JSON.parse(await readFile(path.join(linkedPath, '.velkor', 'project.json'), 'utf8'));
  assert.equal(linked.name, 'Meu Projeto');
  assert.equal(linked.projectNameMode, 'linked');
  assert.equal(linked.mod.name, 'Meu Projeto');
  assert.equal(linked.mod.modid, 'meu_projeto');
  assert.ok((await toasts(program)).includes('Projeto local carregado.'));
  // The account's cloud records are no versions of this new project.
  assert.equal(await text(program, '[data-testid=mod-history-toggle]'), 'Histórico (0)');
  await painted(program);
  await program.screenshot('workspace-layout');

  // Another one with a separate mod name.
  await click(program, '[data-testid=titlebar-projects]');
  await waitFor('the projects home', () => program.session.findElement('[data-testid=projects-home]'));
  await bus.choose(workspace);
  await click(program, '[data-testid=home-create-workspace]');
  await answerPrompt(program, 'Nome do projeto:', 'Projeto Separado');
  await answerConfirm(mainWindow, false);
  await answerPrompt(program, 'Nome do mod (separado do projeto):', 'Ruby Tools');
  await currentProject(program);
  const separatePath = path.join(workspace, 'projeto-separado');
  const separate = JSON.parse(await readFile(path.join(separatePath, '.velkor', 'project.json'), 'utf8'));
  assert.equal(separate.name, 'Projeto Separado');
  assert.equal(separate.projectNameMode, 'independent');
  assert.equal(separate.mod.name, 'Ruby Tools');
  assert.equal(separate.mod.modid, 'ruby_tools');

  const dialogs = (await bus.calls()).filter((call) => call.method === 'OpenFile');
  assert.deepEqual(
    dialogs.map((call) => [call.title, call.options.directory]),
    [
      ['Selecione a pasta workspace', true],
      ['Selecione a pasta workspace', true],
    ],
  );

  // Both are recent, the newest first; the first project opens again from the list.
  await click(program, '[data-testid=titlebar-projects]');
  await waitFor('two recent projects', async () => {
    const entries = await program.session.executeSync(
      'return Array.from(document.querySelectorAll("[data-testid=home-recent-entry]"), (e) => e.textContent)',
    );
    return entries.length === 2 ? entries : null;
  });
  assert.match(
    await text(program, '[data-testid=home-current]'),
    /^Projeto atual: .*projeto-separado \| snapshots locais: 1$/,
  );
  assert.ok((await text(program, '[data-testid=home-workspaces]')).includes(workspace));
  await painted(program);
  await program.screenshot('projects-home-recent');
  const reopened = await program.session.executeSync(`
    const entry = Array.from(document.querySelectorAll("[data-testid=home-recent-entry]"))
      .find((e) => e.textContent.startsWith("Meu Projeto"));
    entry.click();
    return entry.textContent;`);
  assert.match(reopened, /meu_projeto \| Fabric 1\.21\.11/);
  await currentProject(program);
  await click(program, '[data-testid=titlebar-projects]');
  await waitFor('the reopened project as the current one', async () => {
    const line = await text(program, '[data-testid=home-current]');
    return line && line.includes('meu-projeto |') ? line : null;
  });

  // "Abrir pasta atual" asks the session's file manager to show the folder.
  await click(program, '[data-testid=home-reveal]');
  const shown = await waitFor('the file manager request', async () =>
    (await bus.calls()).find((call) => call.method === 'ShowFolders'),
  );
  assert.deepEqual(shown.uris, [pathToFileURL(linkedPath).href]);

  // The cloud's NeoForge mod cloned into the workspace is a NeoForge 1.21.1 project, whatever the form says.
  await waitFor('the cloud entry', async () => (await text(program, '[data-testid=home-cloud]'))?.includes('Jade Mod'));
  await bus.choose(workspace);
  await clickButton(program, 'Clonar para pasta local', '[data-testid=home-cloud]');
  await answerPrompt(program, 'Nome do projeto:', 'Jade Clone');
  await answerConfirm(mainWindow, true);
  await currentProject(program);
  const clone = JSON.parse(await readFile(path.join(workspace, 'jade-clone', '.velkor', 'project.json'), 'utf8'));
  assert.deepEqual([clone.loader, clone.version, clone.mod.modid], ['NeoForge', '1.21.1', 'jade_mod']);
  assert.equal(await text(program, '[data-testid=mod-history-toggle]'), 'Histórico (0)');
  await click(program, '[data-testid=titlebar-projects]');
  await waitFor('the projects home', () => program.session.findElement('[data-testid=projects-home]'));

  // An override that is not an http(s) address is refused and nothing is stored.
  const before = resolved(await program.bridge('getRuntimeConfig'));
  await program.session.executeSync(`
    const set = (el, value) => {
      const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
      Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, value);
      el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
    };
    set(document.querySelector('[data-testid=home-runtime-channel]'), 'beta');
    set(document.querySelector('[data-testid=home-runtime-override]'), 'ftp://example.com');
    document.querySelector('[data-testid=home-runtime-save]').click();`);
  await waitFor('the refusal', async () =>
    (await toasts(program)).some((m) => m.startsWith('API Base Override inválido')),
  );
  assert.deepEqual(resolved(await program.bridge('getRuntimeConfig')), before);

  // The beta channel without an override: the answer's base (the beta service) is adopted at once, so the
  // next request of the page (the sign-out) goes there.
  await program.session.executeSync(`
    const input = document.querySelector('[data-testid=home-runtime-override]');
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, '   ');
    input.dispatchEvent(new Event('input', { bubbles: true }));
    document.querySelector('[data-testid=home-runtime-save]').click();`);
  await waitFor('the saved settings', async () =>
    (await toasts(program)).includes('Configuração de runtime desktop atualizada.'),
  );
  const saved = resolved(await program.bridge('getRuntimeConfig'));
  assert.equal(saved.channel, 'beta');
  assert.equal(saved.apiBaseUrl, beta.url);
  assert.equal(
    await program.session.executeSync("return document.querySelector('[data-testid=home-runtime-channel]').value"),
    'beta',
  );
  await click(program, '[data-testid=session-sign-out]');
  await waitFor('the locked screen after the sign-out', () =>
    program.session.findElement('[data-testid=session-locked]'),
  );
  await waitFor('the sign-out at the beta service', () => beta.requests('/api/desktop/auth/logout').length === 1);
  assert.equal(stable.requests('/api/desktop/auth/logout').length, 0);
});

/** The project's files and manifest as the folder holds them now. */
async function onDisk(projectPath) {
  return JSON.parse(await readFile(path.join(projectPath, '.velkor', 'project.json'), 'utf8'));
}

for (const closer of ['the title bar', 'the window manager']) {
  test(`edits reach the project folder by themselves, also when ${closer} closes the window right after one`, async (t) => {
    // The window manager's close (Alt+F4 under openbox) reaches the window from outside the page.
    if (closer === 'the window manager') await startWindowManager(t);
    const service = await serviceStandIn(t);
    service.addUser(EMAIL, PASSWORD);
    const bus = await startDesktopBus(t, process.env.TMPDIR ?? '/tmp');
    const program = await startProgram(t, {
      env: { GTK_USE_PORTAL: '1', VELKOR_DESKTOP_API_BASE_STABLE: service.url },
    });
    await program.waitForBridge();
    const [mainWindow] = await productWindows();
    await waitFor('the sign-in dialog', () => program.session.findElement('[data-testid=login-dialog]'));
    await signIn(program);

    const workspace = path.join(program.dirs.work, 'workspace');
    await mkdir(workspace, { recursive: true });
    await bus.choose(workspace);
    await click(program, '[data-testid=home-create-workspace]');
    await answerPrompt(program, 'Nome do projeto:', 'Autosave');
    await answerConfirm(mainWindow, true);
    await currentProject(program);
    const projectPath = path.join(workspace, 'autosave');
    const created = await onDisk(projectPath);
    const file = created.mod.files.find((entry) => entry.path.endsWith('.java'));
    assert.ok(file, 'the scaffold has a Java file');
    const renamed = file.path.replace(/\.java$/, 'Renomeado.java');

    // A rename through the file's context menu, and nothing else: no build, no save button.
    await program.session.executeSync(
      `const button = Array.from(document.querySelectorAll('.control-panel__file'))
       .find((b) => b.dataset.path === arguments[0]);
     button.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, clientX: 300, clientY: 200 }));`,
      [file.path],
    );
    await program.session.executeSync(
      `Array.from(document.querySelectorAll('[data-testid=file-context-menu] button'))
       .find((b) => b.textContent === 'Renomear').click();`,
    );
    await answerPrompt(program, 'Novo nome para o arquivo:', renamed);
    const saved = await waitFor('the rename in the project folder', async () => {
      const manifest = await onDisk(projectPath);
      return manifest.mod.files.some((entry) => entry.path === renamed) ? manifest : null;
    });
    assert.ok(!saved.mod.files.some((entry) => entry.path === file.path), 'the old path is gone from the manifest');
    assert.equal(await readFile(path.join(projectPath, renamed), 'utf8'), file.content);
    await assert.rejects(readFile(path.join(projectPath, file.path)), { code: 'ENOENT' });

    // Typed, then the window closed at once, well within the autosave's quiet time.
    const pid = await program.programPid();
    if (closer === 'the window manager') await xdotool('windowactivate', '--sync', mainWindow);
    await program.session.executeSync(
      `const area = document.querySelector('[data-testid=gen-prompt]');
     Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, arguments[0]);
     area.dispatchEvent(new Event('input', { bubbles: true }));
     // After this script has answered: the window may be gone before a click inside it returns.
     if (arguments[1]) setTimeout(() => document.querySelector('[data-testid=titlebar-close]').click(), 0);`,
      ['Uma espada de rubi que brilha no escuro', closer === 'the title bar'],
    );
    if (closer === 'the window manager') await xdotool('key', '--clearmodifiers', 'alt+F4');
    await waitFor('the program to end', () => !isRunning(pid), { timeoutMs: 15_000 });
    assert.equal((await onDisk(projectPath)).prompt, 'Uma espada de rubi que brilha no escuro');
  });
}

/** A window manager on the test's display for the window buttons, which ask the manager to act. */
async function geometry(windowId) {
  const out = await xdotool('getwindowgeometry', '--shell', windowId);
  return Object.fromEntries(
    out
      .split('\n')
      .map((line) => line.split('='))
      .map(([k, v]) => [k, Number(v)]),
  );
}

test('the title bar maximises, restores, minimises, drags and closes the window', async (t) => {
  await startWindowManager(t);
  const program = await startProgram(t);
  await program.waitForBridge();
  await waitFor('the title bar', () => program.session.findElement('[data-testid=titlebar]'));
  const [mainWindow] = await productWindows();

  // Dragging the brand moves the window by the pointer's way.
  const start = await geometry(mainWindow);
  await xdotool('mousemove', '--sync', String(start.X + 60), String(start.Y + 18));
  await xdotool('mousedown', '1');
  for (let step = 1; step <= 10; step += 1) {
    await xdotool('mousemove', '--sync', String(start.X + 60 + step * 8), String(start.Y + 18 + step * 5));
  }
  await xdotool('mouseup', '1');
  const moved = await waitFor('the window to move', async () => {
    const now = await geometry(mainWindow);
    return now.X !== start.X || now.Y !== start.Y ? now : null;
  });
  // Down and to the right, as the pointer went (the last motion may land after the release).
  assert.ok(moved.X - start.X >= 40 && moved.Y - start.Y >= 25, JSON.stringify({ start, moved }));

  const maximize = '[data-testid=titlebar-maximize]';
  await click(program, maximize);
  await waitFor('the window maximised', async () => resolved(await program.bridge('window.isMaximized')) === true);
  await waitFor(
    'the restore title',
    async () =>
      (await program.session.executeSync(`return document.querySelector('${maximize}').title`)) === 'Restaurar',
  );
  await painted(program);
  await program.screenshot('maximised');
  await click(program, maximize);
  await waitFor('the window restored', async () => resolved(await program.bridge('window.isMaximized')) === false);
  await waitFor(
    'the maximise title',
    async () =>
      (await program.session.executeSync(`return document.querySelector('${maximize}').title`)) === 'Maximizar',
  );

  // Clicked from the page: a minimised window paints no more frames, which a driver click would wait for.
  await program.session.executeSync("document.querySelector('[data-testid=titlebar-minimize]').click()");
  await waitFor('the window minimised', async () => !(await productWindows()).includes(mainWindow));
  await xdotool('windowactivate', '--sync', mainWindow).catch(() => {});

  const pid = await program.programPid();
  await program.session.click(await program.session.findElement('[data-testid=titlebar-close]')).catch(() => {});
  await waitFor('the program to end', () => !isRunning(pid), {
    timeoutMs: 10_000,
  });
});
