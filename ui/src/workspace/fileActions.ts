// The file context menu's rename and delete: each asks first (the page's prompt and its awaited yes/no), then
// changes the mod, keeps the selection on the same file (or clears it), and reports in a toast.
import type { PageQuestions } from '../lib/questions';
import type { Reporter } from '../lib/reporting';
import type { StateAccess } from '../lib/store';
import * as modActions from '../mod/actions';
import { renameFile } from '../mod/files';
import type { ModFile, PageMod } from '../mod/types';

/** The mod and its selected file as these actions read and change them. */
export interface WorkspaceFilesState {
  mod: PageMod | null;
  selectedFile: ModFile | null;
}

/** What the file actions need of the application shell; app/ implements it. */
export interface WorkspaceFilesPort extends Reporter {
  /** The mod and its selection, and the mod's actions (see mod/actions). */
  files: Pick<StateAccess<WorkspaceFilesState>, 'read' | 'dispatch'>;
  questions: PageQuestions;
}

export interface WorkspaceFileActions {
  deleteFile(file: ModFile): Promise<void>;
  renameFileInteractively(file: ModFile): Promise<void>;
}

export function createFileActions({ files, questions, pushToast }: WorkspaceFilesPort): WorkspaceFileActions {
  return {
    async deleteFile(file) {
      const confirmed = await questions.confirm(`Tem certeza de que deseja excluir ${file.path}?`);
      if (!confirmed) return;
      if (!files.read().mod) return;
      files.dispatch(modActions.deleteFile, file.path);
      pushToast(`Arquivo ${file.path} excluído.`, 'info');
    },
    async renameFileInteractively(file) {
      const answer = await questions.prompt('Novo nome para o arquivo:', file.path);
      const mod = files.read().mod;
      if (!mod) return;
      const outcome = renameFile(mod, file.path, answer);
      if (outcome.kind === 'collision') {
        pushToast(`Já existe um arquivo em ${String(answer).trim()}. Escolha outro nome.`, 'error');
        return;
      }
      if (outcome.kind !== 'renamed') return;
      files.dispatch(modActions.fileRenamed, file.path, outcome.mod, outcome.file);
      pushToast(`Arquivo renomeado para ${outcome.file.path}.`, 'info');
    },
  };
}
