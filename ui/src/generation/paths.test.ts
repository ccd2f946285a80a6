// @vitest-environment node
// The relative-path rule checked against the shared vectors in tests/fixtures/rules (the native tests read
// the same file).
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { checkModPath } from './paths';

interface RelativePathCase {
  raw: string;
  path?: string;
  fault?: 'empty' | 'unsafe' | 'traversal';
}

const url = new URL('../../../tests/fixtures/rules/relative-paths.json', import.meta.url);
const { cases } = JSON.parse(readFileSync(fileURLToPath(url), 'utf8')) as { cases: RelativePathCase[] };

describe('checkModPath on the shared vectors', () => {
  it.each(cases)('%j', ({ raw, path, fault }) => {
    expect(checkModPath(raw)).toEqual(path === undefined ? { ok: false, reason: fault } : { ok: true, path });
  });
});
