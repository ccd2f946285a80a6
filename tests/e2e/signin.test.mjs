// Sign-in in the real window against the loopback stand-in of the maker's service: the gate locks without a
// session, a password sign-in opens it, a restart finds the session in the protected store, sign-out locks,
// and a hand-over link given to a second start signs in once although the program delivers it twice.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFile, readdir } from 'node:fs/promises';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { resolved, startProgram, waitFor } from './lib/program.mjs';
import { createServiceStandIn } from '../stand-ins/service/server.mjs';

const EMAIL = 'ana@example.com';
const PASSWORD = 'segredo-e2e-1';

// React keeps its own copy of an input's value; setting it through the native setter and announcing an input
// event is what typing does.
function typeInto(program, testId, value) {
  return program.call(
    (id, text) => {
      const input = document.querySelector(`[data-testid="${id}"]`);
      if (!input) throw new Error(`no input ${id}`);
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      setter.call(input, text);
      input.dispatchEvent(new Event('input', { bubbles: true }));
      return input.value;
    },
    testId,
    value,
  );
}

async function click(program, testId) {
  const element = await waitFor(`[data-testid=${testId}]`, () => program.session.findElement(`[data-testid=${testId}]`));
  await program.session.click(element);
}

const shown = (program, testId) =>
  waitFor(`[data-testid=${testId}] to be shown`, () => program.session.findElement(`[data-testid=${testId}]`));

// Every file of the data folder and the page's browser storage, searched for the service's tokens.
async function assertTokensOnlyProtected(program, tokens) {
  const files = (await readdir(program.appDataDir, { recursive: true, withFileTypes: true }))
    .filter((entry) => entry.isFile())
    .map((entry) => path.join(entry.parentPath ?? entry.path, entry.name));
  for (const file of files) {
    const bytes = await readFile(file);
    for (const token of tokens) assert.equal(bytes.includes(token), false, `${file} holds a token`);
  }
  const storage = resolved(await program.call(() => JSON.stringify({ ...localStorage, ...sessionStorage })));
  for (const token of tokens) assert.equal(storage.includes(token), false, 'browser storage holds a token');
}

test('sign-in, restart, sign-out and a hand-over through a second start', async (t) => {
  const service = createServiceStandIn();
  await service.listen();
  t.after(() => service.close());
  service.addUser(EMAIL, PASSWORD);
  const env = { VELKOR_DESKTOP_API_BASE_STABLE: `${service.url}/` };

  const first = await startProgram(t, { name: 'signin first start', env });
  await shown(first, 'session-locked');
  await shown(first, 'login-dialog');
  // The update check may go out at start, signed in or not; nothing else may, and nothing carries credentials.
  const early = service.log.filter((entry) => entry.path !== '/api/desktop/update/latest');
  assert.deepEqual(early, [], 'no request without a stored session but the update check');
  assert.ok(service.log.every((entry) => !entry.headers.authorization && !entry.headers.cookie));
  await sleep(500);
  await first.screenshot('locked');

  await typeInto(first, 'login-email', EMAIL);
  await typeInto(first, 'login-password', PASSWORD);
  await click(first, 'login-submit');
  await shown(first, 'session-sign-out');
  assert.equal(await first.session.findElement('[data-testid=login-dialog]'), null, 'the dialog closed');

  const [login] = service.requests('/api/desktop/auth/login');
  assert.equal(login.headers.origin, 'velkor-app://localhost', 'the page calls the configured base');
  assert.deepEqual(JSON.parse(login.body), { email: EMAIL, password: PASSWORD });
  const stored = resolved(await first.bridge('auth.secureGetSession'));
  assert.match(stored.accessToken, /^at-/);
  assert.equal(JSON.parse(stored.userJson).email, EMAIL);
  await assertTokensOnlyProtected(first, [stored.accessToken, stored.refreshToken]);
  await first.close({ keepFiles: true });

  // The next start finds the session in the protected store and the service confirms it.
  service.log.length = 0;
  const second = await startProgram(t, { name: 'signin second start', reuse: first, env });
  await shown(second, 'session-sign-out');
  const [me] = service.requests('/api/desktop/me');
  assert.equal(me.headers.authorization, `Bearer ${stored.accessToken}`);

  // Sign-out tells the service, forgets the session and locks the gate.
  await click(second, 'session-sign-out');
  await shown(second, 'session-locked');
  const [logout] = service.requests('/api/desktop/auth/logout');
  assert.deepEqual(JSON.parse(logout.body), { refreshToken: stored.refreshToken });
  assert.equal(resolved(await second.bridge('auth.secureGetSession')), null);

  // A hand-over from the web site arrives through a second start: delivered twice, exchanged once.
  const handoff = service.issueHandoff('web@example.com');
  const handed = await second.secondStart([`velkor://auth/callback?handoff=${handoff}`]);
  assert.equal(handed.code, 0, handed.output);
  await shown(second, 'session-sign-out');
  await sleep(1_000);
  assert.equal(service.requests('/api/desktop/auth/handoff/exchange').length, 1);
  const account = await second.session.findElement('[data-testid=session-account-button]');
  assert.equal((await second.session.elementText(account)).trim(), 'web');
  assert.equal(JSON.parse(resolved(await second.bridge('auth.secureGetSession')).userJson).email, 'web@example.com');
});
