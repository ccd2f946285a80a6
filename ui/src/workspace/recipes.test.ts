import { describe, expect, it } from 'vitest';
import { nextKeyLetter, parseCookingTime, parseCount, parseExperience, withItem, withTag } from './recipes';

describe('recipe fields', () => {
  it.each([
    ['', 1],
    ['abc', 1],
    ['0', 1],
    ['3', 3],
    ['-2', 1],
  ])('count %j becomes %d', (text, value) => expect(parseCount(text)).toBe(value));

  it.each([
    ['', 200],
    ['x', 200],
    ['0', 200],
    ['100', 100],
  ])('cooking time %j becomes %d', (text, value) => expect(parseCookingTime(text)).toBe(value));

  it('reads experience, 0 when unreadable', () => {
    expect(parseExperience('0.35')).toBe(0.35);
    expect(parseExperience('abc')).toBe(0);
  });

  it('keeps an item or a tag, never both, and the entry’s other keys', () => {
    expect(withItem({ tag: 't', count: 2 }, 'minecraft:stone')).toEqual({ item: 'minecraft:stone', count: 2 });
    expect(withTag({ item: 'i' }, 'c:gems')).toEqual({ tag: 'c:gems' });
  });

  it('names a new key by the key count, or the first free letter after a middle key was deleted', () => {
    expect(nextKeyLetter({})).toBe('A');
    expect(nextKeyLetter({ A: {} })).toBe('B');
    expect(nextKeyLetter({ A: {}, C: {} })).toBe('B');
    expect(nextKeyLetter({ B: {}, C: {} })).toBe('A');
    const all = Object.fromEntries(Array.from({ length: 26 }, (_, i) => [String.fromCharCode(65 + i), {}]));
    expect(nextKeyLetter(all)).toBeNull();
  });
});
