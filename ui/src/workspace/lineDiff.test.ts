import { describe, expect, it } from 'vitest';
import { diffLines, splitRows } from './lineDiff';

describe('line difference', () => {
  it('finds changed lines between common ones and pairs them side by side', () => {
    const ops = diffLines('a\nb\nc\nd', 'a\nB\nc\nd\ne');
    expect(ops.map((op) => `${op.kind[0]}${op.text}`)).toEqual(['sa', 'rb', 'aB', 'sc', 'sd', 'ae']);
    const rows = splitRows(ops);
    expect(rows.map((row) => [row.left?.number, row.left?.text, row.right?.number, row.right?.text])).toEqual([
      [1, 'a', 1, 'a'],
      [2, 'b', 2, 'B'],
      [3, 'c', 3, 'c'],
      [4, 'd', 4, 'd'],
      [undefined, undefined, 5, 'e'],
    ]);
    expect(rows[1]).toMatchObject({ kind: 'changed', left: { removed: true }, right: { added: true } });
  });

  it('treats an empty previous text as no lines', () => {
    expect(diffLines('', 'x\ny').map((op) => op.kind)).toEqual(['added', 'added']);
    expect(diffLines('same', 'same').map((op) => op.kind)).toEqual(['same']);
  });

  it('keeps a large rewrite responsive and complete', () => {
    const before = Array.from({ length: 3000 }, (_, i) => `old ${i}`).join('\n');
    const after = Array.from({ length: 3000 }, (_, i) => `new ${i}`).join('\n');
    const ops = diffLines(before, after);
    expect(ops.filter((op) => op.kind === 'removed')).toHaveLength(3000);
    expect(ops.filter((op) => op.kind === 'added')).toHaveLength(3000);
  });
});
