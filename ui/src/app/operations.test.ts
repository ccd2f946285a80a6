import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../session/cloudHistory', () => ({
  listChatMessages: vi.fn(async (id: string) => [{ id: 'm1', role: 'user', text: `de ${id}`, timestamp: 1 }]),
}));
import { deferred } from '../bridge/testing/fakeTransport';
import type { PageQuestions } from '../projects/askProjectName';
import { createDialogResults } from './dialogResults';
import { createShellOperations, RUNTIME_LOG_LIMIT, TOAST_LIFETIME_MS, withRuntimeLine } from './operations';
import { createShellStore, initialShellState } from './state';

const questions = (overrides: Partial<PageQuestions> = {}): PageQuestions => ({
  prompt: async () => null,
  confirm: async () => false,
  ...overrides,
});

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('pushToast', () => {
  it('removes each toast 4,000 ms after it was shown, whatever came later', () => {
    const store = createShellStore(initialShellState('desktop'));
    const ops = createShellOperations(store, questions());
    ops.pushToast('primeiro');
    vi.advanceTimersByTime(3_000);
    ops.pushToast('segundo', 'error');
    expect(store.getState().toasts.map((t) => [t.message, t.type])).toEqual([
      ['primeiro', 'info'],
      ['segundo', 'error'],
    ]);
    vi.advanceTimersByTime(TOAST_LIFETIME_MS - 3_000 - 1);
    expect(store.getState().toasts).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(store.getState().toasts.map((t) => t.message)).toEqual(['segundo']);
    vi.advanceTimersByTime(3_000);
    expect(store.getState().toasts).toEqual([]);
  });
});

describe('the runtime log', () => {
  it('trims lines, skips empty ones and repeats, and keeps the last 80', () => {
    let log: string[] = [];
    for (const line of ['  a ', 'a', '', '   ', 'b', 'a']) log = withRuntimeLine(log, line);
    expect(log).toEqual(['a', 'b', 'a']);
    for (let i = 0; i < 100; i += 1) log = withRuntimeLine(log, `linha ${i}`);
    expect(log).toHaveLength(RUNTIME_LOG_LIMIT);
    expect(log[0]).toBe('linha 20');
    expect(log[79]).toBe('linha 99');
  });

  it('gets the advice and its numbered hints', () => {
    const store = createShellStore(initialShellState('desktop'));
    const ops = createShellOperations(store, questions());
    ops.setActionAdvice('Instale o Java 21.', ['Abra o Runtime.', 'Clique em Baixar Java 21.']);
    expect(store.getState().runtimeLog).toEqual([
      'mensagem amigável: Instale o Java 21.',
      'o que fazer agora:',
      '1. Abra o Runtime.',
      '2. Clique em Baixar Java 21.',
    ]);
    expect(store.getState().actionHints).toHaveLength(2);
    ops.setActionAdvice(null);
    expect(store.getState().actionMessage).toBeNull();
    expect(store.getState().runtimeLog).toHaveLength(4);
  });
});

describe('the file context menu', () => {
  const mod = {
    name: 'Ruby',
    modid: 'ruby',
    description: '',
    files: [
      { path: 'a.txt', content: 'A' },
      { path: 'b.txt', content: 'B' },
    ],
    timestamp: 1,
  };

  it('deletes nothing until the awaited confirmation says yes', async () => {
    vi.useRealTimers();
    const answer = deferred<boolean>();
    const confirm = vi.fn(() => answer.promise);
    const store = createShellStore({ ...initialShellState('desktop'), mod, selectedFile: mod.files[0] });
    const ops = createShellOperations(store, questions({ confirm }));
    const deleting = ops.deleteFile(mod.files[0]);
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
    const store = createShellStore({ ...initialShellState('desktop'), mod });
    await createShellOperations(store, questions()).deleteFile(mod.files[1]);
    expect(store.getState().mod).toBe(mod);
  });

  it('refuses a rename onto a path another file has', async () => {
    const store = createShellStore({ ...initialShellState('desktop'), mod });
    const ops = createShellOperations(store, questions({ prompt: async () => 'b.txt' }));
    await ops.renameFileInteractively(mod.files[0]);
    expect(store.getState().mod).toBe(mod);
    expect(store.getState().toasts[0]).toMatchObject({ type: 'error' });
  });
});

