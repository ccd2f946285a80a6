// @vitest-environment node
import { expect, it } from 'vitest';
import { escapeRegExp } from './text';

it('escapes every character a regular expression treats specially', () => {
  const text = 'a.b*c+d?e^f$g{h}i(j)k|l[m]n\\o';
  expect(new RegExp(`^${escapeRegExp(text)}$`).test(text)).toBe(true);
  expect(new RegExp(escapeRegExp('mod.id')).test('modXid')).toBe(false);
  expect(escapeRegExp('plain-text_1')).toBe('plain-text_1');
});
