// The wizard every step-by-step builder shares: a modal with the builder's icon, title and "{loader}
// {version}", a step indicator, the current step's titled body and a footer with back and forward.
import { useCallback, useState, type ReactNode } from 'react';
import { Check } from 'lucide-react';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { FooterOutputs, type FooterOutputsProps } from './widgets';
import './wizard.css';

export interface WizardStep {
  title: string;
  subtitle: string;
}

/**
 * The wizard's dialog. The builders' frame (`frame/BuilderFrame`) owns the record and the current step (see
 * `useWizardState`) and renders the current step's controls as `children`.
 * - `step` is 1-based; `onStep` moves to a step (the indicator's earlier steps, back and forward).
 * - `canForward` is the builder's forward condition; the forward button is shown only before the last step
 *   unless `forwardOnLastStep` (then it stays, disabled, on the last step).
 * - `backLabel` / `forwardLabel` default to "Voltar" / "Próximo".
 * - `cancelLabel` adds that text button (the tool builder's "Cancelar") beside the dialog's close button.
 * - `footerOutputs`: on the last step the footer ends with the outputs (builders that hand over from the footer).
 */
export interface WizardProps {
  icon: ReactNode;
  title: string;
  loader: string;
  version: string;
  steps: readonly WizardStep[];
  step: number;
  onStep(step: number): void;
  canForward: boolean;
  onClose(): void;
  children: ReactNode;
  backLabel?: string;
  forwardLabel?: string;
  forwardOnLastStep?: boolean;
  cancelLabel?: string;
  footerOutputs?: FooterOutputsProps;
  testId?: string;
}

export function Wizard({
  icon,
  title,
  loader,
  version,
  steps,
  step,
  onStep,
  canForward,
  onClose,
  children,
  backLabel = 'Voltar',
  forwardLabel = 'Próximo',
  forwardOnLastStep = false,
  cancelLabel,
  footerOutputs,
  testId,
}: WizardProps) {
  const last = steps.length;
  const current = steps[step - 1];
  const showForward = step < last || forwardOnLastStep;
  return (
    <Dialog
      title={
        <span className="builder-wizard__title">
          <span className="builder-wizard__icon">{icon}</span>
          {title}
        </span>
      }
      description={`${loader} ${version}`}
      onClose={onClose}
      width={760}
      testId={testId}
      className="builder-wizard"
      footer={
        <div className="builder-wizard__footer">
          <Button onClick={() => onStep(Math.max(1, step - 1))} disabled={step <= 1} data-testid="wizard-back">
            {backLabel}
          </Button>
          {cancelLabel && (
            <Button variant="ghost" onClick={onClose} data-testid="wizard-cancel">
              {cancelLabel}
            </Button>
          )}
          <span className="builder-wizard__spacer" />
          {footerOutputs && step === last && <FooterOutputs {...footerOutputs} />}
          {showForward && (
            <Button
              variant="primary"
              onClick={() => onStep(Math.min(last, step + 1))}
              disabled={!canForward || step >= last}
              data-testid="wizard-forward"
            >
              {forwardLabel}
            </Button>
          )}
        </div>
      }
    >
      <ol className="builder-wizard__steps" aria-label="Etapas">
        {steps.map((candidate, index) => {
          const number = index + 1;
          const done = number < step;
          const state = number === step ? 'current' : done ? 'done' : 'later';
          return (
            <li key={candidate.title} className="builder-wizard__step" data-state={state}>
              {index > 0 && <span className="builder-wizard__bar" data-lit={number <= step ? 'true' : 'false'} />}
              <button
                type="button"
                className="builder-wizard__circle"
                disabled={!done}
                aria-current={number === step ? 'step' : undefined}
                aria-label={`Etapa ${number}: ${candidate.title}`}
                onClick={() => onStep(number)}
              >
                {done ? <Check size={14} /> : number}
              </button>
            </li>
          );
        })}
      </ol>
      <div className="builder-wizard__body" data-testid="wizard-step" data-step={step}>
        <header className="builder-wizard__heading">
          <h3>{current?.title}</h3>
          <p>{current?.subtitle}</p>
        </header>
        {children}
      </div>
    </Dialog>
  );
}

/**
 * A builder's record and step. `merge` lays fields over the record; the record starts from `defaults()`
 * each time the builder mounts (closing a builder discards it).
 */
export function useWizardState<Config extends object>(defaults: () => Config) {
  const [record, setRecord] = useState<Config>(defaults);
  const [step, setStep] = useState(1);
  const merge = useCallback((patch: Partial<Config> | ((current: Config) => Partial<Config>)) => {
    setRecord((current) => ({ ...current, ...(typeof patch === 'function' ? patch(current) : patch) }));
  }, []);
  return { record, setRecord, merge, step, setStep };
}
