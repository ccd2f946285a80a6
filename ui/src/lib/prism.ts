// The page's one Prism setup: the grammars that the chat's code blocks and the code editor name. Only Prism's
// escaped output ever reaches innerHTML; a language without a grammar is escaped here as plain text.
import Prism from 'prismjs';
import 'prismjs/components/prism-clike';
import 'prismjs/components/prism-java';
import 'prismjs/components/prism-groovy';
import 'prismjs/components/prism-bash';
import 'prismjs/components/prism-json';
import 'prismjs/components/prism-properties';
import './prism.css';

export function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

/** The code as highlighted HTML in the grammar of the language, or escaped as it is without one. */
export function highlight(code: string, language: string): string {
  const grammar = language ? Prism.languages[language] : undefined;
  return grammar ? Prism.highlight(code, grammar, language) : escapeHtml(code);
}

// What an unfinished line hands to the next: nothing, a block comment, or a text block opened with """ (Java,
// Groovy) or ''' (Groovy).
type Carry = '' | '/*' | '"""' | "'''";

const CLOSER: Record<Exclude<Carry, ''>, string> = { '/*': '*/', '"""': '"""', "'''": "'''" };
const TOKEN: Record<Exclude<Carry, ''>, string> = { '/*': 'comment', '"""': 'string', "'''": 'string' };

/** Where a carried construct ends in the line (just after its closer), or -1 when it runs past the line. */
function closeAt(line: string, from: number, carry: Exclude<Carry, ''>): number {
  const closer = CLOSER[carry];
  for (let i = from; i < line.length; i++) {
    if (carry !== '/*' && line[i] === '\\') i++;
    else if (line.startsWith(closer, i)) return i + closer.length;
  }
  return -1;
}

/** The end of a one-line string or character literal opened at `start`. */
function literalEnd(line: string, start: number): number {
  const quote = line[start];
  for (let i = start + 1; i < line.length; i++) {
    if (line[i] === '\\') i++;
    else if (line[i] === quote) return i + 1;
  }
  return line.length;
}

interface LineScan {
  /** The end of the part that continues the previous line's construct (0 when nothing was carried in). */
  headEnd: number;
  /** Where a construct left open at the end of the line starts, or the line's length. */
  tailStart: number;
  carryOut: Carry;
}

function scanLine(line: string, carryIn: Carry, tripleQuotes: "'''" | '"""' | ''): LineScan {
  let i = 0;
  let headEnd = 0;
  if (carryIn) {
    const end = closeAt(line, 0, carryIn);
    if (end < 0) return { headEnd: line.length, tailStart: line.length, carryOut: carryIn };
    i = headEnd = end;
  }
  while (i < line.length) {
    const c = line[i];
    if (c === '/' && line[i + 1] === '/') break;
    let opened: Carry = '';
    if (c === '/' && line[i + 1] === '*') opened = '/*';
    else if (line.startsWith('"""', i) && tripleQuotes) opened = '"""';
    else if (line.startsWith("'''", i) && tripleQuotes === "'''") opened = "'''";
    if (opened) {
      const end = closeAt(line, i + (opened === '/*' ? 2 : 3), opened);
      if (end < 0) return { headEnd, tailStart: i, carryOut: opened };
      i = end;
    } else if (c === '"' || c === "'") {
      i = literalEnd(line, i);
    } else {
      i++;
    }
  }
  return { headEnd, tailStart: line.length, carryOut: '' };
}

/** Where two versions of a text's lines differ: lines [start, endBefore) of the old became [start, endAfter). */
export function changedLines(
  before: readonly string[],
  after: readonly string[],
): { start: number; endBefore: number; endAfter: number } {
  const shorter = Math.min(before.length, after.length);
  let start = 0;
  while (start < shorter && before[start] === after[start]) start++;
  let endBefore = before.length;
  let endAfter = after.length;
  while (endBefore > start && endAfter > start && before[endBefore - 1] === after[endAfter - 1]) {
    endBefore--;
    endAfter--;
  }
  return { start, endBefore, endAfter };
}

interface LineEntry {
  scan: LineScan | null;
  html: string | null;
  carryOut: Carry;
}

/**
 * Highlights a text line by line, keeping each line's HTML by its text and what the line before left open, so
 * an edit highlights again only the lines it touched. Block comments and text blocks that span lines keep
 * their colour on every line they cover. Given a window (`from` to `to`, lines from 0), only the lines in it are
 * highlighted (the others are only scanned for what they leave open) and the others answer an empty text.
 * The lines of the call before are kept too: an edit looks up only the lines it changed, and the lines after
 * them keep what they had as long as they start as they did.
 */
export function createLineHighlighter(
  language: string,
): (lines: readonly string[], from?: number, to?: number) => string[] {
  const tripleQuotes = language === 'groovy' ? "'''" : language === 'java' ? '"""' : '';
  const multiLine = language === 'java' || language === 'groovy' || language === 'clike' || language === 'json';
  // One cache per construct carried in, each keyed by the line's text; a line's HTML is made when first shown.
  const caches = new Map<Carry, Map<string, LineEntry>>();
  const CACHE_LIMIT = 50_000;
  const lookUp = (line: string, carry: Carry): LineEntry => {
    let cache = caches.get(carry);
    if (!cache || cache.size > CACHE_LIMIT) caches.set(carry, (cache = new Map()));
    let entry = cache.get(line);
    if (!entry) {
      const scan = multiLine ? scanLine(line, carry, tripleQuotes) : null;
      entry = { scan, html: null, carryOut: scan ? scan.carryOut : '' };
      cache.set(line, entry);
    }
    return entry;
  };
  // The last call's lines, each line's entry and what was carried into it.
  let lastLines: readonly string[] = [];
  let lastEntries: LineEntry[] = [];
  let lastCarries: Carry[] = [];
  return (lines, from = 0, to = lines.length) => {
    const { start, endBefore, endAfter } = changedLines(lastLines, lines);
    const entries: LineEntry[] = lastEntries.slice(0, start);
    const carries: Carry[] = lastCarries.slice(0, start);
    let carry: Carry = start > 0 ? lastEntries[start - 1].carryOut : '';
    let index = start;
    for (; index < lines.length; index++) {
      // Past the edit, a line that starts as it did keeps its entry, and so do all after it.
      const old = index - endAfter + endBefore;
      if (index >= endAfter && lastCarries[old] === carry) {
        for (let rest = old; rest < lastEntries.length; rest++) {
          entries.push(lastEntries[rest]);
          carries.push(lastCarries[rest]);
        }
        break;
      }
      const entry = lookUp(lines[index], carry);
      entries.push(entry);
      carries.push(carry);
      carry = entry.carryOut;
    }
    // A copy: the caller may change its array afterwards.
    lastLines = lines.slice();
    lastEntries = entries;
    lastCarries = carries;

    const html = new Array<string>(lines.length).fill('');
    for (let at = Math.max(0, from); at < Math.min(to, lines.length); at++) {
      const entry = entries[at];
      if (entry.html === null) {
        const line = lines[at];
        const scan = entry.scan;
        const carriedIn = carries[at];
        const wrap = (text: string, kind: Carry) =>
          text && kind ? `<span class="token ${TOKEN[kind]}">${escapeHtml(text)}</span>` : '';
        entry.html = !scan
          ? highlight(line, language)
          : wrap(line.slice(0, scan.headEnd), carriedIn) +
            (scan.tailStart > scan.headEnd ? highlight(line.slice(scan.headEnd, scan.tailStart), language) : '') +
            wrap(line.slice(scan.tailStart), scan.carryOut);
      }
      html[at] = entry.html;
    }
    return html;
  };
}
