// The previous file and the current one side by side, line against line, in the viewer's dark style; where the
// view is too narrow for two readable sides (the chat drawer open on a small window), one column with the
// removed lines above the added ones. For a YAML file whose two versions read as the same data, a note says
// that only the form changed.
import { useEffect, useMemo, useRef, useState, type RefObject } from 'react';
import ReactDiffViewer, { DiffMethod, type ReactDiffViewerStylesOverride } from 'react-diff-viewer-continued';
import { dump, load } from 'js-yaml';

const GUTTER = 'var(--code-gutter)';

// The colours are the code palette's tokens.
const styles: ReactDiffViewerStylesOverride = {
  variables: {
    dark: {
      diffViewerBackground: 'var(--code-background)',
      diffViewerColor: 'var(--code-foreground)',
      gutterBackground: GUTTER,
      gutterBackgroundDark: GUTTER,
      addedGutterBackground: GUTTER,
      removedGutterBackground: GUTTER,
      gutterColor: 'var(--code-gutter-foreground)',
      addedGutterColor: 'var(--code-gutter-foreground)',
      removedGutterColor: 'var(--code-gutter-foreground)',
      addedBackground: 'var(--code-added)',
      addedColor: 'var(--code-foreground)',
      removedBackground: 'var(--code-removed)',
      removedColor: 'var(--code-foreground)',
      emptyLineBackground: 'var(--code-background)',
    },
  },
  // The two sides share the viewer's width half and half whatever their longest lines: a long line wraps
  // inside its side, so the new side is always in sight beside the old one.
  diffContainer: {
    width: '100%',
    minWidth: 0,
    tableLayout: 'fixed',
    pre: { whiteSpace: 'pre-wrap', overflowWrap: 'anywhere' },
  },
  // A side's title wraps on a narrow view instead of losing its end.
  titleBlock: { height: 'auto', minHeight: '2.4em', overflow: 'visible' },
  gutter: { width: '44px', minWidth: '44px' },
  marker: { width: '24px' },
  lineContent: { width: 'auto' },
  contentText: { whiteSpace: 'pre-wrap', overflowWrap: 'anywhere', lineBreak: 'auto' },
};

/**
 * The narrowest view that still shows two sides: each side's code then holds about 40 characters of the
 * viewer's monospace text (7 px each) beside its line number and marker.
 */
export const SPLIT_MIN_WIDTH = 700;

/** Whether the element is narrower than two readable sides; false until it is measured. */
function useNarrow(element: RefObject<HTMLDivElement | null>): boolean {
  const [narrow, setNarrow] = useState(false);
  useEffect(() => {
    const box = element.current;
    if (!box || typeof ResizeObserver === 'undefined') return undefined;
    const measure = () => setNarrow(box.clientWidth > 0 && box.clientWidth < SPLIT_MIN_WIDTH);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(box);
    return () => observer.disconnect();
  }, [element]);
  return narrow;
}

/** Whether two YAML texts read as the same data (maps in any key order); false when either does not parse. */
function sameYamlData(before: string, after: string): boolean {
  try {
    const canonical = (text: string) => dump(load(text), { sortKeys: true, noRefs: true });
    return canonical(before) === canonical(after);
  } catch {
    return false;
  }
}

function isYamlPath(path: string | undefined): boolean {
  return !!path && /\.ya?ml$/i.test(path);
}

export interface DiffViewProps {
  before: string;
  after: string;
  path?: string;
  /** The heads of the two sides, when the view says which is which. */
  titles?: { before: string; after: string };
}

export function DiffView({ before, after, path, titles }: DiffViewProps) {
  const formOnly = useMemo(
    () => isYamlPath(path) && before !== after && sameYamlData(before, after),
    [path, before, after],
  );
  const box = useRef<HTMLDivElement>(null);
  const unified = useNarrow(box);
  // One column has one head: it says which lines come from which side.
  const leftTitle = titles && unified ? `− ${titles.before}   + ${titles.after}` : titles?.before;
  return (
    <div
      ref={box}
      className="diff-view custom-scrollbar"
      data-testid="diff-view"
      data-layout={unified ? 'unified' : 'split'}
    >
      {formOnly && (
        <p className="diff-view__note" data-testid="diff-view-form-only">
          Só a forma mudou: as duas versões do YAML têm os mesmos dados.
        </p>
      )}
      <ReactDiffViewer
        oldValue={before}
        newValue={after}
        splitView={!unified}
        leftTitle={leftTitle}
        rightTitle={titles?.after}
        useDarkTheme
        styles={styles}
        compareMethod={DiffMethod.LINES}
        disableWordDiff
        showDiffOnly={false}
        hideSummary
        // The page's policy allows no scripts from blob addresses; the diff runs on the page instead.
        disableWorker
      />
    </div>
  );
}
