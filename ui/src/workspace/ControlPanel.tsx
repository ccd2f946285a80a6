// The workspace's main area: the mod's header (with the build toolbar where the page builds by itself), the
// build progress strip, the first-try feedback bar, and the file tree beside the code viewer.
import { useCallback, useLayoutEffect, useRef, type ReactNode } from 'react';
import { Hammer, HelpCircle, TestTube2 } from 'lucide-react';
import { formatEta } from '../lib/format';
import type { PageMod, ModFile } from '../mod/types';
import { Button } from '../ui/Button';
import { CodeViewer } from './CodeViewer';
import { FileTree } from './FileTree';
import './workspace.css';

export interface WorkspaceBuildState {
  building: boolean;
  /** Default "Fila". */
  phaseLabel: string;
  statusLabel: string;
  percent: number;
  etaSeconds: number | null;
  jobId: string | null;
  queuePosition: number | null;
  canBuild: boolean;
  unavailableReason: string;
}

export interface ControlPanelProps {
  mod: PageMod | null;
  previousMod: PageMod | null;
  selectedFile: ModFile | null;
  /** The shell's selection; on the narrow layout it also switches to the editor. */
  onSelectFile(file: ModFile): void;
  onFileChange(path: string, content: string): void;
  version: string;
  loader: string;
  /** The generated mod was built since it was generated: the first-try feedback bar asks how it went. */
  askFirstTry: boolean;
  feedbackGiven: boolean;
  /** The build toolbar's state and actions; without them (and with the flag off) there is no toolbar. */
  build?: WorkspaceBuildState;
  onStartBuild?: () => void;
  onCompileHelp?: () => void;
  onPositiveFeedback(): void;
  onOpenFeedback(): void;
  onOpenTestReport?: () => void;
  onFileContextMenu(x: number, y: number, file: ModFile): void;
  onAskAboutSelection(text: string): void;
  showBuildToolbarActions?: boolean;
  narrow: boolean;
  view: 'files' | 'editor';
  onViewChange(view: 'files' | 'editor'): void;
  /** Beside the mod's name: the shell's own controls for the mod (its history). */
  headerExtra?: ReactNode;
}

export function clampPercent(percent: number): number {
  const rounded = Math.round(Number.isFinite(percent) ? percent : 0);
  return Math.min(100, Math.max(0, rounded));
}

function BuildToolbar({
  build,
  onStartBuild,
  onCompileHelp,
  onOpenTestReport,
}: {
  build: WorkspaceBuildState;
  onStartBuild(): void;
  onCompileHelp(): void;
  onOpenTestReport?: () => void;
}) {
  const percent = clampPercent(build.percent);
  const tooltip = build.canBuild ? 'Compilar e baixar .jar' : build.unavailableReason || 'Build .jar indisponível';
  const label = build.building
    ? `${build.phaseLabel || 'Compilando'} (${percent}%)`
    : build.canBuild
      ? 'Build (.jar)'
      : 'Build indisponível';
  return (
    <div className="control-panel__toolbar">
      {onOpenTestReport && (
        <Button size="xs" title="Executar Testes" icon={<TestTube2 size={14} />} onClick={onOpenTestReport}>
          Testar
        </Button>
      )}
      <Button
        variant="primary"
        size="xs"
        title={tooltip}
        disabled={build.building || !build.canBuild}
        icon={<Hammer size={14} />}
        onClick={onStartBuild}
        data-testid="workspace-build"
      >
        {label}
      </Button>
      <Button size="xs" icon={<HelpCircle size={14} />} onClick={onCompileHelp}>
        Como Compilar
      </Button>
    </div>
  );
}

function ProgressStrip({ build }: { build: WorkspaceBuildState }) {
  const percent = clampPercent(build.percent);
  return (
    <div className="control-panel__progress" data-testid="workspace-progress">
      <div className="control-panel__progress-text">
        <strong>{build.phaseLabel || 'Compilando'}</strong>
        <span>{build.statusLabel || 'Compilando...'}</span>
        <span>{percent}%</span>
        <span>ETA: {formatEta(build.etaSeconds)}</span>
        {build.jobId && <span>job {build.jobId.slice(0, 8)}</span>}
        {typeof build.queuePosition === 'number' && <span>fila: {build.queuePosition}</span>}
      </div>
      <div className="control-panel__bar">
        <div className="control-panel__bar-fill" style={{ width: `${percent}%` }} />
      </div>
    </div>
  );
}

