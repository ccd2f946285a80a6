// The code editor: react-simple-code-editor keeps a plain text area over its highlighted copy, so the browser
// keeps caret, selection and input methods while Prism only paints. Each line of the copy is highlighted once
// per text and drawn in runs of lines, so a keystroke in a long file repaints the line it changed.
import { forwardRef, memo, useId, useLayoutEffect, useMemo, useState, type KeyboardEvent } from 'react';
import SimpleCodeEditor from 'react-simple-code-editor';
import { changedLines, createLineHighlighter } from '../lib/prism';

// The package is CommonJS carrying an ES default export: the test runner hands over the component, the page's
// bundle the module object around it.
const Editor = (SimpleCodeEditor as unknown as { default?: typeof SimpleCodeEditor }).default ?? SimpleCodeEditor;

/** The grammar by path: Java, JSON, Groovy for Gradle and properties files, else the C-like one. */
export function editorLanguage(path: string | null | undefined): string {
  if (!path) return 'clike';
  if (path.endsWith('.java')) return 'java';
  if (path.endsWith('.json')) return 'json';
  if (path.endsWith('.gradle') || path.endsWith('.properties')) return 'groovy';
  return 'clike';
}

interface CodeEditorProps {
  value: string;
  path: string;
  onChange(value: string): void;
}

const CHUNK_LINES = 100;
/** The painted copy's padding, as the editor is given it below. */
const PAINT_PADDING = 16;

// A character from U+1100 on (the wide scripts, emoji) takes up to two columns of a monospaced font.
const WIDE = /[\u1100-\uffff]|[\ud800-\udbff][\udc00-\udfff]/g;
const ANY_WIDE = /[\u1100-\uffff]/;

/** The columns of a line, a wide character counted twice, a tab as its stop. */
function lineColumns(line: string, tabSize: number): number {
  let columns = line.length;
  if (line.includes('\t')) columns += (line.split('\t').length - 1) * (tabSize - 1);
  if (ANY_WIDE.test(line)) columns += line.match(WIDE)?.length ?? 0;
  return columns;
}

/**
 * The columns of the longest line over the versions of one text, given as its lines: each version measures
 * only the lines that differ from the one before.
 */
export function createLongestLine(tabSize = 2): (lines: readonly string[]) => number {
  let lastLines: readonly string[] = [];
  let lastColumns: number[] = [];
  return (lines) => {
    const { start, endBefore, endAfter } = changedLines(lastLines, lines);
    const columns = lastColumns.slice(0, start);
    for (let index = start; index < endAfter; index++) columns.push(lineColumns(lines[index], tabSize));
    for (let index = endBefore; index < lastColumns.length; index++) columns.push(lastColumns[index]);
    lastLines = lines.slice();
    lastColumns = columns;
    let longest = 0;
    for (const width of columns) if (width > longest) longest = width;
    return longest;
  };
}

/** The keys (by key code, as the library reads them) that the library wraps a selection with. */
const WRAPPING_KEY_CODES = new Set([57, 219, 222, 192]);

/**
 * Typing a character over a selection replaces the selection, as in any text field: the library would wrap
 * it in a pair of brackets or quotes instead and leave it selected, so that the next key wipes it. The
 * browser's own insertion keeps the undo history; where it has none, the text is set directly.
 */
function replaceSelectionOnKey(event: KeyboardEvent<HTMLElement>, onChange: (value: string) => void) {
  const area = event.currentTarget;
  if (!(area instanceof HTMLTextAreaElement)) return;
  const { selectionStart, selectionEnd, value } = area;
  if (selectionStart === selectionEnd || event.key.length !== 1) return;
  if (event.ctrlKey || event.metaKey || event.altKey || !WRAPPING_KEY_CODES.has(event.keyCode)) return;
  event.preventDefault();
  if (typeof document.execCommand === 'function' && document.execCommand('insertText', false, event.key)) return;
  const next = value.slice(0, selectionStart) + event.key + value.slice(selectionEnd);
  area.value = next;
  area.selectionStart = area.selectionEnd = selectionStart + 1;
  onChange(next);
}

/**
 * React writes a controlled text area's text on every change twice: its value, and its default value, which
 * is the element's child text. The second replaces a text node of the whole file under the text area, which
 * the browser then takes in again, costing a frame's time on a large file for something that only a form's
 * reset reads (the editor is in no form). The area's default value is kept here instead; what it shows is
 * its value, which React still writes whenever the text changes from elsewhere.
 */
function keepDefaultValue(area: HTMLTextAreaElement): void {
  let kept = area.defaultValue;
  Object.defineProperty(area, 'defaultValue', {
    configurable: true,
    get: () => kept,
    set: (next: string) => {
      kept = next;
    },
  });
}

/** Keys that follow a line's text, so a line coming in or going out leaves the other lines' elements alone. */
function lineKeys(html: readonly string[]): string[] {
  const seen = new Map<string, number>();
  return html.map((line) => {
    const count = seen.get(line) ?? 0;
    seen.set(line, count + 1);
    return `${count}:${line}`;
  });
}

const sameLines = (a: { html: readonly string[] }, b: { html: readonly string[] }) =>
  a.html.length === b.html.length && a.html.every((line, index) => line === b.html[index]);

// A run of lines, drawn again only when one of its lines changed (a line's HTML comes from the highlighter's
// cache, so an unchanged line is the same string). Each line is a block of its own (see the stylesheet), so
// the browser lays out again only the line that changed; its line break gives an empty line its height.
const PaintedChunk = memo(function PaintedChunk({ html }: { html: readonly string[] }) {
  const keys = lineKeys(html);
  return (
    <span className="code-editor__chunk">
      {html.map((line, index) => (
        <span key={keys[index]} className="code-editor__line" dangerouslySetInnerHTML={{ __html: `${line}\n` }} />
      ))}
    </span>
  );
}, sameLines);

