// "Relatar um Problema": the files of the mod that had problems and a comment, handed to the shell. It stays
// mounted while closed, so the ticks and the comment are as they were when it opens again.
import { useState } from 'react';
import type { PageMod } from '../mod/types';
import { Button } from '../ui/Button';
import { Checkbox } from '../ui/Checkbox';
import { Dialog } from '../ui/Dialog';
import { Field } from '../ui/Field';
import './guide.css';

export function FeedbackModal({
  open,
  onClose,
  mod,
  onSubmit,
}: {
  open: boolean;
  onClose(): void;
  mod: PageMod | null;
  onSubmit(positive: false, paths: string[], comment: string): void;
}) {
  const [marked, setMarked] = useState<ReadonlySet<string>>(() => new Set());
  const [comment, setComment] = useState('');

  if (!open || !mod) return null;

  const toggle = (path: string) =>
    setMarked((current) => {
      const next = new Set(current);
      if (next.has(path)) next.delete(path);
      else next.add(path);
      return next;
    });

  return (
    <Dialog
      title="Relatar um Problema"
      onClose={onClose}
      testId="feedback-dialog"
      footer={
        <div className="feedback-actions">
          <Button onClick={onClose}>Cancelar</Button>
          <Button
            variant="primary"
            onClick={() =>
              onSubmit(
                false,
                mod.files.map((f) => f.path).filter((p) => marked.has(p)),
                comment,
              )
            }
            data-testid="feedback-submit"
          >
            Enviar Feedback
          </Button>
        </div>
      }
    >
      <p>Seu feedback é valioso! Selecione os arquivos que continham erros ou não compilaram.</p>
      <fieldset className="feedback-group">
        <legend>Quais arquivos tiveram problemas?</legend>
        <div className="feedback-files">
          {mod.files.map((file) => (
            <Checkbox
              key={file.path}
              label={file.path}
              className="feedback-file"
              checked={marked.has(file.path)}
              onChange={() => toggle(file.path)}
              inputTestId="feedback-file"
            />
          ))}
        </div>
      </fieldset>
      <Field label="Comentário (opcional)">
        <textarea
          rows={3}
          value={comment}
          placeholder="Ex: O arquivo ModItems.java tinha um erro de importação..."
          onChange={(event) => setComment(event.target.value)}
          data-testid="feedback-comment"
        />
      </Field>
    </Dialog>
  );
}
