// @vitest-environment node
import { afterEach, expect, it, vi } from 'vitest';
import { randomId } from './localId';

afterEach(() => vi.restoreAllMocks());

it('gives short base-36 ids, never an empty one', () => {
  expect(randomId()).toMatch(/^[0-9a-z]{1,9}$/);
  vi.spyOn(Math, 'random').mockReturnValue(0);
  expect(randomId()).toBe('0');
});
