import { deflate } from 'pako';
import { fromUint8Array } from 'js-base64';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { decodeSharedSession, encodeSharedSession, MAX_SHARED_SESSION_BYTES } from '../lib/sharedSession';
import { computeProjectHealth, type ProjectHealthInput } from './projectHealth';
import {
  AUTOSAVE_BROWSER_KEY,
  restoreLastSession,
  saveWebSession,
  toSharedSessionState,
  type SharedSessionState,
} from './sessionState';

afterEach(() => localStorage.clear());

const mod = { name: 'Meu Mod', modid: 'meumod', description: 'd', files: [{ path: 'a.txt', content: 'ação' }] };
const shared: SharedSessionState = {
  prompt: 'uma picareta',
  version: '1.21.1',
  loader: 'Fabric',
  metadata: { name: 'Meu Mod', author: 'Ana', website: '', license: 'MIT', icon: 'data:image/png;base64,AAAA' },
  generatedMod: mod,
  modHistory: [],
  chatMessages: [{ role: 'user', text: 'olá' }],
  customKnowledge: '',
  learnedLessons: '',
};

describe('computeProjectHealth', () => {
  const base: ProjectHealthInput = { checks: [], hasCurrentProject: true, hasMod: true, pendingOfflineCount: 0 };
  it.each<[string, Partial<ProjectHealthInput>, number, string[]]>([
    ['everything in order', {}, 100, []],
    [
      'a failed check',
      {
        checks: [
          { id: 'fabric', label: 'fabric.mod.json', passed: false, hint: 'Adicione' },
          { id: 'ok', label: 'x', passed: true },
        ],
      },
      88,
      ['preflight-fabric:warning'],
    ],
    [
      'no project and no mod',
      { hasCurrentProject: false, hasMod: false },
      82,
      ['workspace-current-project:warning', 'workspace-generated-mod:warning'],
    ],
    ['four pending items', { pendingOfflineCount: 4 }, 92, ['sync-offline-queue:warning']],
    ['six pending items', { pendingOfflineCount: 6 }, 88, ['sync-offline-queue:error']],
    ['twenty pending items', { pendingOfflineCount: 20 }, 86, ['sync-offline-queue:error']],
    [
      'an action message and a failed build',
      { actionMessage: '  Instale o Java  ', lastBuildStatus: 'FAILED' },
      84,
      ['runtime-action-message:warning', 'build-last-failed:error'],
    ],
  ])('%s', (_label, change, score, issues) => {
    const report = computeProjectHealth({ ...base, ...change });
    expect(report.score).toBe(score);
    expect(report.issues.map((issue) => `${issue.id}:${issue.severity}`)).toEqual(issues);
  });

  it('never goes below zero and counts the checks', () => {
    const checks = Array.from({ length: 10 }, (_, i) => ({ id: `c${i}`, label: `c${i}`, passed: i === 0 }));
    const report = computeProjectHealth({ ...base, checks, hasMod: false, actionMessage: 'x' });
    expect(report).toMatchObject({ score: 0, checksTotal: 10, checksPassed: 1 });
    expect(computeProjectHealth({ ...base, pendingOfflineCount: 6 }).issues[0].detail).toBe(
      '6 operação(ões) aguardando sincronização com a nuvem.',
    );
  });
});

describe('shared session text', () => {
  it('round-trips UTF-8 through deflate and Base64, and refuses what is not one', () => {
    expect(decodeSharedSession(encodeSharedSession(shared))).toEqual(shared);
    for (const broken of ['', '@@@', fromUint8Array(new Uint8Array([1, 2, 3, 4]))]) {
      expect(() => decodeSharedSession(broken)).toThrow();
    }
  });

  it('stops inflating a text that grows past the limit', () => {
    const bomb = fromUint8Array(deflate(new Uint8Array(1_000_000)));
    expect(() => decodeSharedSession(bomb, 64 * 1024)).toThrow('sessão grande demais');
    expect(MAX_SHARED_SESSION_BYTES).toBeGreaterThan(1_000_000);
  });
});

describe('restoreLastSession', () => {
  const restoreActions = (fragment = '') => ({
    readFragment: vi.fn(() => fragment),
    clearFragment: vi.fn(),
    appendActivity: vi.fn(),
    pushToast: vi.fn(),
  });

  it('restores from the fragment first, with defaults, and leaves the icon out of the link', () => {
    // The share link's fragment (generation's copyShareLink writes it the same way).
    const fragment = encodeSharedSession(toSharedSessionState(shared));
    expect('icon' in (decodeSharedSession(fragment) as SharedSessionState).metadata).toBe(false);

    localStorage.setItem(AUTOSAVE_BROWSER_KEY, encodeSharedSession({ prompt: 'do autosave' }));
    const actions = restoreActions(`#${fragment}`);
    const restored = restoreLastSession(actions);
    expect(restored?.prompt).toBe('uma picareta');
    expect(restored?.metadata.icon).toBeNull();
    expect(actions.appendActivity).toHaveBeenCalledWith('↺ Projeto restaurado.');
    expect(actions.pushToast).toHaveBeenCalledWith('Projeto restaurado com sucesso!', 'success');
    expect(actions.clearFragment).toHaveBeenCalled();

    const fromAutosave = restoreLastSession(restoreActions());
    expect(fromAutosave).toMatchObject({
      prompt: 'do autosave',
      version: '1.21.11',
      loader: 'Fabric',
      generatedMod: null,
    });
    expect(fromAutosave?.metadata).toEqual({ name: '', author: '', website: '', license: 'MIT', icon: null });
  });

  it('removes a corrupted autosave and says so', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    localStorage.setItem(AUTOSAVE_BROWSER_KEY, 'não é base64 válido');
    const actions = restoreActions();
    expect(restoreLastSession(actions)).toBeNull();
    expect(localStorage.getItem(AUTOSAVE_BROWSER_KEY)).toBeNull();
    expect(actions.appendActivity).toHaveBeenCalledWith('⚠️ Erro ao restaurar sessão anterior.');
    expect(actions.pushToast).toHaveBeenCalledWith('Não foi possível restaurar a sessão.', 'error');
    expect(console.error).toHaveBeenCalledWith('Falha ao restaurar estado:', expect.anything());
  });
});

describe('saveWebSession', () => {
  it('the web variant writes the compressed session into browser storage', () => {
    saveWebSession(shared);
    const saved = decodeSharedSession(localStorage.getItem(AUTOSAVE_BROWSER_KEY) ?? '') as SharedSessionState;
    expect(saved.prompt).toBe('uma picareta');
    expect('icon' in saved.metadata).toBe(false);
  });
});
