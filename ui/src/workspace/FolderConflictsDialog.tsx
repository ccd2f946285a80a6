// The files changed both in the program and in the project folder since the program last read them. Nothing of
// them is written until the user chooses, for each, which version stays: the folder's, the program's (written
// over the folder's), or first a look at both side by side.
import { useState } from 'react';
import type { ModFilePayload } from '../bridge/records';
import type { ConflictChoice, FolderConflict } from '../mod/folder';
import { Button } from '../ui/Button';
import { Dialog } from '../ui/Dialog';
import { DiffView } from './DiffView';
import './ProjectDialogs.css';

export interface FolderConflictsDialogProps {
  conflicts: FolderConflict[];
  /** The program's files, for the program's side of each conflict. */
  files: readonly ModFilePayload[];
  onChoose(path: string, choice: ConflictChoice): void;
  onClose(): void;
}

function describe(conflict: FolderConflict, here: ModFilePayload | undefined): string {
  if (!conflict.folder) return 'Apagado na pasta e alterado neste programa.';
  if (!here) return 'Alterado na pasta e apagado neste programa.';
  return 'Alterado na pasta e também neste programa.';
}

export function FolderConflictsDialog({ conflicts, files, onChoose, onClose }: FolderConflictsDialogProps) {
  const [comparing, setComparing] = useState<string | null>(null);
  return (
    <Dialog
      title="Arquivos alterados fora do programa"
      description="Estes arquivos mudaram na pasta do projeto e também aqui. Nada deles foi gravado: escolha qual versão fica em cada um."
      onClose={onClose}
      width={comparing ? 1100 : 640}
      testId="folder-conflicts"
    >
      <ul className="project-dialog__list folder-conflicts">
        {conflicts.map((conflict) => {
          const here = files.find((file) => file.path === conflict.path);
          const open = comparing === conflict.path;
          return (
            <li key={conflict.path} className="folder-conflicts__item" data-testid="folder-conflict">
              <strong className="folder-conflicts__path">{conflict.path}</strong>
              <span className="folder-conflicts__what">{describe(conflict, here)}</span>
              <div className="folder-conflicts__actions">
                <Button variant="secondary" onClick={() => onChoose(conflict.path, 'folder')}>
                  Manter a versão da pasta
                </Button>
                <Button variant="secondary" onClick={() => onChoose(conflict.path, 'program')}>
                  Manter a versão do programa
                </Button>
                <Button variant="ghost" onClick={() => setComparing(open ? null : conflict.path)} aria-expanded={open}>
                  {open ? 'Ocultar comparação' : 'Comparar'}
                </Button>
              </div>
              {open && (
                <div className="folder-conflicts__compare">
                  <div className="folder-conflicts__sides" aria-hidden="false">
                    <span>Versão da pasta</span>
                    <span>Versão do programa</span>
                  </div>
                  <DiffView before={conflict.folder?.content ?? ''} after={here?.content ?? ''} path={conflict.path} />
                </div>
              )}
            </li>
          );
        })}
      </ul>
    </Dialog>
  );
}
