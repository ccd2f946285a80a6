// The installed program under Wine, run by tests/windows/installer.test.sh between the silent install and the
// silent uninstall, in that script's fresh prefix (VELKOR_WIN_PROGRAM names the installed velkor-desktop.exe):
// it starts with the tests' page in place of its web view, and a second start through the command line that
// the velkor scheme registered hands it a link. Wine's own opener does not read the per-user scheme (see the
// script), so the registered command line is read back and run as Windows' opener runs it. Last, the page
// stores a value, which the uninstaller must leave in the data folder.

import test from 'node:test';
import assert from 'node:assert/strict';
import { realpath } from 'node:fs/promises';

import { settings, waitFor, windowsWorld } from './lib/harness.mjs';

const CALLBACK = 'velkor://auth/callback?code=installed&state=1';
const COMMAND_KEY = 'HKCU\\Software\\Classes\\velkor\\shell\\open\\command';

/** A command line's arguments as Windows' own rules split this one: each a quoted text or a blank-free run. */
function splitCommandLine(line) {
  return [...line.matchAll(/"([^"]*)"|(\S+)/g)].map((m) => m[1] ?? m[2]);
}

test('the installed program starts, and a second start through the velkor scheme hands it the link', async (t) => {
  const world = await windowsWorld(t);
  const { page } = await world.start();
  await waitFor('the program window', async () => (await world.probe.window()).visible);
  assert.equal(typeof (await page.listen('velkor://oauth-callback')).value, 'number');

  const { stdout } = await world.wine(['reg', 'query', COMMAND_KEY, '/ve']);
  const command = /REG_SZ\s+(.*)$/m.exec(stdout.replace(/\r/g, ''))?.[1];
  assert.ok(command, `the scheme's command in ${stdout}`);
  const [program, ...args] = splitCommandLine(command.replaceAll('%1', CALLBACK));
  assert.deepEqual(args, [CALLBACK]);
  // The command names the installed program, as Windows sees it through Wine's drives.
  const installed = await realpath((await world.wine(['winepath', '-u', program])).stdout.trim());
  assert.equal(installed, await realpath(settings.program), `${program} is the installed program`);

  // world.wine waits for the second start to end, and fails unless it ends with 0.
  await world.wine([program, ...args]);
  await waitFor('the link handed over', () => page.eventsNamed('velkor://oauth-callback').length === 2);
  assert.deepEqual(
    page.eventsNamed('velkor://oauth-callback').map((e) => e.payload),
    [CALLBACK, CALLBACK],
  );
  assert.deepEqual(await page.invoke('auth_consume_pending_oauth_callback'), { value: CALLBACK });

  // Something of the user's in the data folder, which the uninstaller must leave.
  assert.deepEqual(await page.invoke('state_store_write', { payload: { key: 'installer-test', value: 'kept' } }), {
    value: true,
  });
});
