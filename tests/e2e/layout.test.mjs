// The page at the window's sizes a user meets (its minimum, the size it starts at, maximised), with a generated
// and AI-edited mod open: every tab and dialog taller than the window scrolls to its last line (the Build tab
// under the mouse wheel too), the round chat button keeps off the console's lines, the chat drawer leaves the
// difference view lines a person can read, and the file tree shows whole names where the window has room.
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import net from 'node:net';
import { promisify } from 'node:util';

import {
  click,
  clickButton,
  createProject,
  generate,
  generationIdle,
  openRecentProject,
  painted,
  productWindows,
  shown,
  signIn,
  textOf,
} from './lib/page.mjs';
import { resolved, startProgram, waitFor } from './lib/program.mjs';
import { resizeWindow, startWindowManager } from './lib/x11.mjs';
import { startServiceWithGateway } from '../stand-ins/service/server.mjs';
import { cannedAnswers } from '../stand-ins/service/gateway.mjs';

const run = promisify(execFile);
const EMAIL = 'leo@example.com';
const PASSWORD = 'segredo-layout-1';
const RUBY_CLASS = 'src/main/java/com/velkor/rubymod/RubyMod.java';
const LONG_NAMED_MODEL = 'src/main/resources/assets/ruby_mod/models/item/ruby_pickaxe_enchanted.json';
const SIZES = [
  { name: '1100 × 700', width: 1100, height: 700 },
  { name: '1420 × 920', width: 1420, height: 920 },
  { name: 'maximised', maximised: true },
];

/**
 * The canned mod as an AI edit answers it: its main class changed in one line, and an item model whose name
 * is longer than the file tree's narrowest width leaves room for, deep in the tree.
 */
function editedRubyMod() {
  const answer = cannedAnswers.fabricMod('Ruby Mod');
  const mod = JSON.parse(answer.body.text);
  for (const file of mod.files) {
    if (file.path === RUBY_CLASS)
      file.content = file.content.replace(
        'public void onInitialize() {}',
        'public void onInitialize() {\n    System.out.println("Ruby Mod carregado com brilho");\n  }',
      );
  }
  mod.files.push({
    path: LONG_NAMED_MODEL,
    content: '{\n  "parent": "minecraft:item/handheld",\n  "textures": { "layer0": "ruby_mod:item/ruby" }\n}',
  });
  return cannedAnswers.text(JSON.stringify(mod));
}

