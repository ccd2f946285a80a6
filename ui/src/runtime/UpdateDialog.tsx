// The update offer after the start's check, and the banner that reports an update installed at the last exit.
import { Loader2 } from 'lucide-react';
import { useCell } from '../lib/cell';
import { chooseUpdateMode, dismissUpdateDialog, updateState } from './flows';
import './RuntimePanel.css';

export interface UpdateDialogProps {
  onInstall(): void;
}

const MODES = [
  {
    mode: 'update' as const,
    title: 'Atualizar instalação atual (recomendado)',
    text: 'Mantém a instalação e só aplica a nova versão.',
  },
  {
    mode: 'reinstall' as const,
    title: 'Desinstalar e instalar de novo',
    text: 'Executa desinstalação silenciosa antes do instalador novo.',
  },
];

export function UpdateDialog({ onInstall }: UpdateDialogProps) {
  const state = useCell(updateState);
  const result = state.result;
  if (!state.dialogOpen || !result?.hasUpdate || !result.latestVersion) return null;
  return (
    <div className="runtime-backdrop" role="presentation">
      <div
        className="runtime-dialog"
        role="dialog"
        aria-modal="true"
        aria-label="Atualização disponível"
        data-testid="update-dialog"
      >
        <header className="runtime-header">
          <div>
            <h2>Atualização disponível</h2>
            <p className="runtime-dim">Nova versão do desktop detectada. Deseja atualizar agora?</p>
          </div>
        </header>
        <div className="runtime-body">
          <p>
            Atual: <strong>{result.currentVersion}</strong>
          </p>
          <p>
            Nova: <strong data-testid="update-latest">{result.latestVersion}</strong>
          </p>
          {result.notes && <p className="runtime-dim">{result.notes}</p>}
          {result.downloaded && (
            <p>
              O instalador desta versão já está baixado neste PC. Você pode atualizar direto ou forçar reinstalação.
            </p>
          )}
          <fieldset className="runtime-select" disabled={state.installing}>
            <legend>Modo de instalação</legend>
            {MODES.map((choice) => (
              <label key={choice.mode} className="runtime-row">
                <input
                  type="radio"
                  name="update-mode"
                  value={choice.mode}
                  checked={state.mode === choice.mode}
                  onChange={() => chooseUpdateMode(choice.mode)}
                />
                <span>
                  <strong>{choice.title}</strong>
                  <br />
                  <span className="runtime-dim">{choice.text}</span>
                </span>
              </label>
            ))}
          </fieldset>
          {state.statusText && (
            <p className="update-status" data-testid="update-status">
              {state.statusText}
            </p>
          )}
          {state.errorText && (
            <p className="runtime-error" data-testid="update-error">
              {state.errorText}
            </p>
          )}
          <div className="runtime-row">
            <button type="button" className="runtime-button" disabled={state.installing} onClick={dismissUpdateDialog}>
              Agora não
            </button>
            <button
              type="button"
              className="runtime-button runtime-button--primary"
              disabled={state.installing}
              onClick={onInstall}
            >
              {state.installing ? (
                <>
                  <Loader2 size={14} className="runtime-spin" /> Atualizando...
                </>
              ) : (
                'Atualizar agora'
              )}
            </button>
          </div>
        </div>
      </div>
    </div>
  );
}

export function BootStatusBanner() {
  const { bootStatus } = useCell(updateState);
  if (!bootStatus || bootStatus.status === 'none') return null;
  const completed = bootStatus.status === 'completed';
  return (
    <div
      className={`boot-banner ${completed ? 'boot-banner--completed' : 'boot-banner--pending'}`}
      data-testid="boot-status-banner"
    >
      {completed
        ? `Atualização confirmada: ${bootStatus.targetVersion || 'versão alvo'}`
        : `Atualização não concluída: alvo ${bootStatus.targetVersion || 'desconhecido'}.`}
      {bootStatus.logPath && <span> Log: {bootStatus.logPath}</span>}
    </div>
  );
}
