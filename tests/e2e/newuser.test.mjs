// What a new user meets right after the first generation, in the real window: an AI change shows in the open
// file at once and a keystroke edits the changed text (never the copy from before the change), the
// difference view compares the new text with the old one and wraps a long line so that a change at its end
// is in view, and at the window's minimum size the title bar keeps every button inside the window while the
// chat drawer leaves the code viewer a usable width and the round chat button clear of the send button.
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';

import {
  click,
  createProject,
  generate,
  generationIdle,
  openRecentProject,
  painted,
  productWindows,
  shown,
  signIn,
  typeInto,
} from './lib/page.mjs';
import { startProgram, waitFor } from './lib/program.mjs';
import { startServiceWithGateway } from '../stand-ins/service/server.mjs';
import { cannedAnswers } from '../stand-ins/service/gateway.mjs';

const run = promisify(execFile);
const EMAIL = 'bia@example.com';
const PASSWORD = 'segredo-novo-1';
const FIRE_CLASS = 'src/main/java/com/velkor/firemod/FireSword.java';
const LONG = { timeoutMs: 30_000 };

// One long line whose only difference between the versions is its last value.
const fireClass = (seconds) =>
  [
    'package com.velkor.firemod;',
    '',
    'public class FireSword {',
    `  public static final String DESCRIPTION = "Uma espada que incendeia o alvo ao acertar, com um brilho de brasa e um som de fogo crepitante, por exatamente"; public static final int FIRE_SECONDS = ${seconds};`,
    '}',
    '',
  ].join('\n');

const fireMod = (seconds) =>
  cannedAnswers.text(
    JSON.stringify({
      name: 'Fire Mod',
      modid: 'fire_mod',
      description: 'Adds a fire sword.',
      files: [{ path: FIRE_CLASS, content: fireClass(seconds) }],
    }),
  );

const editorText = (program) =>
  program.session.executeSync('return document.querySelector("[data-testid=code-editor]")?.value ?? null');

/** The rectangles of the elements a selector names, in the page's coordinates. */
const rects = (program, selector) =>
  program.session.executeSync(
    `return Array.from(document.querySelectorAll(arguments[0]), (e) => {
       const r = e.getBoundingClientRect();
       return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height };
     })`,
    [selector],
  );

