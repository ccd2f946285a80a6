// A line difference of two texts for the side-by-side view. Common head and tail lines are matched first,
// so an edit in a large file leaves a small middle for the longest-common-subsequence table; a middle too
// large for the table is shown as removed and added whole rather than stalling the page.

export type DiffOp = { kind: 'same' | 'removed' | 'added'; text: string };

/** One row of the split view: the old line on the left, the new on the right (either may be absent). */
export interface SplitRow {
  kind: 'same' | 'changed';
  left?: { number: number; text: string; removed: boolean };
  right?: { number: number; text: string; added: boolean };
}

const MAX_TABLE_CELLS = 4_000_000;

export function diffLines(before: string, after: string): DiffOp[] {
  const a = before === '' ? [] : before.split('\n');
  const b = after === '' ? [] : after.split('\n');
  let head = 0;
  while (head < a.length && head < b.length && a[head] === b[head]) head++;
  let tail = 0;
  while (tail < a.length - head && tail < b.length - head && a[a.length - 1 - tail] === b[b.length - 1 - tail]) tail++;
  const midA = a.slice(head, a.length - tail);
  const midB = b.slice(head, b.length - tail);
  const ops: DiffOp[] = a.slice(0, head).map((text) => ({ kind: 'same', text }));
  if ((midA.length + 1) * (midB.length + 1) > MAX_TABLE_CELLS) {
    for (const text of midA) ops.push({ kind: 'removed', text });
    for (const text of midB) ops.push({ kind: 'added', text });
  } else {
    const n = midA.length;
    const m = midB.length;
    // lengths[i][j]: the common subsequence of midA[i..] and midB[j..], flattened.
    const lengths = new Uint32Array((n + 1) * (m + 1));
    for (let i = n - 1; i >= 0; i--) {
      for (let j = m - 1; j >= 0; j--) {
        lengths[i * (m + 1) + j] =
          midA[i] === midB[j]
            ? lengths[(i + 1) * (m + 1) + j + 1] + 1
            : Math.max(lengths[(i + 1) * (m + 1) + j], lengths[i * (m + 1) + j + 1]);
      }
    }
    let i = 0;
    let j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && midA[i] === midB[j]) {
        ops.push({ kind: 'same', text: midA[i++] });
        j++;
      } else if (i < n && (j === m || lengths[(i + 1) * (m + 1) + j] >= lengths[i * (m + 1) + j + 1])) {
        // On a tie the old line goes first, so a changed line reads as removed, then added.
        ops.push({ kind: 'removed', text: midA[i++] });
      } else {
        ops.push({ kind: 'added', text: midB[j++] });
      }
    }
  }
  for (const text of a.slice(a.length - tail)) ops.push({ kind: 'same', text });
  return ops;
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