describe('loadChatSession and submitFeedback', () => {
  it('makes a saved session the chat, with its game version and loader, and opens the drawer', async () => {
    vi.useRealTimers();
    const store = createShellStore(initialShellState('desktop'));
    const ops = createShellOperations(store, questions());
    await ops.loadChatSession({ id: 'sessao-1', mod_name: null, mod_version: '1.20.1', mod_loader: 'NeoForge' });
    const state = store.getState();
    expect(state.chatMessages.map((m) => m.text)).toEqual(['de sessao-1']);
    expect([state.chatSessionId, state.gameVersion, state.loader, state.chatOpen, state.loadingSessions]).toEqual([
      'sessao-1',
      '1.20.1',
      'NeoForge',
      true,
      false,
    ]);
    expect(state.toasts.map((t) => t.message)).toEqual(['Sessão "Sem nome" carregada!']);
  });

  it('takes feedback once per mod, keeps a comment as a lesson and says it was not stored', () => {
    const mod = { name: 'R', modid: 'r', description: '', files: [], timestamp: 1 };
    const store = createShellStore({ ...initialShellState('desktop'), learnedLessons: 'antiga' });
    const ops = createShellOperations(store, questions());
    ops.submitFeedback([], 'sem mod');
    expect(store.getState().feedbackGiven).toBe(false);

    store.update({ mod, dialogs: { ...store.getState().dialogs, feedback: true } });
    ops.submitFeedback(['a.java'], '  faltou a textura ');
    const state = store.getState();
    expect(state.feedbackGiven).toBe(true);
    expect(state.dialogs.feedback).toBe(false);
    expect(state.learnedLessons).toMatch(/^antiga\n- \[.+\] FEEDBACK: faltou a textura$/);
    expect(state.activity.map((e) => e.message)).toEqual(['⚠️ Feedback não salvo: Supabase não configurado.']);
    expect(state.toasts.map((t) => t.message)).toEqual([
      'Feedback recebido, mas o Supabase não está configurado neste ambiente.',
    ]);
    ops.submitFeedback([], 'de novo');
    expect(store.getState().learnedLessons).toBe(state.learnedLessons);
  });
});

describe('dialog results', () => {
  const files = [
    { path: 'a.java', content: '1' },
    { path: 'b.java', content: '2' },
  ];
  const mod = { name: 'Ruby', modid: 'ruby', description: 'd', files, timestamp: 1 };

  it('replaces the mod, selects the same path again and reports with the dialog texts', () => {
    const store = createShellStore({ ...initialShellState('desktop'), mod, selectedFile: files[1] });
    const ops = createShellOperations(store, questions());
    const results = createDialogResults(store, ops);
    const next = { ...mod, files: [{ path: 'b.java', content: '3' }], timestamp: 2 };
    results.dependenciesApplied({ mod: next, added: 2, removed: 1, warnings: ['versão antiga', 'outra'] });
    expect(store.getState().selectedFile).toBe(next.files[0]);
    results.migrationApplied({ mod: next, targetVersion: '1.21.4', applied: 0, skipped: 3 });
    expect(store.getState().gameVersion).toBe('1.21.4');
    results.versionDiffApplied({ mod: { ...mod, files: [] }, restored: 4, removed: 2 });
    expect(store.getState().selectedFile).toBeNull();
    results.cloudVersionLoaded({ version_number: '3', created_at: '2026-01-02T03:04:05Z', files });
    expect(store.getState().mod).toMatchObject({ name: 'Ruby', files, timestamp: Date.parse('2026-01-02T03:04:05Z') });
    expect(store.getState().activity.map((e) => e.message)).toEqual([
      '📦 Dependências atualizadas. +2 / -1 | aviso: versão antiga',
      '🧭 Migração para 1.21.4: 0 ação(ões) aplicadas, 3 ignoradas.',
      '🧬 Version Diff restaurou 4 arquivo(s) e removeu 2.',
    ]);
    expect(store.getState().toasts.map((t) => [t.message, t.type])).toEqual([
      ['Dependências aplicadas no projeto.', 'success'],
      ['Migração para 1.21.4 aplicada.', 'info'],
      ['Version Diff aplicado no working copy.', 'success'],
      ['Versão 3 carregada!', 'success'],
    ]);
  });
});
