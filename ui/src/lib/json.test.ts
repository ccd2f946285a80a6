// @vitest-environment node
import { expect, it } from 'vitest';
import { asRecord, isRecord, readJson } from './json';

it.each<[unknown, boolean]>([
  [{}, true],
  [{ a: 1 }, true],
  [Object.create(null), true],
  [[], false],
  [null, false],
  [undefined, false],
  ['{}', false],
  [1, false],
])('isRecord(%o) is %s', (value, record) => {
  expect(isRecord(value)).toBe(record);
  expect(asRecord(value)).toBe(record ? value : null);
});

it('reads a body as JSON, and answers null for one that is not', async () => {
  expect(await readJson(new Response('{"a":[1,"é"]}'))).toEqual({ a: [1, 'é'] });
  expect(await readJson(new Response('[1]'))).toEqual([1]);
  expect(await readJson(new Response('<html>'))).toBeNull();
  expect(await readJson(new Response(''))).toBeNull();
});
