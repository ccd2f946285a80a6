// A plain text area laid exactly over its highlighted copy: the browser keeps caret, selection, undo and
// input methods, and Prism only paints. Only Prism's escaped output reaches innerHTML.
import { forwardRef, useMemo, type KeyboardEvent } from 'react';
import { highlightCode } from '../generation/chat/prism';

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

export const CodeEditor = forwardRef<HTMLTextAreaElement, CodeEditorProps>(function CodeEditor(
  { value, path, onChange },
  ref,
) {
  const language = editorLanguage(path);
  // A final line break needs a character after it, or the painted copy is one line shorter than the area.
  const html = useMemo(() => `${highlightCode(value, language)}\n`, [value, language]);
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Tab' || event.shiftKey || event.ctrlKey || event.altKey || event.metaKey) return;
    event.preventDefault();
    const area = event.currentTarget;
    const { selectionStart, selectionEnd } = area;
    const next = `${value.slice(0, selectionStart)}  ${value.slice(selectionEnd)}`;
    onChange(next);
    requestAnimationFrame(() => area.setSelectionRange(selectionStart + 2, selectionStart + 2));
  };
  return (
    <div className="code-editor">
      <pre className={`code-editor__paint language-${language}`} aria-hidden="true">
        <code dangerouslySetInnerHTML={{ __html: html }} />
      </pre>
      <textarea
        ref={ref}
        className="code-editor__input"
        value={value}
        spellCheck={false}
        autoCapitalize="off"
        autoComplete="off"
        autoCorrect="off"
        wrap="off"
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
        data-testid="code-editor"
      />
    </div>
  );
});
