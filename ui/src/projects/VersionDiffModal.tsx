// The comparison of the working copy with the project's local snapshots and cloud versions, and the restore of
// chosen files from the right source into the working copy.
import { useEffect, useMemo, useRef, useState } from 'react';
import type { ModFilePayload } from '../bridge/records';
import type { PageMod } from '../mod/types';
import { Button } from '../ui/Button';
import { Checkbox } from '../ui/Checkbox';
import { CodeBlock } from '../ui/CodeBlock';
import { Dialog } from '../ui/Dialog';
import { Field } from '../ui/Field';
import {
  diffFileSets,
  diffSources,
  previewSides,
  restoreFromSource,
  type CloudVersionLike,
  type DiffSource,
  type FileSetDiff,
  type SnapshotSummary,
} from './versionDiff';
import './VersionDiffModal.css';

export interface VersionDiffModalProps {
  open: boolean;
  mod: PageMod | null;
  snapshots: readonly SnapshotSummary[];
  /** Reads one snapshot's whole mod; the list carries only what the choosers show. */
  readSnapshot: (snapshotId: string) => Promise<ModFilePayload[] | null>;
  cloudVersions: readonly CloudVersionLike[];
  cloudLoading: boolean;
  onClose: () => void;
  onApply: (mod: PageMod, restored: number, removed: number) => void;
}

const KIND_LABELS: Record<DiffSource['type'], string> = {
  working: 'working copy',
  local_snapshot: 'snapshot local',
  cloud_version: 'versão cloud',
};

const kindOf = (source: DiffSource | undefined) => (source ? KIND_LABELS[source.type] : 'source');

type SnapshotRead = ModFilePayload[] | 'failed';

interface Choice {
  key: string;
  left: string;
  right: string;
}

interface Selection {
  diff: FileSetDiff | null;
  paths: readonly string[];
  preview: string | null;
}

function defaultChoice(sources: readonly DiffSource[], key: string): Choice {
  const left = sources[0]?.id ?? '';
  const right = sources.find((source) => source.id !== left)?.id ?? left;
  return { key, left, right };
}

export function VersionDiffModal(props: VersionDiffModalProps) {
  if (!props.open) return null;
  return <VersionDiffBody {...props} />;
}

