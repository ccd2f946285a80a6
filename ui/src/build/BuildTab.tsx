// The desktop screen's Build tab: the guided steps, the quick status, the actions and tools, the progress
// strip, the pre-validation checklist, the summarised logs and the advice box.
import type { DesktopJavaStatus, GeneratedModPayload } from '../bridge/records';
import { formatEta } from '../lib/format';
import { Button } from '../ui/Button';
import { checklistPasses, type BuildChecklist } from './checklist';
import type { ActionAdvice } from '../lib/reporting';
import type { BuildAvailability } from '../lib/reporting';
import { useBuildProgress } from './state';
import './BuildTab.css';

export interface BuildTabTools {
  openDoctor(): void;
  openHistory(): void;
  openDependencies(): void;
  openTelemetry(): void;
  openVersionDiff(): void;
  openProjectHealth(): void;
  openMigration(): void;
  resendOfflineQueue(): void;
  clearOfflineQueue(): void;
}

/** The Java runtime as the tab shows it (the runtime area's state, handed down by the shell). */
export interface BuildTabJava {
  status: DesktopJavaStatus | null;
  downloading: boolean;
}

export interface BuildTabProps {
  mod: GeneratedModPayload | null;
  java: BuildTabJava;
  /** Whether the test client is running (one run at a time). */
  testClientRunning: boolean;
  version: string;
  loader: string;
  availability: BuildAvailability;
  /** The Build checklist of the mod, as the caller made it for this mod, Java, version and loader. */
  checklist: BuildChecklist;
  healthScore: number;
  runtimeLog: readonly string[];
  actionAdvice: ActionAdvice | null;
  offlinePending: number;
  tools: BuildTabTools;
  onBuild(): void;
  onOpenRuntime(): void;
  onDownloadJava(): void;
  onSelectJava(): void;
  onRunTestClient(): void;
}

function tone(ok: boolean, warn = false): string {
  return ok ? 'build-green' : warn ? 'build-amber' : 'build-red';
}

export function ActionAdviceBox({ advice }: { advice: ActionAdvice | null }) {
  if (!advice || (!advice.message && advice.hints.length === 0)) return null;
  return (
    <div className="build-advice" data-testid="action-advice">
      {advice.message && <p className="build-advice__message">{advice.message}</p>}
      {advice.hints.length > 0 && (
        <>
          <p className="build-advice__title">O que fazer agora:</p>
          <ol className="build-advice__hints">
            {advice.hints.map((hint) => (
              <li key={hint}>{hint}</li>
            ))}
          </ol>
        </>
      )}
    </div>
  );
}

export function BuildProgressStrip({ withQueue = true }: { withQueue?: boolean }) {
  const state = useBuildProgress((s) => s);
  const status = state.statusText || (state.building ? 'Compilando...' : 'Aguardando build.');
  const percent = Math.min(100, Math.max(0, Math.round(state.percent || 0)));
  return (
    <div className="build-progress" data-testid="build-progress">
      <div className="build-progress__row">
        <span className="build-progress__phase" data-testid="build-phase">
          {state.phaseLabel || 'Fila'}
        </span>
        <span className="build-progress__status" data-testid="build-status">
          {status}
        </span>
        <span className="build-progress__percent">{percent}%</span>
        <span className="build-progress__eta">ETA: {formatEta(state.etaSeconds)}</span>
        {withQueue && typeof state.queuePending === 'number' && (
          <span className="build-progress__queue">fila: {state.queuePending}</span>
        )}
      </div>
      <div
        className="build-progress__bar"
        role="progressbar"
        aria-valuenow={percent}
        aria-valuemin={0}
        aria-valuemax={100}
      >
        <div className="build-progress__fill" style={{ width: `${percent}%` }} />
      </div>
    </div>
  );
}