test('an AI change shows in the open file, edits apply to it, and the small window keeps its controls', async (t) => {
  const { service, gateway } = await startServiceWithGateway();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);
  const program = await startProgram(t, { env: { VELKOR_DESKTOP_API_BASE_STABLE: `${service.url}/` } });
  await signIn(program, EMAIL, PASSWORD);

  const project = await createProject(program, { name: 'Fire Mod', modid: 'firemod', description: 'Fire Mod' });
  await openRecentProject(program, project.projectPath);
  await shown(program, '.control-panel__mod');

  // The first generation, and the class opened in the editor.
  gateway.enqueue('generateContent', fireMod(10));
  await generate(program, 'uma espada de fogo');
  await generationIdle(program);
  await click(program, `.control-panel__file[data-path="${FIRE_CLASS}"]`);
  await waitFor('the class in the editor', async () => (await editorText(program))?.includes('FIRE_SECONDS = 10;'));

  // The AI changes the open file: the editor shows the change without another click in the tree.
  gateway.enqueue('generateContent', fireMod(15));
  await generate(program, 'o fogo dura 15 segundos');
  await generationIdle(program);

  // The difference view opens on the change: the old value on the left, the new on the right.
  await shown(program, '[data-testid=diff-view]');
  const sides = await program.session.executeSync(`
    const view = document.querySelector('[data-testid=diff-view]');
    return { text: view.textContent, scrollable: view.scrollWidth > view.clientWidth + 1 };`);
  assert.match(sides.text, /FIRE_SECONDS = 10;/, 'the version before the change');
  assert.match(sides.text, /FIRE_SECONDS = 15;/, 'the changed version');
  // A long line wraps inside its side rather than being cut or pushing the other side away.
  assert.equal(sides.scrollable, false, 'both sides fit the view without scrolling sideways');
  const seen = await program.session.executeSync(`
    const view = document.querySelector('[data-testid=diff-view]');
    const target = Array.from(view.querySelectorAll('pre, span')).find((e) => /FIRE_SECONDS = 15;$/.test(e.textContent));
    if (!target) return null;
    const box = view.getBoundingClientRect();
    const r = target.getBoundingClientRect();
    return r.right <= box.right + 1 && r.left >= box.left - 1;`);
  assert.equal(seen, true, 'the whole changed line is in view');

  // The editor holds the AI's text; one keystroke edits it, and the autosave writes exactly that.
  await click(program, '[data-testid=mode-edit]');
  assert.match(await editorText(program), /FIRE_SECONDS = 15;/);
  const editor = await shown(program, '[data-testid=code-editor]');
  await program.session.sendKeys(editor, 'X');
  const onDisk = path.join(project.projectPath, FIRE_CLASS);
  await waitFor('the keystroke on disk', async () => (await readFile(onDisk, 'utf8')).includes('X'), LONG);
  const saved = await readFile(onDisk, 'utf8');
  assert.match(saved, /FIRE_SECONDS = 15;/, "the AI's change is kept");
  assert.doesNotMatch(saved, /FIRE_SECONDS = 10;/);
  assert.equal(saved.replace('X', ''), fireClass(15), 'the change plus the one character');

  // The window at its minimum size, with the chat drawer open.
  const [windowId] = await productWindows();
  await run('xdotool', ['windowsize', '--sync', windowId, '1100', '700']);
  await waitFor('the small window', async () => (await program.session.executeSync('return window.innerWidth')) === 1100);
  await click(program, '[data-testid=chat-button]');
  await shown(program, '[data-testid=chat-drawer]');
  await painted(program);
  await program.screenshot('minimum-size-with-chat');

  const [bar] = await rects(program, '[data-testid=titlebar]');
  const [brand] = await rects(program, '[data-testid=titlebar-brand]');
  assert.ok(brand.height <= bar.height, `the brand stays on one line (${brand.height} > ${bar.height})`);
  const title = await program.session.executeSync(
    'const e = document.querySelector(".titlebar__title"); return e.getClientRects().length;',
  );
  assert.equal(title, 1, 'the brand text is one line');
  for (const id of ['titlebar-projects', 'titlebar-builder', 'titlebar-runtime', 'session-account-button', 'session-sign-out', 'titlebar-minimize', 'titlebar-maximize', 'titlebar-close']) {
    const [button] = await rects(program, `[data-testid=${id}]`);
    assert.ok(button, `${id} is there`);
    assert.ok(button.left >= 0 && button.right <= 1100 && button.width >= 24, `${id} inside the window: ${JSON.stringify(button)}`);
    assert.ok(button.bottom <= bar.bottom + 0.5, `${id} in the bar`);
  }
  const [viewer] = await rects(program, '[data-testid=code-viewer]');
  assert.ok(viewer.width >= 400, `the code viewer keeps a usable width (${viewer.width})`);
  // A code block in an answer: highlighted by the shared Prism setup, scrolling inside its bubble.
  const longLine = `public static final int FIRE_SECONDS = 15; // ${'um comentário bem comprido '.repeat(8)}`;
  gateway.enqueue('chat', cannedAnswers.text(`Assim:\n\n\`\`\`java\n${longLine}\nreturn true;\n\`\`\`\n`));
  await typeInto(program, 'chat-input', 'Como mudo o fogo?');
  await click(program, '[data-testid=chat-send]');
  await shown(program, '[data-testid=chat-code-block]');
  const block = await program.session.executeSync(`
    const block = document.querySelector('[data-testid=chat-code-block]');
    const pre = block.querySelector('pre');
    const keyword = block.querySelector('.token.keyword');
    const bubble = block.closest('.chat-message__bubble').getBoundingClientRect();
    const drawer = document.querySelector('[data-testid=chat-drawer]').getBoundingClientRect();
    return {
      keyword: keyword ? getComputedStyle(keyword).color : null,
      plain: getComputedStyle(pre).color,
      scrolls: pre.scrollWidth > pre.clientWidth && getComputedStyle(pre).overflowX === 'auto',
      inside: bubble.right <= drawer.right + 0.5,
    };`);
  assert.ok(block.keyword, 'the keyword is a Prism token');
  assert.notEqual(block.keyword, block.plain, 'and coloured as one');
  assert.equal(block.scrolls, true, 'the long line scrolls inside the block');
  assert.equal(block.inside, true, 'the bubble stays inside the drawer');

  const [send] = await rects(program, '[data-testid=chat-send]');
  const [round] = await rects(program, '[data-testid=chat-button]');
  const overlaps = !(round.right <= send.left || send.right <= round.left || round.bottom <= send.top || send.bottom <= round.top);
  assert.equal(overlaps, false, `the chat button clear of the send button: ${JSON.stringify({ round, send })}`);
});
