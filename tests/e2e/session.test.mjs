import test from 'node:test';
import assert from 'node:assert/strict';
import { readFile, readdir, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';

import { resolved, startProgram } from './lib/program.mjs';

const ACCESS = 'acesso-e2e-3f9c1a';
const REFRESH = 'renovacao-e2e-7b2d4e';
const GITHUB = 'ghp_e2eTokenDeTeste0123456789';

// No file of the data folder may hold a secret in any plain form.
async function assertNoSecretInClear(dataDir, secrets) {
  const files = (await readdir(dataDir, { recursive: true, withFileTypes: true }))
    .filter((entry) => entry.isFile())
    .map((entry) => path.join(entry.parentPath ?? entry.path, entry.name));
  assert.ok(files.length > 0, 'the data folder holds files');
  for (const file of files) {
    const bytes = await readFile(file);
    for (const secret of secrets) {
      for (const form of [secret, Buffer.from(secret).toString('base64'), Buffer.from(secret).toString('hex')]) {
        assert.equal(bytes.includes(form), false, `${path.relative(dataDir, file)} holds ${secret} in the clear`);
      }
    }
  }
}

test('the sign-in session is kept protected and survives a restart', async (t) => {
  const first = await startProgram(t, { name: 'session first start' });
  await first.waitForBridge();
  const sessionFile = path.join(first.appDataDir, 'auth', 'session.dpapi');

  assert.equal(resolved(await first.bridge('auth.secureGetSession')), null, 'no session at first');
  assert.equal(existsSync(sessionFile), false);

  // Tokens are stored trimmed; a blank profile is stored as none.
  const stored = { accessToken: ACCESS, refreshToken: REFRESH, userJson: null };
  assert.equal(
    resolved(await first.bridge('auth.secureSetSession', { accessToken: ` ${ACCESS}\n`, refreshToken: `\t${REFRESH} `, userJson: '   ' })),
    true,
  );
  assert.deepEqual(Object.entries(resolved(await first.bridge('auth.secureGetSession'))), Object.entries(stored));
  assert.ok((await readFile(sessionFile)).length > 0, 'the session file is written');
  await assertNoSecretInClear(first.appDataDir, [ACCESS, REFRESH]);

  // A session with a blank token is refused and the stored one stays.
  assert.deepEqual(await first.bridge('auth.secureSetSession', { accessToken: '  ', refreshToken: 'x' }), {
    ok: false,
    kind: 'string',
    error: 'Sessão inválida para persistência segura.',
  });

  assert.equal(resolved(await first.bridge('auth.secureSetGithubToken', `  ${GITHUB} `)), true);
  assert.equal(resolved(await first.bridge('auth.secureGetGithubToken')), GITHUB);
  await assertNoSecretInClear(first.appDataDir, [ACCESS, REFRESH, GITHUB]);
  await first.close({ keepFiles: true });

  // The next start of the program reads both entries back.
  const second = await startProgram(t, { name: 'session second start', reuse: first });
  await second.waitForBridge();
  const user = JSON.stringify({ nome: 'Ana', email: 'ana@example.com' });
  assert.deepEqual(resolved(await second.bridge('auth.secureGetSession')), stored);
  assert.equal(resolved(await second.bridge('auth.secureGetGithubToken')), GITHUB);
  assert.equal(resolved(await second.bridge('auth.secureSetSession', { ...stored, userJson: user })), true);
  assert.deepEqual(resolved(await second.bridge('auth.secureGetSession')), { ...stored, userJson: user });

  for (let i = 0; i < 2; i++) {
    assert.equal(resolved(await second.bridge('auth.secureClearSession')), true, 'clearing answers true');
    assert.equal(resolved(await second.bridge('auth.secureClearGithubToken')), true, 'clearing answers true');
  }
  assert.equal(existsSync(sessionFile), false);
  assert.equal(resolved(await second.bridge('auth.secureGetSession')), null);
  assert.equal(resolved(await second.bridge('auth.secureGetGithubToken')), null);
});

test('an unusable session file is removed and no session is answered', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
  const sessionFile = path.join(program.appDataDir, 'auth', 'session.dpapi');
  assert.equal(resolved(await program.bridge('auth.secureSetSession', { accessToken: ACCESS, refreshToken: REFRESH })), true);
  const genuine = await readFile(sessionFile);

  const damaged = [
    ['an empty file', Buffer.alloc(0)],
    ['plain session JSON', Buffer.from(JSON.stringify({ accessToken: ACCESS, refreshToken: REFRESH, userJson: null }))],
    ['a protected text with one byte changed', Buffer.from(genuine.map((b, i) => (i === genuine.length - 1 ? b ^ 1 : b)))],
    ['a cut protected text', genuine.subarray(0, Math.floor(genuine.length / 2))],
  ];
  for (const [what, bytes] of damaged) {
    await writeFile(sessionFile, bytes);
    assert.equal(resolved(await program.bridge('auth.secureGetSession'), what), null, what);
    assert.equal(existsSync(sessionFile), false, `${what}: the file is removed`);
  }
});
