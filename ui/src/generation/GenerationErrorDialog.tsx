// The dialog a failed generation opens: the failure, a hint for it, and the question to the AI about it.
import { Button } from '../ui/Button';
import { Dialog } from '../ui/Dialog';
import { useGeneration, useGenerationState } from './context';
import { generationErrorHint } from './flows';
import './GenerationErrorDialog.css';

/** Shown while the dialog host holds it open and the generation has an error; closing it dismisses the error. */
export function GenerationErrorDialog({ open }: { open: boolean }) {
  const message = useGenerationState((s) => s.generationError);
  const generation = useGeneration();
  if (!open || !message) return null;
  return (
    <Dialog title="Erro na Geração" onClose={generation.dismissError} testId="generation-error">
      <p className="generation-error__text">{message}</p>
      <p className="generation-error__hint" data-testid="generation-error-hint">
        <strong>Sugestão:</strong> {generationErrorHint(message)}
      </p>
      <Button variant="primary" onClick={() => generation.askAboutError()} data-testid="generation-error-ask">
        Perguntar à IA
      </Button>
    </Dialog>
  );
}
