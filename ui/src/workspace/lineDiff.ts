// A line difference of two texts for the side-by-side view, on jsdiff. An edit larger than the search allows
// (a rewrite of a large file) is shown as its common head and tail around the rest removed and added whole,
// rather than stalling the page.
import { diffArrays } from 'diff';

export type DiffOp = { kind: 'same' | 'removed' | 'added'; text: string };

/** One row of the split view: the old line on the left, the new on the right (either may be absent). */
export interface SplitRow {
  kind: 'same' | 'changed';
  left?: { number: number; text: string; removed: boolean };
  right?: { number: number; text: string; added: boolean };
}

const MAX_EDIT_LENGTH = 1_000;

export function diffLines(before: string, after: string): DiffOp[] {
  const a = before === '' ? [] : before.split('\n');
  const b = after === '' ? [] : after.split('\n');
  const changes = diffArrays(a, b, { maxEditLength: MAX_EDIT_LENGTH });
  if (changes) {
    return changes.flatMap((change) => {
      const kind = change.added ? 'added' : change.removed ? 'removed' : 'same';
      return change.value.map((text) => ({ kind, text }));
    });
  }
  let head = 0;
  while (head < a.length && head < b.length && a[head] === b[head]) head++;
  let tail = 0;
  while (tail < a.length - head && tail < b.length - head && a[a.length - 1 - tail] === b[b.length - 1 - tail]) tail++;
  return [
    ...a.slice(0, head).map((text) => ({ kind: 'same' as const, text })),
    ...a.slice(head, a.length - tail).map((text) => ({ kind: 'removed' as const, text })),
    ...b.slice(head, b.length - tail).map((text) => ({ kind: 'added' as const, text })),
    ...a.slice(a.length - tail).map((text) => ({ kind: 'same' as const, text })),
  ];
}

/** Pairs each run of removed lines with the run of added lines that follows it. */
export function splitRows(ops: readonly DiffOp[]): SplitRow[] {
  const rows: SplitRow[] = [];
  let left = 0;
  let right = 0;
  let index = 0;
  while (index < ops.length) {
    const op = ops[index];
    if (op.kind === 'same') {
      rows.push({
        kind: 'same',
        left: { number: ++left, text: op.text, removed: false },
        right: { number: ++right, text: op.text, added: false },
      });
      index++;
      continue;
    }
    const removed: string[] = [];
    const added: string[] = [];
    while (index < ops.length && ops[index].kind !== 'same') {
      (ops[index].kind === 'removed' ? removed : added).push(ops[index].text);
      index++;
    }
    for (let k = 0; k < Math.max(removed.length, added.length); k++) {
      rows.push({
        kind: 'changed',
        left: k < removed.length ? { number: ++left, text: removed[k], removed: true } : undefined,
        right: k < added.length ? { number: ++right, text: added[k], added: true } : undefined,
      });
    }
  }
  return rows;
}
