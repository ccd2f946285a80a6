import test from 'node:test';
import assert from 'node:assert/strict';

import { resolved, startProgram, waitFor } from './lib/program.mjs';
import { isWindowVisible, pressKey, waitForWindow } from './lib/x11.mjs';

test('the folder pickers open their native dialog and a cancelled dialog answers null', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
  const pickers = [
    ['workspace.pickFolder', 'Selecione a pasta do projeto'],
    ['workspace.pickWorkspace', 'Selecione a pasta workspace'],
  ];
  for (const [member, title] of pickers) {
    // The answer comes only when the dialog closes: start the call and keep its outcome in the page.
    await program.session.executeSync(
      `window.__e2ePick = { state: 'pending' };
       window.velkorDesktop.workspace[arguments[0]]().then(
         (value) => { window.__e2ePick = { state: 'resolved', value }; },
         (error) => { window.__e2ePick = { state: 'rejected', error: String(error) }; });`,
      [member.split('.')[1]],
    );
    const dialog = await waitForWindow(title);
    // The dialog holds only its own command: others are answered meanwhile.
    assert.equal(resolved(await program.bridge('storage.read', 'e2e.during-dialog')), null);
    assert.deepEqual(await program.session.executeSync('return window.__e2ePick'), { state: 'pending' }, member);

    await pressKey(dialog, 'Escape');
    const outcome = await waitFor(`${member} to answer`, async () => {
      const pick = await program.session.executeSync('return window.__e2ePick');
      return pick.state === 'pending' ? null : pick;
    });
    assert.deepEqual(outcome, { state: 'resolved', value: null }, member);
    assert.equal(await isWindowVisible(dialog), false, `${title}: the dialog is gone`);
  }
  // Picking stores nothing.
  assert.deepEqual(resolved(await program.bridge('workspace.listRecent')), { recentProjects: [], recentWorkspaces: [] });
});
