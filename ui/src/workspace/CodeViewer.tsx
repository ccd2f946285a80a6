// The open file: the editor with its static checks, the difference against the previous file, and the
// recipe visual editor. Mode, copy marker, list flag and kept selection are view state only; they reset when
// another file opens or the previous mod changes, never on an edit of the open file.
import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import { ArrowLeft, Check, Copy, Info, Sparkles } from 'lucide-react';
import { binaryContentSize, isBinaryFile } from '../mod/binaryTypes';
import type { ModFile } from '../mod/types';
import { Button } from '../ui/Button';
import { checkFile, type StaticCheckIssue } from '../mod/checks/static';
import { CodeEditor } from './CodeEditor';
import { DiagnosticsList } from './DiagnosticsList';
import { DiffView } from './DiffView';
import { isRecipePath, JsonVisualEditor } from './JsonVisualEditor';

export type ViewerMode = 'edit' | 'diff' | 'visual';

const COPIED_MS = 2_000;
const MIN_SELECTION = 5;
/** The difference view's sides: the mod before its last AI edit or restore, and as it is now. */
const DIFF_TITLES = { before: 'Versão anterior (antes da última mudança)', after: 'Versão atual' };

export interface CodeViewerProps {
  file: ModFile | null;
  previousFile: ModFile | null;
  /** A change of the previous mod resets the view even when the open file's previous copy is the same. */
  previousMod?: unknown;
  onFileChange(path: string, content: string): void;
  onAskAboutSelection(text: string): void;
  /** On the narrow layout only. */
  onBack?: () => void;
  /** The mod's game version, for the checks that depend on it. */
  gameVersion?: string;
}

/** The text selected in the editor's area, or else in the page. */
function selectedText(target: EventTarget | null): string {
  if (target instanceof HTMLTextAreaElement) return target.value.slice(target.selectionStart, target.selectionEnd);
  return window.getSelection()?.toString() ?? '';
}

const sameIssue = (a: StaticCheckIssue, b: StaticCheckIssue) =>
  a.line === b.line &&
  a.column === b.column &&
  a.severity === b.severity &&
  a.code === b.code &&
  a.message === b.message;

/** The previous run's list when this run found the same issues, so the list is not drawn again for nothing. */
function useSameIssues(issues: StaticCheckIssue[]): StaticCheckIssue[] {
  const [kept, setKept] = useState(issues);
  if (kept === issues) return kept;
  const same = kept.length === issues.length && kept.every((issue, index) => sameIssue(issue, issues[index]));
  if (same) return kept;
  setKept(issues);
  return issues;
}

/** Text this long is checked only once the typing pauses. */
const LARGE_TEXT = 64 * 1024;
const TYPING_PAUSE_MS = 300;

/**
 * The file as it stood when the typing last paused: at once for a small file, another file or the first text of
 * one; a large file's edits only after TYPING_PAUSE_MS without another.
 */
function useSettledFile(file: ModFile | null): ModFile | null {
  const [settled, setSettled] = useState(file);
  const immediate =
    !file || !settled || settled.path !== file.path || file.content.length < LARGE_TEXT || settled === file;
  useEffect(() => {
    if (immediate) return;
    const timer = setTimeout(() => setSettled(file), TYPING_PAUSE_MS);
    return () => clearTimeout(timer);
  }, [file, immediate]);
  if (immediate && settled !== file) setSettled(file);
  return immediate ? file : settled;
}

/** Moves the caret to the start of a line (from 1) and scrolls it into view. */
function goToLine(area: HTMLTextAreaElement | null, line: number): void {
  if (!area) return;
  const lines = area.value.split('\n');
  const target = Math.min(Math.max(line, 1), lines.length);
  const offset = lines.slice(0, target - 1).reduce((sum, text) => sum + text.length + 1, 0);
  area.focus();
  area.setSelectionRange(offset, offset);
  const lineHeight = parseFloat(getComputedStyle(area).lineHeight) || 19.5;
  const scroller = area.closest('.code-viewer__body');
  if (scroller) scroller.scrollTop = Math.max(0, (target - 1) * lineHeight - scroller.clientHeight / 3);
}

