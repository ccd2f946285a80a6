// The build and Java panel: the running build's progress and summarised logs, and everything about the
// Java 21 runtime the local build uses (status, download, manual selection, what was found).
import { Loader2, RefreshCw } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { Button } from '../ui/Button';
import { Dialog } from '../ui/Dialog';
import { Field } from '../ui/Field';
import { Tabs } from '../ui/Tabs';
import { showsLinuxPaths } from '../bridge/detection';
import { formatBytes, javaStatusColour } from './format';
import { useJava } from './state';
import './RuntimePanel.css';

export type RuntimePanelTab = 'build' | 'java';

export interface RuntimePanelProps {
  open: boolean;
  desktop: boolean;
  initialTab?: RuntimePanelTab;
  runtimeLog: readonly string[];
  /** The action advice and the build's progress strip, as the build area shows them. */
  advice?: ReactNode;
  buildProgress?: ReactNode;
  onClose(): void;
  onRefreshJava(): void;
  onDownloadJava(): void;
  onSelectJava(path: string): void;
}

const STATUS_CHIP: Record<string, string> = {
  ready: 'Java pronto',
  invalid: 'Java inválido',
  missing: 'Java ausente',
};

// Linux has no publisher signature on a Java runtime: that is no warning, it only does not apply there.
function signatureText(signature: string): string {
  return signature === 'not_applicable' ? 'não se aplica' : signature;
}

function signatureTone(signature: string): string {
  if (signature === 'valid') return 'runtime-green';
  return signature === 'not_applicable' ? 'runtime-dim' : 'runtime-amber';
}

/** The example paths of the panel in the form of the system the program runs on. */
export function runtimePaths(linux: boolean) {
  return linux
    ? {
        runtimeDir: '~/.local/share/VelkorAI/runtime/java/',
        buildCacheDir: '~/.local/share/VelkorAI/build-cache/',
        javaPlaceholder: '/usr/lib/jvm/java-21-openjdk-amd64 (ou .../bin/java)',
      }
    : {
        runtimeDir: '%LOCALAPPDATA%\\VelkorAI\\runtime\\java\\',
        buildCacheDir: '%LOCALAPPDATA%\\VelkorAI\\build-cache\\',
        javaPlaceholder: 'C:\\Program Files\\Eclipse Adoptium\\jdk-21.0.5.11-hotspot (ou ...\\bin\\java.exe)',
      };
}

/** The download box's heading: in progress only while a download runs; after it, how it ended. */
export function downloadHeading(downloading: boolean, error: string): string {
  if (downloading) return 'Download/instalação em andamento';
  return error ? 'Download/instalação falhou' : 'Download/instalação concluído';
}

