// The local build records: the history of builds, the failure telemetry and the project health report.
import { Activity, AlertTriangle, CheckCircle2, Info } from 'lucide-react';
import { useMemo, useState } from 'react';
import { Button } from '../ui/Button';
import { Dialog } from '../ui/Dialog';
import { newestBuildsFirst, type BuildHistoryEntry } from '../stores/buildHistory';
import { buildTelemetryReport, type BuildTelemetryEntry } from '../stores/buildTelemetry';
import type { ProjectHealthReport } from '../stores/projectHealth';
import { formatDuration } from './duration';
import './BuildRecordsDialogs.css';

const localTime = (ms: number) => new Date(ms).toLocaleString();

export interface BuildHistoryModalProps {
  open: boolean;
  entries: BuildHistoryEntry[];
  onClose: () => void;
  onClear: () => void;
  onRebuild: () => void;
  onCopyCause: (entry: BuildHistoryEntry) => void;
  onOpenLog: (entry: BuildHistoryEntry) => void;
}

const statusTone = (status: string) => (status === 'success' ? 'success' : status === 'failed' ? 'error' : 'pending');

export function BuildHistoryModal({
  open,
  entries,
  onClose,
  onClear,
  onRebuild,
  onCopyCause,
  onOpenLog,
}: BuildHistoryModalProps) {
  const ordered = useMemo(() => newestBuildsFirst(entries), [entries]);
  if (!open) return null;
  return (
    <Dialog
      title="Histórico de Builds"
      description="Jobs locais com duração, causa principal e caminho de log."
      onClose={onClose}
      width={720}
      testId="build-history"
    >
      <div className="records__bar">
        <span>Total: {ordered.length}</span>
        <Button size="sm" onClick={onRebuild}>
          Reexecutar build atual
        </Button>
        <Button size="sm" variant="danger" onClick={onClear}>
          Limpar histórico
        </Button>
      </div>
      {ordered.length === 0 ? (
        <p className="records__empty">Nenhum build registrado ainda.</p>
      ) : (
        <ul className="records__list">
          {ordered.map((entry) => (
            <li key={entry.id} className="records__entry" data-testid="build-history-entry">
              <div className="records__entry-head">
                <strong>
                  {entry.modName} ({entry.modid})
                </strong>
                <span className={`records__status records__status--${statusTone(entry.status)}`}>
                  {entry.status === 'running' ? <Activity size={13} /> : <CheckCircle2 size={13} />}
                  {entry.status}
                </span>
              </div>
              <div className="records__meta">
                {localTime(entry.startedAt)} | {entry.loader} {entry.version} | duração:{' '}
                {formatDuration(entry.durationMs)}
              </div>
              {entry.message && <div className="records__message">{entry.message}</div>}
              {entry.mainCause && (
                <div className="records__cause" data-testid="build-history-cause">
                  Causa principal: {entry.mainCause}
                </div>
              )}
              {entry.logPath && <div className="records__log">Log: {entry.logPath}</div>}
              {(entry.mainCause || entry.logPath) && (
                <div className="records__actions">
                  {entry.mainCause && (
                    <Button size="xs" data-action="copy-cause" onClick={() => onCopyCause(entry)}>
                      Copiar causa
                    </Button>
                  )}
                  {entry.logPath && (
                    <Button size="xs" data-action="open-log" onClick={() => onOpenLog(entry)}>
                      Abrir log
                    </Button>
                  )}
                </div>
              )}
            </li>
          ))}
        </ul>
      )}
    </Dialog>
  );
}

const TREND_BAR_PERCENT = 14;
const RECENT_EVENTS = 30;

/** How wide a day's bar of the trend is: 14% per failure, full at most. */
export function trendBarWidth(count: number): number {
  return Math.min(100, count * TREND_BAR_PERCENT);
}

export interface TelemetryModalProps {
  open: boolean;
  /** Newest first. */
  events: BuildTelemetryEntry[];
  onClose: () => void;
  onClear: () => void;
  /** The report's day; the present unless a test fixes it. */
  now?: number;
}

export function TelemetryModal(props: TelemetryModalProps) {
  if (!props.open) return null;
  return <TelemetryBody {...props} />;
}

