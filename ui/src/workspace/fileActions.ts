// The file context menu's rename and delete: each asks first (the page's prompt and its awaited yes/no), then
// changes the mod, keeps the selection on the same file (or clears it), and reports in a toast.
import type { PageQuestions } from '../lib/questions';
import type { ToastType } from '../lib/reporting';
import type { StatePatch } from '../lib/store';
import { renameFile, withoutFile } from '../mod/files';
import type { ModFile, PageMod } from '../mod/types';

/** The mod and its selected file as these actions read and change them. */
export interface WorkspaceFilesState {
  mod: PageMod | null;
  selectedFile: ModFile | null;
}

/** What the file actions need of the application shell; app/ implements it. */
export interface WorkspaceFilesPort {
  store: {
    getState(): WorkspaceFilesState;
    update(patch: StatePatch<WorkspaceFilesState>): void;
  };
  questions: PageQuestions;
  pushToast(message: string, type: ToastType): void;
}

export interface WorkspaceFileActions {
  deleteFile(file: ModFile): Promise<void>;
  renameFileInteractively(file: ModFile): Promise<void>;
}

export function createFileActions({ store, questions, pushToast }: WorkspaceFilesPort): WorkspaceFileActions {
  return {
    async deleteFile(file) {
      const confirmed = await questions.confirm(`Tem certeza de que deseja excluir ${file.path}?`);
      if (!confirmed) return;
      const mod = store.getState().mod;
      if (!mod) return;
      const next = withoutFile(mod, file.path);
      store.update((state) => ({
        mod: next,
        selectedFile: state.selectedFile?.path === file.path ? null : state.selectedFile,
      }));
      pushToast(`Arquivo ${file.path} excluído.`, 'info');
    },
    async renameFileInteractively(file) {
      const answer = await questions.prompt('Novo nome para o arquivo:', file.path);
      const mod = store.getState().mod;
      if (!mod) return;
      const outcome = renameFile(mod, file.path, answer);
      if (outcome.kind === 'collision') {
        pushToast(`Já existe um arquivo em ${String(answer).trim()}. Escolha outro nome.`, 'error');
        return;
      }
      if (outcome.kind !== 'renamed') return;
      store.update((state) => ({
        mod: outcome.mod,
        selectedFile: state.selectedFile?.path === file.path ? outcome.file : state.selectedFile,
      }));
      pushToast(`Arquivo renomeado para ${outcome.file.path}.`, 'info');
    },
  };
}
