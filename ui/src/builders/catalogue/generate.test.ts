// @vitest-environment node
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { catalogueModuleText, parseRuns } from './generate.mjs';

describe('the catalogue generator', () => {
  it('wrote the committed data module', () => {
    const committed = readFileSync(fileURLToPath(new URL('./catalogueData.ts', import.meta.url)), 'utf8');
    expect(committed).toBe(catalogueModuleText());
  });

  it('refuses a run whose row count does not match its paths', () => {
    expect(() => parseRuns('base · Blocos (2): stone')).toThrow(/1 rows, not 2/);
    expect(() => parseRuns('1.22 · Blocos (1): stone')).toThrow(/unknown list/);
    expect(parseRuns('base · Música (1): music_disc_5').base).toEqual([
      { id: 'minecraft:music_disc_5', name: 'Music Disc (5)', category: 'Música' },
    ]);
  });
});