function TelemetryBody({ events, onClose, onClear, now }: TelemetryModalProps) {
  // The window ends when the dialog opened.
  const [openedAt] = useState(() => now ?? Date.now());
  const report = useMemo(() => buildTelemetryReport(events, 14, openedAt), [events, openedAt]);
  return (
    <Dialog
      title="Telemetria Local de Build"
      description="Falhas locais por causa principal, versão e tendência diária."
      onClose={onClose}
      width={720}
      testId="telemetry"
    >
      <section className="records__section">
        <h3>Top causas (14 dias)</h3>
        {report.topCauses.length === 0 ? (
          <p className="records__empty">Sem dados recentes.</p>
        ) : (
          <ul className="records__causes">
            {report.topCauses.map((cause) => (
              <li key={cause.label} data-testid="telemetry-cause">
                <span>{cause.label}</span> <strong>{cause.count}</strong>
              </li>
            ))}
          </ul>
        )}
      </section>
      <section className="records__section">
        <h3>Tendência diária (14 dias)</h3>
        <ul className="records__trend">
          {report.byDay.map((day) => (
            <li key={day.day} data-testid="telemetry-day">
              <span>{day.day}</span>
              <span className="records__bar-track">
                <span className="records__bar-fill" style={{ width: `${trendBarWidth(day.count)}%` }} />
              </span>
              <span>{day.count}</span>
            </li>
          ))}
        </ul>
      </section>
      <section className="records__section">
        <h3>Eventos recentes</h3>
        {events.length === 0 ? (
          <p className="records__empty">Nenhum evento registrado.</p>
        ) : (
          <ul className="records__list">
            {events.slice(0, RECENT_EVENTS).map((event) => (
              <li key={event.id} className="records__entry" data-testid="telemetry-event">
                <div className="records__meta">
                  {localTime(event.timestamp)} | {event.loader} {event.version}
                </div>
                <div>{event.code || event.mainCause || event.message}</div>
              </li>
            ))}
          </ul>
        )}
      </section>
      <div className="records__bar">
        <Button size="sm" variant="danger" onClick={onClear}>
          Limpar telemetria
        </Button>
      </div>
    </Dialog>
  );
}

export interface ProjectHealthModalProps {
  open: boolean;
  report: ProjectHealthReport;
  onClose: () => void;
}

const scoreTone = (score: number) => (score >= 85 ? 'success' : score >= 60 ? 'pending' : 'error');
const severityTone = (severity: string) =>
  severity === 'error' ? 'error' : severity === 'warning' ? 'pending' : 'info';

export function ProjectHealthModal({ open, report, onClose }: ProjectHealthModalProps) {
  if (!open) return null;
  return (
    <Dialog
      title="Project Health"
      description="Score consolidado de preflight, runtime, sync e status de build."
      onClose={onClose}
      width={640}
      testId="project-health"
    >
      <div className="records__tiles">
        <div className={`records__tile records__tile--${scoreTone(report.score)}`}>
          <span>Score</span>
          <strong data-testid="health-score">{report.score}</strong>
        </div>
        <div className="records__tile">
          <span>Checks</span>
          <strong>
            {report.checksPassed}/{report.checksTotal}
          </strong>
        </div>
        <div className="records__tile">
          <span>Issues</span>
          <strong>{report.issues.length}</strong>
        </div>
      </div>
      {report.issues.length === 0 ? (
        <p className="records__empty">Nenhum problema crítico detectado no estado atual do projeto.</p>
      ) : (
        <ul className="records__list">
          {report.issues.map((issue) => (
            <li
              key={issue.id}
              className={`records__entry records__issue--${severityTone(issue.severity)}`}
              data-testid="health-issue"
            >
              <div className="records__entry-head">
                {issue.severity === 'error' || issue.severity === 'warning' ? (
                  <AlertTriangle size={14} />
                ) : (
                  <Info size={14} />
                )}
                <strong>{issue.title}</strong>
              </div>
              <div>{issue.detail}</div>
              <div className="records__meta">{issue.category}</div>
            </li>
          ))}
        </ul>
      )}
    </Dialog>
  );
}