/** The space of `lines` lines that are not painted. */
function LineSpace({ height }: { height: number }) {
  return <span className="code-editor__space" style={{ height: `${height}px` }} />;
}

// Drawn again only for another text, path or handler: a render of the viewer around it (its checks, its
// toolbar) leaves the editor alone.
export const CodeEditor = memo(
  forwardRef<HTMLTextAreaElement, CodeEditorProps>(function CodeEditor({ value, path, onChange }, ref) {
    const language = editorLanguage(path);
    const highlightLines = useMemo(() => createLineHighlighter(language), [language]);
    const areaId = useId();
    // The library renders the text area; the page's tests and the viewer reach it by its test id and the ref.
    // Each file gets a text area of its own (see the key below), so this runs again on another path.
    useLayoutEffect(() => {
      const area = document.getElementById(areaId) as HTMLTextAreaElement | null;
      area?.setAttribute('data-testid', 'code-editor');
      area?.setAttribute('wrap', 'off');
      if (area) keepDefaultValue(area);
      if (typeof ref === 'function') ref(area);
      else if (ref) ref.current = area;
    }, [areaId, path, ref]);

    // The library sizes the text area in percentages of the editor, and the browser then lays a text area of
    // thousands of lines out again whenever any line of the painted copy changes. Sized in pixels, it is laid
    // out again only when the editor's size changes.
    useLayoutEffect(() => {
      const area = document.getElementById(areaId);
      const box = area?.parentElement;
      if (!area || !box || typeof ResizeObserver === 'undefined') return;
      const observer = new ResizeObserver(() => {
        area.style.setProperty('width', `${box.clientWidth}px`, 'important');
        area.style.setProperty('height', `${box.clientHeight}px`, 'important');
      });
      observer.observe(box);
      return () => observer.disconnect();
    }, [areaId, path]);

    // The text's lines, split once per text for the width and the paint.
    const textLines = useMemo(() => value.split('\n'), [value]);
    // The editor is as wide as its longest line, measured here: left to the browser (`max-content`), every key
    // would measure every line of a long file again.
    const longestLine = useMemo(() => createLongestLine(), []);
    const columns = useMemo(() => longestLine(textLines), [longestLine, textLines]);
    const style = useMemo(() => ({ width: `calc(${columns + 2}ch + 32px)` }), [columns]);

    // Only the runs of lines in sight (and one more above and below) are painted; the others are kept as
    // empty space of their height, so that a long file costs the browser what the screen shows.
    const [shown, setShown] = useState<{ first: number; last: number; lineHeight: number } | null>(null);
    useLayoutEffect(() => {
      const area = document.getElementById(areaId);
      const scroller = area?.closest('.code-viewer__body') ?? null;
      const paintBox = area?.parentElement?.querySelector('pre') ?? null;
      if (!scroller || !paintBox) return;
      const measure = () => {
        const lineHeight = parseFloat(getComputedStyle(paintBox).lineHeight);
        // Without a layout (the tests' document) every run is painted.
        if (!(lineHeight > 0) || scroller.clientHeight === 0) {
          setShown(null);
          return;
        }
        const top = Math.max(0, scroller.scrollTop - paintBox.offsetTop - PAINT_PADDING);
        const first = Math.max(0, Math.floor(top / lineHeight / CHUNK_LINES) - 1);
        const last = Math.floor((top + scroller.clientHeight) / lineHeight / CHUNK_LINES) + 1;
        setShown((old) =>
          old && old.first === first && old.last === last && old.lineHeight === lineHeight
            ? old
            : { first, last, lineHeight },
        );
      };
      measure();
      scroller.addEventListener('scroll', measure, { passive: true });
      const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
      observer?.observe(scroller);
      return () => {
        scroller.removeEventListener('scroll', measure);
        observer?.disconnect();
      };
    }, [areaId, path]);

    const paint = (text: string) => {
      const lines = text === value ? textLines : text.split('\n');
      const chunkCount = Math.ceil(lines.length / CHUNK_LINES);
      const first = shown ? Math.min(shown.first, chunkCount) : 0;
      const last = shown ? Math.min(shown.last, chunkCount - 1) : chunkCount - 1;
      const html = highlightLines(lines, first * CHUNK_LINES, (last + 1) * CHUNK_LINES);
      const chunks = [];
      const lineHeight = shown?.lineHeight ?? 0;
      if (first > 0) chunks.push(<LineSpace key="above" height={first * CHUNK_LINES * lineHeight} />);
      for (let chunk = first; chunk <= last; chunk += 1) {
        const start = chunk * CHUNK_LINES;
        chunks.push(<PaintedChunk key={start} html={html.slice(start, start + CHUNK_LINES)} />);
      }
      const below = lines.length - (last + 1) * CHUNK_LINES;
      if (below > 0) chunks.push(<LineSpace key="below" height={below * lineHeight} />);
      return chunks;
    };

    return (
      <Editor
        // Another file starts another undo history.
        key={path}
        className="code-editor prism-code"
        preClassName={`code-editor__paint language-${language}`}
        textareaClassName="code-editor__input"
        textareaId={areaId}
        style={style}
        value={value}
        onValueChange={onChange}
        onKeyDown={(event) => replaceSelectionOnKey(event, onChange)}
        highlight={paint}
        padding={PAINT_PADDING}
        tabSize={2}
        insertSpaces
      />
    );
  }),
);
