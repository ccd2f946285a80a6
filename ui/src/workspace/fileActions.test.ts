// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { deferred } from '../bridge/testing/fakeTransport';
import type { PageQuestions } from '../lib/questions';
import type { ToastType } from '../lib/reporting';
import { accessOf, createStore } from '../lib/store';
import type { ModFile, PageMod } from '../mod/types';
import { createFileActions } from './fileActions';
import { twoFileMod } from '../mod/testing/twoFileMod';

const questions = (overrides: Partial<PageQuestions> = {}): PageQuestions => ({
  prompt: async () => null,
  confirm: async () => false,
  ...overrides,
});

/** The file actions over a plain store of the mod, its selection and the toasts the shell would show. */
function filesOver(mod: PageMod, selectedFile: ModFile | null, answers: PageQuestions) {
  const store = createStore({
    mod: mod as PageMod | null,
    selectedFile,
    toasts: [] as Array<{ message: string; type: ToastType }>,
  });
  const pushToast = (message: string, type: ToastType) =>
    store.update((state) => ({ toasts: [...state.toasts, { message, type }] }));
  return { store, files: createFileActions({ files: accessOf(store), questions: answers, pushToast }) };
}

describe('the file context menu', () => {
  const mod = twoFileMod;

  it('deletes nothing until the awaited confirmation says yes', async () => {
    const answer = deferred<boolean>();
    const confirm = vi.fn(() => answer.promise);
    const { store, files } = filesOver(mod, mod.files[0], questions({ confirm }));
    const deleting = files.deleteFile(mod.files[0]);
    await Promise.resolve();
    expect(confirm).toHaveBeenCalledWith('Tem certeza de que deseja excluir a.txt?');
    expect(store.getState().mod?.files).toHaveLength(2);
    answer.resolve(true);
    await deleting;
    expect(store.getState().mod?.files.map((f) => f.path)).toEqual(['b.txt']);
    expect(store.getState().selectedFile).toBeNull();
    expect(store.getState().toasts.map((t) => [t.message, t.type])).toEqual([['Arquivo a.txt excluído.', 'info']]);
  });

  it('keeps the file when the answer is no', async () => {
    const { store, files } = filesOver(mod, null, questions());
    await files.deleteFile(mod.files[1]);
    expect(store.getState().mod).toBe(mod);
  });

  it('refuses a rename onto a path another file has', async () => {
    const { store, files } = filesOver(mod, null, questions({ prompt: async () => 'b.txt' }));
    await files.renameFileInteractively(mod.files[0]);
    expect(store.getState().mod).toBe(mod);
    expect(store.getState().toasts[0]).toMatchObject({ type: 'error' });
  });
});