function VersionDiffBody({
  mod,
  snapshots,
  readSnapshot,
  cloudVersions,
  cloudLoading,
  onClose,
  onApply,
}: VersionDiffModalProps) {
  const [reads, setReads] = useState<ReadonlyMap<string, SnapshotRead>>(new Map());
  const loadedFiles = useMemo(() => {
    const map = new Map<string, ModFilePayload[]>();
    for (const [id, read] of reads) if (read !== 'failed') map.set(id, read);
    return map;
  }, [reads]);
  const sources = useMemo(
    () => diffSources(mod, snapshots, loadedFiles, cloudVersions),
    [mod, snapshots, loadedFiles, cloudVersions],
  );
  const sourcesKey = sources.map((source) => source.id).join('\n');
  const [stored, setChoice] = useState<Choice>(() => defaultChoice(sources, sourcesKey));
  // A new list of sources starts from the first two again.
  const choice = stored.key === sourcesKey ? stored : defaultChoice(sources, sourcesKey);
  const left = sources.find((source) => source.id === choice.left);
  const right = sources.find((source) => source.id === choice.right);

  // The snapshots a chooser points at are read once each.
  const asked = useRef(new Set<string>());
  useEffect(() => {
    let live = true;
    for (const source of [left, right]) {
      if (source?.type !== 'local_snapshot') continue;
      const id = source.id.slice('local:'.length);
      if (asked.current.has(id)) continue;
      asked.current.add(id);
      readSnapshot(id).then(
        (files) => {
          if (live) setReads((old) => new Map(old).set(id, files ?? 'failed'));
        },
        () => {
          if (live) setReads((old) => new Map(old).set(id, 'failed'));
        },
      );
    }
    return () => {
      live = false;
    };
  }, [left, right, readSnapshot]);

  const leftFiles = left?.files ?? null;
  const rightFiles = right?.files ?? null;
  const diff = useMemo(
    () => (leftFiles && rightFiles ? diffFileSets(leftFiles, rightFiles) : null),
    [leftFiles, rightFiles],
  );
  const [storedSelection, setSelection] = useState<Selection>({ diff: null, paths: [], preview: null });
  // A new comparison selects every changed path and previews the first.
  const selection: Selection =
    storedSelection.diff === diff
      ? storedSelection
      : {
          diff,
          paths: diff?.entries.map((entry) => entry.path) ?? [],
          preview: diff?.entries[0]?.path ?? null,
        };
  const previewed = diff?.entries.find((entry) => entry.path === selection.preview) ?? null;
  const sides = useMemo(() => (previewed ? previewSides(previewed) : null), [previewed]);
  const readFailed = (source: DiffSource | undefined) =>
    source?.type === 'local_snapshot' && reads.get(source.id.slice('local:'.length)) === 'failed';
  const waiting = (left && !left.files) || (right && !right.files);

  const toggle = (path: string) => {
    const paths = selection.paths.includes(path)
      ? selection.paths.filter((p) => p !== path)
      : [...selection.paths, path];
    setSelection({ ...selection, paths });
  };

  const canRestore = Boolean(mod && right?.files && selection.paths.length > 0);
  const restore = () => {
    if (!mod || !right?.files) return;
    const result = restoreFromSource(mod, right.files, selection.paths);
    onApply(result.mod, result.restored, result.removed);
  };

  const chooser = (label: string, value: string, side: 'left' | 'right', testId: string) => (
    <Field label={label}>
      <select
        value={value}
        data-testid={testId}
        onChange={(event) => setChoice({ ...choice, [side]: event.target.value })}
      >
        {sources.map((source) => (
          <option key={source.id} value={source.id}>
            {source.label}
          </option>
        ))}
      </select>
    </Field>
  );

  let changes;
  if (!left || !right || readFailed(left) || readFailed(right)) {
    changes = <p className="version-diff__empty">Selecione fontes válidas para comparar.</p>;
  } else if (!diff) {
    changes = waiting ? <p className="version-diff__empty">Carregando snapshot local...</p> : null;
  } else if (diff.total === 0) {
    changes = <p className="version-diff__empty">Nenhuma diferença entre as fontes selecionadas.</p>;
  } else {
    changes = (
      <>
        <p data-testid="version-diff-summary">
          Diferenças: {diff.total} | +{diff.added} / -{diff.removed} / ~{diff.modified}
        </p>
        <ul className="version-diff__entries">
          {diff.entries.map((entry) => (
            <li
              key={entry.path}
              className={entry.path === selection.preview ? 'version-diff__entry is-previewed' : 'version-diff__entry'}
              data-testid="version-diff-entry"
              data-path={entry.path}
              onClick={() => setSelection({ ...selection, preview: entry.path })}
            >
              <Checkbox
                ariaLabel={entry.path}
                checked={selection.paths.includes(entry.path)}
                onClick={(event) => event.stopPropagation()}
                onChange={() => toggle(entry.path)}
              />
              <span className="version-diff__path">{entry.path}</span>
              <span className="version-diff__change">
                {entry.changeType} | {entry.leftSize} -&gt; {entry.rightSize} bytes
              </span>
            </li>
          ))}
        </ul>
      </>
    );
  }

  return (
    <Dialog
      title="Version Diff"
      description="Compare revisões e restaure arquivos selecionados da fonte da direita para o working copy."
      onClose={onClose}
      width={960}
      testId="version-diff"
      footer={
        <>
          <span className="version-diff__note">Restore aplica a fonte da direita no working copy atual.</span>
          <Button variant="primary" disabled={!canRestore} onClick={restore}>
            Restaurar selecionados
          </Button>
        </>
      }
    >
      <div className="version-diff__choosers">
        {chooser('Fonte esquerda', choice.left, 'left', 'version-diff-left')}
        {chooser('Fonte direita (origem de restore)', choice.right, 'right', 'version-diff-right')}
      </div>
      {cloudLoading && <p className="version-diff__empty">Carregando versões cloud...</p>}
      <div className="version-diff__layout">
        <div className="version-diff__changes">{changes}</div>
        <div className="version-diff__preview" data-testid="version-diff-preview">
          {previewed ? (
            <>
              <p>Preview: {previewed.path}</p>
              <div className="version-diff__panes">
                <div data-testid="version-diff-preview-left">
                  <h4>Esquerda ({kindOf(left)})</h4>
                  <CodeBlock wrap maxHeight={380}>
                    {sides?.left}
                  </CodeBlock>
                </div>
                <div data-testid="version-diff-preview-right">
                  <h4>Direita ({kindOf(right)})</h4>
                  <CodeBlock wrap maxHeight={380}>
                    {sides?.right}
                  </CodeBlock>
                </div>
              </div>
            </>
          ) : (
            <p className="version-diff__empty">Selecione um arquivo para visualizar o patch.</p>
          )}
        </div>
      </div>
    </Dialog>
  );
}

/**
 * The cloud versions of a project, loaded each time the dialog opens: none without a project id or when the
 * request fails, and an answer that comes after the dialog closed or the id changed is dropped.
 */
export function useCloudVersions(
  open: boolean,
  remoteProjectId: string | null | undefined,
  list: (id: string) => Promise<CloudVersionLike[]>,
): { versions: CloudVersionLike[]; loading: boolean } {
  const id = String(remoteProjectId ?? '').trim();
  const key = open && id ? id : null;
  const [answer, setAnswer] = useState<{ key: string | null; versions: CloudVersionLike[] }>({
    key: null,
    versions: [],
  });
  useEffect(() => {
    if (key === null) return undefined;
    let live = true;
    const settle = (versions: CloudVersionLike[]) => {
      if (live) setAnswer({ key, versions });
    };
    list(key).then(
      (versions) => settle(Array.isArray(versions) ? versions : []),
      () => settle([]),
    );
    return () => {
      live = false;
      // The next opening loads the list again.
      setAnswer({ key: null, versions: [] });
    };
  }, [key, list]);
  if (key === null) return { versions: [], loading: false };
  return answer.key === key ? { versions: answer.versions, loading: false } : { versions: [], loading: true };
}
