// The update offer after the start's check, and the banner that reports an update installed at the last exit.
import { Loader2 } from 'lucide-react';
import { Button } from '../ui/Button';
import { Dialog } from '../ui/Dialog';
import { chooseUpdateMode, dismissUpdateDialog } from './flows';
import { useUpdate } from './state';
import './RuntimePanel.css';

export interface UpdateDialogProps {
  onInstall(): void;
  /** The offer is turned down: the dialog host closes it. */
  onClose(): void;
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

/** The offer of the update found; shown while the dialog host has it open. */
export function UpdateDialog({ onInstall, onClose }: UpdateDialogProps) {
  const state = useUpdate((s) => s);
  const result = state.result;
  if (!result?.hasUpdate || !result.latestVersion) return null;
  const dismiss = () => {
    dismissUpdateDialog();
    onClose();
  };
  return (
    <Dialog
      title="Atualização disponível"
      description="Nova versão do desktop detectada. Deseja atualizar agora?"
      onClose={state.installing ? undefined : dismiss}
      width={860}
      testId="update-dialog"
    >
      <p className="runtime-text">
        Atual: <strong>{result.currentVersion}</strong>
      </p>
      <p className="runtime-text">
        Nova: <strong data-testid="update-latest">{result.latestVersion}</strong>
      </p>
      {result.notes && <p className="runtime-text runtime-dim">{result.notes}</p>}
      {result.downloaded && (
        <p className="runtime-text">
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
        <p className="runtime-text update-status" data-testid="update-status">
          {state.statusText}
        </p>
      )}
      {state.errorText && (
        <p className="runtime-error" data-testid="update-error">
          {state.errorText}
        </p>
      )}
      <div className="runtime-row">
        <Button disabled={state.installing} onClick={dismiss}>
          Agora não
        </Button>
        <Button
          variant="primary"
          disabled={state.installing}
          icon={state.installing ? <Loader2 size={14} className="runtime-spin" /> : undefined}
          onClick={onInstall}
        >
          {state.installing ? 'Atualizando...' : 'Atualizar agora'}
        </Button>
      </div>
    </Dialog>
  );
}

export function BootStatusBanner() {
  const bootStatus = useUpdate((s) => s.bootStatus);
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