export function BuildTab(props: BuildTabProps) {
  const { mod, version, loader, availability, checklist, tools } = props;
  const build = useBuildProgress((s) => s);
  const { java } = props;
  const checksOk = checklistPasses(checklist);
  const canBuild = Boolean(mod) && !build.building && availability.available && checksOk;
  const buildTitle = !availability.available
    ? availability.reason || 'Build indisponível'
    : !checksOk
      ? 'Resolva os itens pendentes do checklist antes de compilar.'
      : 'Compilar e baixar .jar';
  const javaWord =
    java.status?.status === 'ready' ? 'pronto' : java.status?.status === 'invalid' ? 'inválido' : 'ausente';
  const score = Math.round(props.healthScore);
  const scoreTone = score >= 85 ? 'build-green' : score >= 60 ? 'build-amber' : 'build-red';
  const logs = props.runtimeLog.slice(-24);
  const hasMod = Boolean(mod);

  return (
    <section className="build-tab" data-testid="build-tab">
      <div className="build-card">
        <h3>Como Compilar (painel guiado)</h3>
        <p>A compilação roda localmente no seu PC usando Java 21 x64. O progresso mostra fase, porcentagem e ETA.</p>
        <ol className="build-steps">
          <li>1. Gere/atualize seu projeto na aba Projeto.</li>
          <li>2. Confirme os pré-requisitos abaixo.</li>
          <li>3. Clique em Build (.jar).</li>
          <li>4. Acompanhe Fila, Compilando, Empacotando e Concluído.</li>
          <li>5. Copie o .jar para a pasta mods do Minecraft.</li>
        </ol>
      </div>

      <div className="build-card" data-testid="build-quick-status">
        <h3>Status rápido</h3>
        <p>
          Versão: <strong>{version}</strong>
        </p>
        <p>
          Loader: <strong>{loader}</strong>
        </p>
        <p>
          Java: <strong className={tone(javaWord === 'pronto', true)}>{javaWord}</strong>
        </p>
        <p>
          Project Health:{' '}
          <strong className={scoreTone} data-testid="build-health-score">
            {score}/100
          </strong>
        </p>
        <p className="build-dim">{java.status?.message || 'Validação de Java pendente.'}</p>
        {build.jobId && <p>Job atual: {build.jobId.slice(0, 12)}</p>}
      </div>

      <div className="build-actions">
        <Button
          variant="primary"
          size="sm"
          data-testid="build-jar-button"
          disabled={!canBuild}
          title={buildTitle}
          onClick={props.onBuild}
        >
          {build.building ? 'Compilando...' : 'Build (.jar)'}
        </Button>
        <Button size="sm" onClick={props.onOpenRuntime}>
          Abrir Runtime Java
        </Button>
        <Button size="sm" disabled={java.downloading} onClick={props.onDownloadJava}>
          {java.downloading ? 'Baixando Java...' : 'Baixar Java 21'}
        </Button>
        <Button size="sm" onClick={props.onSelectJava}>
          Selecionar Java
        </Button>
      </div>

      <div className="build-tools">
        <Button size="sm" disabled={!hasMod} onClick={tools.openDoctor}>
          Riziz Arudez
        </Button>
        <Button size="sm" onClick={tools.openHistory}>
          Histórico
        </Button>
        <Button size="sm" disabled={!hasMod} onClick={tools.openDependencies}>
          Dependências
        </Button>
        <Button size="sm" onClick={tools.openTelemetry}>
          Telemetria
        </Button>
        <Button size="sm" disabled={!hasMod} onClick={tools.openVersionDiff}>
          Version Diff
        </Button>
        <Button size="sm" onClick={tools.openProjectHealth}>
          Project Health
        </Button>
        <Button
          size="sm"
          data-testid="run-test-client-button"
          disabled={!hasMod || loader.trim().toLowerCase() !== 'fabric' || props.testClientRunning}
          onClick={props.onRunTestClient}
        >
          Run Test Client
        </Button>
        <Button size="sm" disabled={!hasMod} onClick={tools.openMigration}>
          Migração
        </Button>
        {props.offlinePending > 0 && (
          <>
            <Button size="sm" onClick={tools.resendOfflineQueue}>
              Reenviar fila
            </Button>
            <Button size="sm" onClick={tools.clearOfflineQueue}>
              Limpar fila
            </Button>
          </>
        )}
        <span className="build-dim">
          Fila offline:{' '}
          <strong className={props.offlinePending > 0 ? 'build-amber' : 'build-green'}>{props.offlinePending}</strong>
        </span>
      </div>

      <BuildProgressStrip />

      <div className="build-card" data-testid="build-checklist">
        <h3>Checklist de pré-validação</h3>
        <ul className="build-checklist">
          {checklist.checks.map((check) => (
            <li key={check.id} data-check={check.id} data-ok={check.ok ? 'true' : 'false'}>
              <span className={tone(check.ok)}>{check.ok ? '✔' : '✖'}</span> {check.label}
              {!check.ok && <div className="build-dim">{check.hint}</div>}
            </li>
          ))}
        </ul>
      </div>

      <div className="build-card" data-testid="build-logs">
        <h3>Logs resumidos</h3>
        {logs.length === 0 ? (
          <p className="build-dim">Sem logs de build no momento.</p>
        ) : (
          <pre className="build-log">{logs.join('\n')}</pre>
        )}
      </div>

      <ActionAdviceBox advice={props.actionAdvice} />
      {!availability.available && availability.reason && (
        <p className="build-unavailable" data-testid="build-unavailable">
          {availability.reason}
        </p>
      )}
    </section>
  );
}
