// @vitest-environment node
// scripts/check-node against a `node` of each version that matters, put first on PATH.
import { execFile } from 'node:child_process';
import { chmod, mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

const run = promisify(execFile);
const SCRIPT = fileURLToPath(new URL('../../scripts/check-node', import.meta.url));
const NEEDED = 'needs Node.js 20.19 or newer (22.12 or newer in the 22 line)';

let dir = '';
beforeAll(async () => {
  dir = await mkdtemp(path.join(os.tmpdir(), 'check-node-'));
});
afterAll(() => rm(dir, { recursive: true, force: true }));

async function checkWith(version: string) {
  const bin = await mkdtemp(path.join(dir, 'bin-'));
  await writeFile(path.join(bin, 'node'), `#!/bin/sh\necho '${version}'\n`);
  await chmod(path.join(bin, 'node'), 0o755);
  try {
    await run('/bin/bash', [SCRIPT], { env: { PATH: `${bin}:/usr/bin:/bin` } });
    return { ok: true, said: '' };
  } catch (error) {
    return { ok: false, said: String((error as { stderr?: string }).stderr) };
  }
}

describe('check-node', () => {
  it.each([
    ['v18.19.0', false],
    ['v20.18.1', false],
    ['v20.19.0', true],
    ['v21.7.3', false],
    ['v22.11.0', false],
    ['v22.12.0', true],
    ['v24.1.0', true],
  ])('Node.js %s passes: %s', async (version, ok) => {
    const result = await checkWith(version);
    expect(result.ok).toBe(ok);
    if (!ok) {
      expect(result.said).toContain(`Node.js ${version} found`);
      expect(result.said).toContain(NEEDED);
    }
  });

  it('says what it needs when the answer is no version at all', async () => {
    const result = await checkWith('command not understood');
    expect(result.ok).toBe(false);
    expect(result.said).toContain('"command not understood", not a Node.js version');
  });
});
