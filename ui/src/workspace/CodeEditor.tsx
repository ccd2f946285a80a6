// The code editor: react-simple-code-editor keeps a plain text area over its highlighted copy, so the browser
// keeps caret, selection and input methods while Prism only paints. The copy is one element per line, each
// highlighted once per text, so a keystroke in a long file repaints the line it changed.
import { forwardRef, memo, useId, useLayoutEffect, useMemo } from 'react';
import SimpleCodeEditor from 'react-simple-code-editor';
import { createLineHighlighter } from '../lib/prism';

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

// A line's own line break keeps the copy as tall as the text area, a last empty line included.
const PaintedLine = memo(function PaintedLine({ html }: { html: string }) {
  return <span dangerouslySetInnerHTML={{ __html: `${html}\n` }} />;
});

/** Keys that follow a line's text, so inserting or removing a line leaves the other lines' elements alone. */
function lineKeys(lines: readonly string[]): string[] {
  const seen = new Map<string, number>();
  return lines.map((line) => {
    const count = seen.get(line) ?? 0;
    seen.set(line, count + 1);
    return `${count}:${line}`;
  });
}

export const CodeEditor = forwardRef<HTMLTextAreaElement, CodeEditorProps>(function CodeEditor(
  { value, path, onChange },
  ref,
) {
  const language = editorLanguage(path);
  const highlightLines = useMemo(() => createLineHighlighter(language), [language]);
  const areaId = useId();
  // The library renders the text area; the page's tests and the viewer reach it by its test id and the ref.
  // Each file gets a text area of its own (see the key below), so this runs again on another path.
  useLayoutEffect(() => {
    const area = document.getElementById(areaId) as HTMLTextAreaElement | null;
    area?.setAttribute('data-testid', 'code-editor');
    area?.setAttribute('wrap', 'off');
    if (typeof ref === 'function') ref(area);
    else if (ref) ref.current = area;
  }, [areaId, path, ref]);

  const paint = (text: string) => {
    const lines = text.split('\n');
    const html = highlightLines(lines);
    const keys = lineKeys(lines);
    return html.map((line, index) => <PaintedLine key={keys[index]} html={line} />);
  };

  return (
    <Editor
      // Another file starts another undo history.
      key={path}
      className="code-editor"
      preClassName={`code-editor__paint language-${language}`}
      textareaClassName="code-editor__input"
      textareaId={areaId}
      value={value}
      onValueChange={onChange}
      highlight={paint}
      padding={16}
      tabSize={2}
      insertSpaces
    />
  );
});