export function CodeViewer({
  file,
  previousFile,
  previousMod = null,
  onFileChange,
  onAskAboutSelection,
  onBack,
  gameVersion,
}: CodeViewerProps) {
  const initialMode: ViewerMode = previousFile ? 'diff' : 'edit';
  const [mode, setMode] = useState<ViewerMode>(initialMode);
  const [copied, setCopied] = useState(false);
  const [listOpen, setListOpen] = useState(false);
  const [kept, setKept] = useState('');
  const [shownFor, setShownFor] = useState<{ path: string | null; previous: unknown }>({
    path: file?.path ?? null,
    previous: previousMod ?? previousFile,
  });
  const copyTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const editorRef = useRef<HTMLTextAreaElement>(null);
  // The "copied" mark's timer ends with the viewer.
  useEffect(
    () => () => {
      if (copyTimer.current) clearTimeout(copyTimer.current);
    },
    [],
  );

  // Another file, or another previous file: the view starts over (set during render, before anything shows).
  const path = file?.path ?? null;
  const resetKey = previousMod ?? previousFile;
  if (shownFor.path !== path || shownFor.previous !== resetKey) {
    setShownFor({ path, previous: resetKey });
    setMode(initialMode);
    setCopied(false);
    setKept('');
  }

  // The checks run on a deferred copy of the text: a key paints first, and the checks follow in a render of
  // their own; on a large file they wait until the typing pauses, so that they never hold a key back. Another
  // file is checked at once, so its issues never show the previous file's.
  const content = file?.content ?? '';
  const deferred = useDeferredValue(file);
  const settled = useSettledFile(deferred);
  const checkedText = settled && settled.path === path ? settled.content : content;
  const issues = useMemo(
    () => (mode === 'edit' && path ? checkFile(path, checkedText, { gameVersion: gameVersion }) : []),
    [mode, path, checkedText, gameVersion],
  );
  const shownIssues = useSameIssues(issues);
  // Each run that finds something opens the list; leaving the editor closes it.
  const [checked, setChecked] = useState(issues);
  if (checked !== issues) {
    setChecked(issues);
    if (mode !== 'edit') setListOpen(false);
    else if (issues.length > 0) setListOpen(true);
  }

  const closeList = useCallback(() => setListOpen(false), []);
  const onIssueClick = useCallback((line: number) => {
    setListOpen(false);
    goToLine(editorRef.current, line);
  }, []);
  const filePath = file?.path;
  const onEdit = useCallback((next: string) => filePath && onFileChange(filePath, next), [filePath, onFileChange]);

  if (!file) {
    return (
      <div className="code-viewer code-viewer--empty" data-testid="code-viewer">
        {onBack && <Button size="xs" label="Voltar para arquivos" icon={<ArrowLeft size={14} />} onClick={onBack} />}
        <span className="code-viewer__bolt">⚡</span>
        <p>Selecione um arquivo para visualizar o código</p>
      </div>
    );
  }

  const errors = shownIssues.filter((issue) => issue.severity === 'error').length;
  const warnings = shownIssues.filter((issue) => issue.severity === 'warning').length;
  const recipe = isRecipePath(file.path);
  const binary = isBinaryFile(file);

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(file.content);
    } catch {
      return;
    }
    setCopied(true);
    if (copyTimer.current) clearTimeout(copyTimer.current);
    copyTimer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };

  const onMouseUp = (event: MouseEvent) => {
    const text = selectedText(event.target);
    setKept(text.trim().length > MIN_SELECTION ? text : '');
  };

  return (
    <div className="code-viewer" data-testid="code-viewer" data-mode={mode}>
      <div className="code-viewer__toolbar">
        {onBack && <Button size="xs" label="Voltar para arquivos" icon={<ArrowLeft size={14} />} onClick={onBack} />}
        <span className="code-viewer__path" data-testid="code-viewer-path" title={file.path}>
          {file.path}
        </span>
        <span className="code-viewer__spacer" />
        {mode === 'edit' &&
          (shownIssues.length > 0 ? (
            <Button
              size="xs"
              className={`code-viewer__issues${errors > 0 ? ' code-viewer__issues--error' : ''}`}
              icon={errors === 0 && warnings === 0 ? <Info size={14} /> : undefined}
              onClick={() => setListOpen(!listOpen)}
              data-testid="diagnostics-toggle"
            >
              {errors > 0 && <span className="code-viewer__errors">{errors}</span>}
              {warnings > 0 && <span className="code-viewer__warnings">+{warnings}</span>}
            </Button>
          ) : (
            <span className="code-viewer__ok" data-testid="diagnostics-ok">
              OK
            </span>
          ))}
        {previousFile && (
          <div className="code-viewer__modes">
            <Button
              size="xs"
              aria-pressed={mode === 'edit'}
              title="Editor"
              onClick={() => setMode('edit')}
              data-testid="mode-edit"
            >
              Editor
            </Button>
            <Button
              size="xs"
              aria-pressed={mode === 'diff'}
              title="Ver diferenças"
              onClick={() => setMode('diff')}
              data-testid="mode-diff"
            >
              Ver diferenças
            </Button>
          </div>
        )}
        {recipe && (
          <Button
            size="xs"
            aria-pressed={mode === 'visual'}
            title="Editor Visual"
            onClick={() => setMode(mode === 'visual' ? 'edit' : 'visual')}
            data-testid="mode-visual"
          >
            Visual
          </Button>
        )}
        <Button
          size="xs"
          title="Copiar código do arquivo"
          icon={copied ? <Check size={14} /> : <Copy size={14} />}
          onClick={() => void copy()}
          data-testid="copy-code"
        >
          {copied ? 'Copiado!' : 'Copiar Código'}
        </Button>
      </div>
      <div className="code-viewer__frame" onMouseUp={onMouseUp} onBlur={() => setKept('')}>
        {mode === 'edit' && binary && (
          // A binary file's content is its bytes in Base64: an edit as text would change the bytes.
          <p className="code-viewer__binary" data-testid="binary-file">
            Arquivo binário ({binaryContentSize(file.content)} bytes): mantido byte a byte, sem edição como texto.
          </p>
        )}
        {mode === 'edit' && !binary && (
          <div className="code-viewer__body custom-scrollbar">
            <CodeEditor ref={editorRef} value={file.content} path={file.path} onChange={onEdit} />
          </div>
        )}
        {mode === 'diff' && (
          <DiffView before={previousFile?.content ?? ''} after={file.content} path={file.path} titles={DIFF_TITLES} />
        )}
        {mode === 'visual' && (
          <JsonVisualEditor
            content={file.content}
            path={file.path}
            onSave={(next) => onFileChange(file.path, next)}
            onClose={() => setMode('edit')}
          />
        )}
        {kept && mode === 'edit' && (
          <Button
            variant="primary"
            size="sm"
            className="code-viewer__ask"
            // Keeps the editor's selection: the press must not move focus before the click.
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => onAskAboutSelection(kept)}
            icon={<Sparkles size={14} />}
            data-testid="ask-selection"
          >
            Perguntar à IA sobre a seleção
          </Button>
        )}
        {listOpen && <DiagnosticsList issues={shownIssues} onClose={closeList} onIssueClick={onIssueClick} />}
      </div>
    </div>
  );
}
