// The real program's message boxes and file dialogs under Wine, parented to its window: the page's confirm
// answered by the user's button, its alert not awaited, and the folder pickers and the .jar save dialog
// cancelled.

import test from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';

import { waitFor, windowsWorld } from './lib/harness.mjs';

const IDOK = 1;
const IDCANCEL = 2;
const MESSAGE_TEXT = 65535; // the static control that holds a message box's text

async function started(t) {
  const world = await windowsWorld(t);
  const program = await world.start();
  const window = await waitFor('the program window', async () => {
    const info = await world.probe.window();
    return info.found && info.visible && info;
  });
  return { world, page: program.page, window };
}

const control = (dialog, id) => dialog.controls.find((c) => c.id === id);

test('confirm boxes answer the button pressed; an alert is not waited for, one box shows at a time', async (t) => {
  const { world, page, window } = await started(t);

  for (const [button, answer] of [
    [IDOK, true],
    [IDCANCEL, false],
  ]) {
    const asked = page.confirm('Tem certeza de que deseja excluir src/Main.java?');
    const box = await world.probe.dialog('Velkor Desktop');
    assert.equal(box.owner, window.hwnd, 'the box belongs to the window');
    assert.equal(control(box, MESSAGE_TEXT).text, 'Tem certeza de que deseja excluir src/Main.java?');
    assert.deepEqual(
      [control(box, IDOK)?.visible, control(box, IDCANCEL)?.visible],
      [true, true],
      'a confirm box has both answers',
    );
    await world.probe.press(box, button);
    assert.deepEqual(await asked, { value: answer });
  }

  // An alert has no answer; while it shows, the program goes on serving the page, and a confirm asked
  // meanwhile waits behind it.
  page.alert('Arquivo salvo.');
  const alert = await world.probe.dialog('Velkor Desktop');
  assert.equal(control(alert, MESSAGE_TEXT).text, 'Arquivo salvo.');
  assert.equal(control(alert, IDCANCEL), undefined, 'an alert has one button');
  assert.deepEqual(await page.invoke('state_store_read', { key: 'nada' }), { value: null });
  const later = page.confirm('Sair?');
  await sleep(500);
  assert.equal((await world.probe.ask('dialogs')).dialogs.length, 1, 'one box at a time');
  await world.probe.press(alert, IDOK);
  const next = await waitFor('the confirm after the alert', async () => {
    const found = (await world.probe.ask('dialogs')).dialogs.find((d) => control(d, MESSAGE_TEXT)?.text === 'Sair?');
    return found;
  });
  await world.probe.press(next, IDOK);
  assert.deepEqual(await later, { value: true });
});

test('the folder pickers and the .jar save dialog show their titles and answer null when cancelled', async (t) => {
  const { world, page, window } = await started(t);

  for (const [command, title] of [
    ['project_pick_folder', 'Selecione a pasta do projeto'],
    ['project_pick_workspace', 'Selecione a pasta workspace'],
  ]) {
    const picked = page.invoke(command);
    const dialog = await world.probe.dialog(title);
    assert.equal(dialog.owner, window.hwnd, `${title}: parented to the window`);
    await world.probe.press(dialog, IDCANCEL);
    assert.deepEqual(await picked, { value: null }, command);
  }

  // The save dialog proposes the mod's name with ".jar" and offers the one filter.
  const saving = page.invoke('build_pick_output_path', { payload: { suggestedFileName: 'meumod-1.0' } });
  const save = await world.probe.dialog('Salvar .jar do mod');
  assert.equal(save.owner, window.hwnd);
  assert.ok(
    save.controls.some((c) => c.class === 'Edit' && c.text === 'meumod-1.0.jar'),
    JSON.stringify(save.controls),
  );
  assert.ok(save.controls.some((c) => c.class === 'ComboBox' && c.text === 'Java Archive (.jar)'));
  await world.probe.press(save, IDCANCEL);
  assert.deepEqual(await saving, { value: null });
});