/** A loopback port nothing listens on. */
async function closedPort() {
  const server = net.createServer();
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

async function setSize(program, windowId, size) {
  const maximised = resolved(await program.bridge('window.isMaximized'));
  if (Boolean(size.maximised) !== maximised) resolved(await program.bridge('window.toggleMaximize'));
  if (!size.maximised) await resizeWindow(windowId, size.width, size.height);
  await waitFor(`the window at ${size.name}`, async () => {
    const [width, height] = await program.session.executeSync('return [window.innerWidth, window.innerHeight]');
    return size.maximised
      ? resolved(await program.bridge('window.isMaximized')) && width > 1420
      : width === size.width && height === size.height;
  });
  await painted(program);
}

/**
 * What the page cuts off and no scrolling shows: every shown element (the page itself among them) under `root`
 * whose content is taller than its box while it hides the rest, described by its test id or class.
 */
const clipped = (program, root) =>
  program.session.executeSync(
    `const root = document.querySelector(arguments[0]);
     if (!root) return ['no ' + arguments[0]];
     const name = (e) => e.getAttribute('data-testid') || e.id || (typeof e.className === 'string' && e.className) || e.tagName;
     return [document.documentElement, document.body, ...root.querySelectorAll('*')]
       .filter((e) => e.getClientRects().length > 0)
       .filter((e) => ['hidden', 'clip'].includes(getComputedStyle(e).overflowY) && e.scrollHeight > e.clientHeight + 2)
       .map((e) => name(e) + ' (' + e.scrollHeight + ' > ' + e.clientHeight + ')');`,
    [root],
  );

/**
 * Scrolls every scrolling box that holds `root` or lies in it to its end, and answers whether the lowest of the
 * shown elements in it is then inside the window.
 */
const lastInView = (program, root) =>
  program.session.executeSync(
    `const root = document.querySelector(arguments[0]);
     const boxes = [...root.querySelectorAll('*')];
     for (let e = root; e; e = e.parentElement) boxes.push(e);
     for (const e of boxes) {
       if (['auto', 'scroll'].includes(getComputedStyle(e).overflowY)) e.scrollTop = e.scrollHeight;
     }
     const bottoms = [...root.querySelectorAll('*')]
       .map((e) => e.getBoundingClientRect())
       .filter((r) => r.height > 0)
       .map((r) => r.bottom);
     return Math.max(...bottoms) <= window.innerHeight + 1;`,
    [root],
  );

/** Opens or closes the chat drawer with its round button. */
async function showChat(program, open) {
  if (Boolean(await program.session.findElement('[data-testid=chat-drawer]')) !== open) {
    await click(program, '[data-testid=chat-button]');
  }
  await waitFor(
    `the chat ${open ? 'open' : 'closed'}`,
    async () => Boolean(await program.session.findElement('[data-testid=chat-drawer]')) === open,
  );
}

/** The tabs and the dialogs, each with the way a user opens it. */
const TABS = ['project', 'build', 'learn', 'integrations'];
const DIALOGS = [
  ...[
    'Versões',
    'GitHub',
    'Testes',
    'Dependências',
    'Version Diff',
    'Migração',
    'Histórico',
    'Telemetria',
    'Project Health',
    'Run Test Client',
  ].map((label) => ({ tab: 'integrations', label })),
  { tab: 'build', label: 'Riziz Arudez' },
  { tab: 'build', label: 'Abrir Runtime Java' },
  { tab: 'learn', label: 'Abrir Escola de Modding' },
  { tab: 'learn', label: 'Base de Conhecimento' },
];

/** The console's text at its end, where the round chat button sits, that lies under that button. */
const underChatButton = (program) =>
  program.session.executeSync(`
    const round = document.querySelector('[data-testid=chat-button]').getBoundingClientRect();
    const body = document.querySelector('.console-strip__body');
    for (const e of [body, ...body.querySelectorAll('*')]) e.scrollTop = e.scrollHeight;
    const seen = body.getBoundingClientRect();
    const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT);
    const hidden = [];
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.textContent.trim()) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      for (const r of range.getClientRects()) {
        if (meets(r, seen) && meets(r, round)) hidden.push(node.textContent.trim().slice(0, 40));
      }
    }
    return hidden;`);

const boxOf = (program, selector) =>
  program.session.executeSync(
    `const e = document.querySelector(arguments[0]);
     if (!e) return null;
     const r = e.getBoundingClientRect();
     return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height };`,
    [selector],
  );

test('the tabs, dialogs and workspace at the minimum, starting and maximised sizes', async (t) => {
  const { service, gateway } = await startServiceWithGateway();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);
  // Only a window manager maximises the window.
  await startWindowManager(t);
  const program = await startProgram(t, {
    env: {
      VELKOR_DESKTOP_API_BASE_STABLE: `${service.url}/`,
      VELKOR_JVM_DIRS: '',
      // No Java download can get through: its failure fills the Build tab's advice.
      VELKOR_JAVA_API_BASE_URL: `http://127.0.0.1:${await closedPort()}`,
    },
  });
  await signIn(program, EMAIL, PASSWORD);
  const project = await createProject(program, {
    name: 'Ruby Mod',
    modid: 'ruby_mod',
    description: 'Ruby Mod',
  });
  await openRecentProject(program, project.projectPath);
  await shown(program, '.control-panel__mod');
  gateway.enqueue('generateContent', cannedAnswers.fabricMod('Ruby Mod'));
  await generate(program, 'um mod que adiciona um rubi');
  await generationIdle(program);
  gateway.enqueue('generateContent', editedRubyMod());
  await generate(program, 'adicione uma picareta encantada e escreva uma mensagem ao carregar');
  await generationIdle(program);
  await click(program, '[data-testid=tab-build]');
  await clickButton(program, 'Baixar Java 21', '[data-testid=build-tab]');
  await shown(program, '[data-testid=action-advice]', { timeoutMs: 30_000 });
  const [windowId] = await productWindows();

  await t.test('every tab and dialog taller than the window scrolls to its end', async () => {
    const problems = [];
    for (const size of SIZES) {
      await setSize(program, windowId, size);
      for (const tab of TABS) {
        await click(program, `[data-testid=tab-${tab}]`);
        await shown(program, `[data-testid=${tab}-tab]`);
        await painted(program);
        for (const cut of await clipped(program, '[data-testid=app-main]'))
          problems.push(`${size.name}, tab ${tab}: ${cut}`);
        if (!(await lastInView(program, `[data-testid=${tab}-tab]`)))
          problems.push(`${size.name}, tab ${tab}: its end out of reach`);
      }
      for (const dialog of DIALOGS) {
        await click(program, `[data-testid=tab-${dialog.tab}]`);
        await clickButton(program, dialog.label, `[data-testid=${dialog.tab}-tab]`);
        await shown(program, '[role=dialog]');
        await painted(program);
        for (const cut of await clipped(program, '[role=dialog]'))
          problems.push(`${size.name}, ${dialog.label}: ${cut}`);
        const box = await boxOf(program, '[role=dialog]');
        const [width, height] = await program.session.executeSync('return [window.innerWidth, window.innerHeight]');
        if (box.top < 0 || box.bottom > height + 1 || box.left < 0 || box.right > width + 1) {
          problems.push(`${size.name}, ${dialog.label}: outside the window ${JSON.stringify(box)}`);
        }
        if (!(await lastInView(program, '[role=dialog]')))
          problems.push(`${size.name}, ${dialog.label}: its end out of reach`);
        await click(program, '[role=dialog] button[aria-label=Fechar]');
        await waitFor(`${dialog.label} to close`, async () => !(await program.session.findElement('[role=dialog]')));
      }
    }
    assert.deepEqual(problems, []);
  });

  await t.test('the Build tab follows the mouse wheel down to its advice and logs', async () => {
    await setSize(program, windowId, SIZES[0]);
    await click(program, '[data-testid=tab-build]');
    await shown(program, '[data-testid=build-tab]');
    await program.session.executeSync('for (const e of document.querySelectorAll("*")) e.scrollTop = 0;');
    const tab = await boxOf(program, '[data-testid=build-tab]');
    const advice = await boxOf(program, '[data-testid=action-advice]');
    assert.ok(advice.bottom > 700, `the advice starts below the window (${advice.bottom})`);
    await run('xdotool', ['mousemove', '--window', windowId, String(Math.round(tab.left + tab.width / 2)), '400']);
    await run('xdotool', ['click', '--repeat', '30', '--delay', '30', '5']);
    await waitFor(
      'the advice in view',
      async () => (await boxOf(program, '[data-testid=action-advice]')).bottom <= 700,
    );
    await painted(program);
    await program.screenshot('build-tab-scrolled-minimum-size');
  });

  for (const size of SIZES) {
    await t.test(
      `at ${size.name} the chat button keeps off the console, and the chat off the difference view`,
      async () => {
        await setSize(program, windowId, size);
        await click(program, '[data-testid=tab-project]');
        await showChat(program, false);
        if ((await textOf(program, '[data-testid=console-toggle]')) === 'Expandir')
          await click(program, '[data-testid=console-toggle]');
        for (const open of [false, true]) {
          await showChat(program, open);
          assert.deepEqual(
            await underChatButton(program),
            [],
            `no console line under the round chat button with the chat ${open ? 'open' : 'closed'}`,
          );
        }
        await showChat(program, false);

        await click(program, `.control-panel__file[data-path="${RUBY_CLASS}"]`);
        await shown(program, '[data-testid=diff-view]');
        await showChat(program, true);
        await painted(program);
        await program.screenshot(`difference-with-chat-${size.name}`);
        // How many characters of the code a line of the difference holds, on its narrowest side.
        const perLine = await program.session.executeSync(`
        const view = document.querySelector('[data-testid=diff-view]');
        const cells = Array.from(view.querySelectorAll('td')).filter((td) => /content/.test(td.className));
        const pre = view.querySelector('td pre');
        const probe = document.createElement('span');
        probe.style.font = getComputedStyle(pre).font;
        probe.style.whiteSpace = 'pre';
        probe.textContent = '0'.repeat(50);
        document.body.appendChild(probe);
        const char = probe.getBoundingClientRect().width / 50;
        probe.remove();
        return Math.floor(Math.min(...cells.map((td) => td.getBoundingClientRect().width)) / char);`);
        assert.ok(perLine >= 40, `a line of the difference holds ${perLine} characters`);
        const difference = await textOf(program, '[data-testid=diff-view]');
        assert.match(difference, /Ruby Mod carregado com brilho/);
        // Each side says which version it is.
        assert.match(difference, /Versão anterior \(antes da última mudança\)[^]*Versão atual/);
        await showChat(program, false);
      },
    );
  }

  await t.test('maximised, the file tree shows every name whole', async () => {
    await setSize(program, windowId, SIZES[2]);
    await click(program, '[data-testid=tab-project]');
    await shown(program, '[data-testid=file-tree]');
    const names = await program.session.executeSync(`
      return Array.from(document.querySelectorAll('[data-testid=file-tree] .file-tree__name')).map((e) => ({
        name: e.textContent,
        cut: e.scrollWidth > e.clientWidth + 1,
      }));`);
    await program.screenshot('file-tree-maximised');
    assert.ok(
      names.some(({ name }) => name === LONG_NAMED_MODEL.split('/').pop()),
      'the long name is in the tree',
    );
    assert.deepEqual(
      names.filter(({ cut }) => cut).map(({ name }) => name),
      [],
      'no name cut',
    );
  });
});
