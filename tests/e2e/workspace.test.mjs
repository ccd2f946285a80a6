// The workspace in the real window: a generated class opened from the file tree in the code viewer, edited
// there (the static checks answer at once), the edit saved into the project's folder by the autosave, and a
// brace or quote typed over a selection replacing it; at the window's minimum size the round chat button keeps
// clear of the open problem list's controls.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

import { click, createProject, openRecentProject, productWindows, shown, signIn, textOf, typeInto } from './lib/page.mjs';
import { startProgram, waitFor } from './lib/program.mjs';
import { resizeWindow } from './lib/x11.mjs';
import { startServiceWithGateway } from '../stand-ins/service/server.mjs';
import { cannedAnswers } from '../stand-ins/service/gateway.mjs';

const EMAIL = 'bia@example.com';
const PASSWORD = 'segredo-ws-1';
const RUBY_CLASS = 'src/main/java/com/velkor/rubymod/RubyMod.java';

test('a generated class opened, edited and saved from the code viewer', async (t) => {
  const { service, gateway } = await startServiceWithGateway();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);

  const program = await startProgram(t, { env: { VELKOR_DESKTOP_API_BASE_STABLE: `${service.url}/` } });
  await signIn(program, EMAIL, PASSWORD);

  const project = await createProject(program);
  await openRecentProject(program, project.projectPath);
  await waitFor('the project to open', () =>
    program.session.executeSync(
      'return Array.from(document.querySelectorAll("[data-testid=toast]"), (e) => e.textContent).includes(arguments[0])',
      ['Projeto local carregado.'],
    ),
  );
  await shown(program, '[data-testid=file-tree]');

  gateway.enqueue('generateContent', cannedAnswers.fabricMod('Ruby Mod'));
  await typeInto(program, 'gen-prompt', 'um mod que adiciona um rubi brilhante');
  await click(program, '[data-testid=gen-submit]');
  const row = `.control-panel__file[data-path="${RUBY_CLASS}"]`;
  await shown(program, row, { timeoutMs: 30_000 });
  // The project held only its README before, so the class is new to the mod.
  assert.equal(await textOf(program, `${row} .file-tree__badge`), 'A');

  await click(program, row);
  await waitFor(
    'the class in the viewer',
    async () => (await textOf(program, '[data-testid=code-viewer-path]')) === RUBY_CLASS,
  );
  assert.equal(
    await program.session.executeSync('return document.querySelector("[data-testid=code-viewer]").dataset.mode'),
    'edit',
  );
  // The generated class breaks one statement over two lines (its line ends in "="): valid, so no issue.
  assert.equal(await textOf(program, '[data-testid=diagnostics-ok]'), 'OK');
  const original = await program.session.executeSync(
    'return document.querySelector("[data-testid=code-editor]").value',
  );
  assert.match(original, /public class RubyMod implements ModInitializer \{/);

  // An assignment left without its semicolon: the checks name it as it is typed, before anything is saved.
  const edited = original.replace('  @Override', '  int brilho = 5\n\n  @Override');
  await typeInto(program, 'code-editor', edited);
  await waitFor('the new warning', async () => (await textOf(program, '[data-testid=diagnostics-toggle]')) === '+1');
  await shown(program, '[data-testid=diagnostics-list]');
  assert.match(await textOf(program, '[data-testid=diagnostics-list]'), /1 aviso.*Linha 17, Coluna 16 • JAVA002/);
  assert.equal(
    await program.session.executeSync('return document.querySelector("[data-testid=code-editor]").value'),
    edited,
  );

  const onDisk = path.join(project.projectPath, RUBY_CLASS);
  await waitFor('the edit on disk', async () => (await readFile(onDisk, 'utf8').catch(() => '')) === edited, {
    timeoutMs: 15_000,
  });
  const manifest = JSON.parse(await readFile(path.join(project.projectPath, '.velkor', 'project.json'), 'utf8'));
  assert.equal(manifest.mod.files.find((file) => file.path === RUBY_CLASS).content, edited);

  await program.call(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true)))));
  await program.screenshot('workspace-edited');

  // At the window's minimum size, with a chat of two messages behind the closed drawer: the round chat button
  // and its counter lie over no other control, the open problem list's "Fechar" among them.
  const [windowId] = await productWindows();
  await resizeWindow(windowId, 1100, 700);
  await waitFor('the small window', async () => (await program.session.executeSync('return window.innerWidth')) === 1100);
  await click(program, '[data-testid=chat-button]');
  gateway.enqueue('chat', cannedAnswers.text('O brilho vale 5.'));
  await typeInto(program, 'chat-input', 'Quanto vale o brilho?');
  await click(program, '[data-testid=chat-send]');
  await waitFor('the answer in the chat', async () => /O brilho vale 5\./.test((await textOf(program, '[data-testid=chat-drawer]')) ?? ''));
  await click(program, '[data-testid=chat-button]');
  assert.equal(await textOf(program, '[data-testid=chat-badge]'), '2');
  await shown(program, '[data-testid=diagnostics-list]');
  await program.call(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true)))));
  await program.screenshot('workspace-chat-badge-minimum-size');
  const covered = await program.session.executeSync(`
    const round = document.querySelector('[data-testid=chat-button]');
    const boxes = [round, round.querySelector('[data-testid=chat-badge]')].map((e) => e.getBoundingClientRect());
    const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    return Array.from(document.querySelectorAll('button, a[href], input, select'))
      .filter((e) => !round.contains(e) && e.getClientRects().length > 0)
      .filter((e) => boxes.some((box) => meets(box, e.getBoundingClientRect())))
      .map((e) => e.getAttribute('aria-label') || e.getAttribute('data-testid') || e.textContent.trim());`);
  assert.deepEqual(covered, [], 'no control under the chat button or its counter');

  // Select all and type "{" (then a quote) and "x", as the keyboard does: the character replaces the text, and the next key
  // follows it instead of wiping it.
  const editor = await shown(program, '[data-testid=code-editor]');
  for (const key of ['{', '"']) {
    await program.session.executeSync(
      'const area = document.querySelector("[data-testid=code-editor]"); area.focus(); area.select();',
    );
    await program.session.sendKeys(editor, key);
    await program.session.sendKeys(editor, 'x');
    const typed = await program.session.executeSync(
      'const area = document.querySelector("[data-testid=code-editor]"); return [area.value, area.selectionStart, area.selectionEnd];',
    );
    assert.deepEqual(typed, [`${key}x`, 2, 2]);
    await waitFor('the typed text on disk', async () => (await readFile(onDisk, 'utf8').catch(() => '')) === `${key}x`);
  }
});
