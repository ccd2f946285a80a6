// Where the key of the protected session lives: in the Secret Service of the session bus (the keyring
// daemon that tests/e2e/run starts), never in the data folder.

import test from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, readFile, readdir, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';

import { resolved, startProgram } from './lib/program.mjs';

const run = promisify(execFile);

const SESSION = { accessToken: 'acesso-chave-e2e-51c0', refreshToken: 'renovacao-chave-e2e-9d3e', userJson: null };
const GITHUB = 'ghp_e2eChaveDoChaveiro0123';

/** The keyring items that hold the program's key (object paths), as the Secret Service lists them. */
async function keyringItems() {
  const { stdout } = await run('gdbus', [
    'call',
    '--session',
    '--dest',
    'org.freedesktop.secrets',
    '--object-path',
    '/org/freedesktop/secrets',
    '--method',
    'org.freedesktop.Secret.Service.SearchItems',
    "{'xdg:schema': 'dev.velkor.Desktop.ProtectionKey', 'purpose': 'session-protection'}",
  ]);
  return stdout.match(/\/org\/freedesktop\/secrets\/collection\/[^'"]+/g) ?? [];
}

const head = async (file) => (await readFile(file)).subarray(0, 4).toString('latin1');

test('the key is kept by the Secret Service, and the data folder alone opens nothing', async (t) => {
  const program = await startProgram(t, { name: 'session key in the keyring' });
  await program.waitForBridge();
  const auth = path.join(program.appDataDir, 'auth');
  assert.equal(resolved(await program.bridge('auth.secureSetSession', SESSION)), true);
  assert.equal(resolved(await program.bridge('auth.secureSetGithubToken', GITHUB)), true);
  assert.deepEqual(resolved(await program.bridge('auth.secureGetSession')), SESSION);

  assert.deepEqual((await readdir(auth)).sort(), ['github-token.dpapi', 'session.dpapi'], 'no key in the data folder');
  assert.equal(await head(path.join(auth, 'session.dpapi')), 'VKS1', 'sealed under the keyring key');
  assert.equal(existsSync(path.join(program.dirs.home, '.config', 'VelkorAI', 'protector.key')), false);
  const items = await keyringItems();
  assert.equal(items.length > 0, true, 'the login keyring holds the key');
  assert.ok(items.every((item) => item.startsWith('/org/freedesktop/secrets/collection/login/')), items.join(' '));
  const copies = await Promise.all(['session.dpapi', 'github-token.dpapi'].map((name) => readFile(path.join(auth, name))));
  await program.close();

  // The same files where that keyring is not there: nothing opens, and nothing is deleted for it.
  const elsewhere = await startProgram(t, {
    name: 'session key copy without the keyring',
    env: { DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(program.dir, 'no-bus')}` },
  });
  await elsewhere.waitForBridge();
  const copy = path.join(elsewhere.appDataDir, 'auth');
  await mkdir(copy, { recursive: true });
  await writeFile(path.join(copy, 'session.dpapi'), copies[0]);
  await writeFile(path.join(copy, 'github-token.dpapi'), copies[1]);
  assert.equal(resolved(await elsewhere.bridge('auth.secureGetSession')), null);
  assert.equal(resolved(await elsewhere.bridge('auth.secureGetGithubToken')), null);
  assert.equal(existsSync(path.join(copy, 'session.dpapi')), true, 'kept for when the keyring answers');
});
