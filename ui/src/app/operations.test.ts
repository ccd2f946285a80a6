import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createShellServices } from './AppShell';
import { createShellOperations, RUNTIME_LOG_LIMIT, TOAST_LIFETIME_MS, withRuntimeLine } from './operations';
import { createShellStore, initialShellState } from './state';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('pushToast', () => {
  it('removes each toast 4,000 ms after it was shown, whatever came later', () => {
    const store = createShellStore(initialShellState('desktop'));
    const ops = createShellOperations(store);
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
    const ops = createShellOperations(store);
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

describe('dialog results', () => {
  const files = [
    { path: 'a.java', content: '1' },
    { path: 'b.java', content: '2' },
  ];
  const mod = { name: 'Ruby', modid: 'ruby', description: 'd', files, timestamp: 1 };

  it('replaces the mod, selects the same path again and reports with the dialog texts', () => {
    // The shell's own wiring: the migration's version goes through the generation area's action.
    const { store, results } = createShellServices();
    store.update({ mod, selectedFile: files[1] });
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