function JavaTab(props: RuntimePanelProps) {
  const java = useJava((s) => s);
  const [path, setPath] = useState('');
  if (!props.desktop) return <p className="runtime-dim">Esta tela só funciona no aplicativo desktop.</p>;
  const status = java.status;
  const kind = status?.status ?? 'missing';
  const event = java.lastDownloadEvent;
  const paths = runtimePaths(showsLinuxPaths());
  const percent =
    typeof event?.percent === 'number' && Number.isFinite(event.percent) ? `${Math.round(event.percent)}%` : '--';
  return (
    <div className="runtime-java" data-testid="runtime-java">
      <div className="runtime-row">
        <span className={`runtime-chip runtime-${javaStatusColour(kind)}`} data-testid="java-status-chip">
          {STATUS_CHIP[kind] ?? 'Java ausente'}
        </span>
        <span className="runtime-dim" data-testid="java-status-message">
          {status?.message ?? ''}
        </span>
        <Button
          size="sm"
          disabled={java.loading}
          icon={<RefreshCw size={14} className={java.loading ? 'runtime-spin' : undefined} />}
          onClick={props.onRefreshJava}
        >
          Atualizar
        </Button>
      </div>
      {java.error && (
        <p className="runtime-error" data-testid="java-error">
          {java.error}
        </p>
      )}
      <dl className="runtime-info">
        <dt>Origem oficial:</dt>
        <dd>
          O Java 21 é baixado da API pública de distribuição do runtime Java do projeto Adoptium (Temurin) ou dos
          espelhos oficiais do projeto no GitHub, e o arquivo é conferido antes de ser instalado.
        </dd>
        <dt>Runtime gerenciado:</dt>
        <dd>{status?.managedRuntimeDir || paths.runtimeDir}</dd>
        <dt>Cache de build:</dt>
        <dd>{status?.buildCacheDir || paths.buildCacheDir}</dd>
        <dt>Java selecionado:</dt>
        <dd>{status?.selectedPath || 'nenhum'}</dd>
        <dt>Java em uso no build:</dt>
        <dd data-testid="java-in-use">{status?.inUse?.path || 'não definido'}</dd>
      </dl>
      <Button
        variant="primary"
        size="sm"
        className="runtime-start"
        disabled={java.downloading}
        icon={java.downloading ? <Loader2 size={14} className="runtime-spin" /> : undefined}
        onClick={props.onDownloadJava}
      >
        Baixar Java 21
      </Button>
      {event && (
        <div className="runtime-box" data-testid="java-download-box">
          <strong>{downloadHeading(java.downloading, java.downloadError)}</strong>
          <p>{event.message}</p>
          {event.sourceUrl && <p>Origem: {event.sourceUrl}</p>}
          {event.destinationPath && <p>Destino: {event.destinationPath}</p>}
          <p>
            Progresso: {percent} • {formatBytes(event.downloadedBytes)} / {formatBytes(event.totalBytes)}
          </p>
        </div>
      )}
      <Field label={<strong>Selecionar pasta do Java já instalado</strong>} className="runtime-select">
        {(control) => (
          <div className="runtime-row">
            <input
              {...control}
              className={`${control.className} runtime-input`}
              data-testid="java-path-input"
              value={path}
              placeholder={paths.javaPlaceholder}
              onChange={(e) => setPath(e.target.value)}
            />
            <Button size="sm" onClick={() => props.onSelectJava(path)}>
              Selecionar pasta do Java
            </Button>
          </div>
        )}
      </Field>
      <div className="runtime-detected" data-testid="java-detected">
        <strong>Java detectado</strong>
        {status?.detected?.length ? (
          status.detected.map((runtime) => (
            <div className="runtime-card" key={`${runtime.source}:${runtime.path}`}>
              <div>
                {String(runtime.source).toUpperCase()} • {runtime.version} • {runtime.arch}
              </div>
              <div className="runtime-dim">{runtime.path}</div>
              <div>
                assinatura: <span className={signatureTone(runtime.signature)}>{signatureText(runtime.signature)}</span>{' '}
                • válido:{' '}
                <span className={runtime.valid ? 'runtime-green' : 'runtime-red'}>{runtime.valid ? 'sim' : 'não'}</span>
              </div>
              {runtime.message && <div className="runtime-dim">{runtime.message}</div>}
            </div>
          ))
        ) : (
          <p className="runtime-dim">Nenhum Java detectado até agora.</p>
        )}
      </div>
      {kind === 'ready' && <p className="runtime-green">Java pronto para build local.</p>}
    </div>
  );
}

function BuildPanelTab({ runtimeLog, buildProgress }: { runtimeLog: readonly string[]; buildProgress: ReactNode }) {
  const lines = runtimeLog.slice(-14);
  return (
    <div className="runtime-build" data-testid="runtime-build">
      {buildProgress}
      <strong>Logs resumidos do build</strong>
      {lines.length === 0 ? (
        <p className="runtime-dim">Sem logs de build ainda.</p>
      ) : (
        <pre className="runtime-log">{lines.join('\n')}</pre>
      )}
    </div>
  );
}

export function RuntimePanel(props: RuntimePanelProps) {
  const [tab, setTab] = useState<RuntimePanelTab>(props.initialTab ?? 'build');
  if (!props.open) return null;
  return (
    <Dialog
      title="Build Local e Runtime Java"
      description="Transparência total de Java, build e segurança."
      onClose={props.onClose}
      closeText
      width={860}
      testId="runtime-panel"
      bodyClassName="runtime-body"
    >
      <Tabs
        label="Build e Java"
        items={[
          { id: 'build', label: 'Build' },
          { id: 'java', label: 'Java' },
        ]}
        value={tab}
        onChange={setTab}
        panelClassName="runtime-panel"
      >
        {props.advice}
        {tab === 'build' ? (
          <BuildPanelTab runtimeLog={props.runtimeLog} buildProgress={props.buildProgress} />
        ) : (
          <JavaTab {...props} />
        )}
      </Tabs>
    </Dialog>
  );
}

/** The panel under the name the shell's layout uses for it. */
export const buildRuntimePanel = RuntimePanel;