/**
 * The panel's latest props behind callbacks that keep their identity across renders, so the file tree and
 * the editor, drawn again only when what they show changes, still call the shell's newest handlers. A file
 * handed out is looked up by path in the latest mod: a tree row skipped on an edit holds the text it was
 * drawn with, never the one to select or act on.
 */
const currentFile = (mod: PageMod | null, file: ModFile) =>
  mod?.files.find((candidate) => candidate.path === file.path) ?? file;

function useStableHandlers(props: ControlPanelProps) {
  const latest = useRef(props);
  useLayoutEffect(() => {
    latest.current = props;
  });
  return {
    onSelectFile: useCallback(
      (file: ModFile) => latest.current.onSelectFile(currentFile(latest.current.mod, file)),
      [],
    ),
    onFileContextMenu: useCallback(
      (x: number, y: number, file: ModFile) =>
        latest.current.onFileContextMenu(x, y, currentFile(latest.current.mod, file)),
      [],
    ),
    onFileChange: useCallback((path: string, content: string) => latest.current.onFileChange(path, content), []),
    onAskAboutSelection: useCallback((text: string) => latest.current.onAskAboutSelection(text), []),
    onBack: useCallback(() => latest.current.onViewChange('files'), []),
  };
}

export function ControlPanel(props: ControlPanelProps) {
  const { mod, previousMod, selectedFile, narrow, view, build, onStartBuild, onCompileHelp } = props;
  const handlers = useStableHandlers(props);
  const toolbar = (props.showBuildToolbarActions ?? true) && build && onStartBuild && onCompileHelp;
  if (!mod) {
    return (
      <div className="control-panel__empty" data-testid="workspace-empty">
        <h2>Pronto para Construir</h2>
        <p>
          Selecione a versão do Minecraft e o Modloader, descreva sua ideia e a IA gerará toda a estrutura de arquivos
          para você.
        </p>
        <div className="control-panel__labels">
          <span>Fabric</span>
          <span>Forge</span>
          <span>1.21.1+</span>
        </div>
      </div>
    );
  }
  const previousFile =
    selectedFile && previousMod ? (previousMod.files.find((file) => file.path === selectedFile.path) ?? null) : null;
  const showTree = !narrow || view === 'files';
  const showViewer = !narrow || view === 'editor';
  return (
    <div className="workspace" data-testid="workspace">
      <header className="control-panel__head">
        <p className="control-panel__mod">
          {mod.name} <span>({mod.modid})</span>
        </p>
        <span className="control-panel__target">
          {props.version} · {props.loader}
        </span>
        {props.headerExtra}
        <span className="control-panel__spacer" />
        {toolbar && (
          <BuildToolbar
            build={build}
            onStartBuild={onStartBuild}
            onCompileHelp={onCompileHelp}
            onOpenTestReport={props.onOpenTestReport}
          />
        )}
      </header>
      {toolbar && build.building && <ProgressStrip build={build} />}
      {props.askFirstTry && !props.feedbackGiven && (
        <div className="control-panel__feedback" data-testid="first-try-feedback">
          <span>O mod funcionou de primeira?</span>
          <Button size="xs" onClick={props.onPositiveFeedback}>
            Sim, funcionou!
          </Button>
          <Button size="xs" onClick={props.onOpenFeedback}>
            Não, precisei de ajuda
          </Button>
        </div>
      )}
      <div className={`workspace__body${narrow ? ' workspace__body--narrow' : ''}`}>
        {showTree && (
          <FileTree
            files={mod.files}
            previousFiles={previousMod?.files ?? null}
            selectedPath={selectedFile?.path ?? null}
            onSelect={handlers.onSelectFile}
            onContextMenu={handlers.onFileContextMenu}
          />
        )}
        {showViewer && (
          <CodeViewer
            file={selectedFile}
            previousFile={previousFile}
            previousMod={previousMod}
            onFileChange={handlers.onFileChange}
            onAskAboutSelection={handlers.onAskAboutSelection}
            onBack={narrow ? handlers.onBack : undefined}
            gameVersion={props.version}
          />
        )}
      </div>
    </div>
  );
}
