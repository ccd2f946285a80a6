import { afterEach, describe, expect, it, vi } from 'vitest';
import { clearDesktopGlobals, installTestBridge } from '../bridge/testing/globals';
import * as w from './localProjects';

const mod = { name: 'Ruby', modid: 'ruby', description: '', files: [] };
const savePayload = {
  path: '/p',
  version: '1.21.1',
  loader: 'fabric',
  prompt: '',
  projectName: 'Ruby',
  projectNameMode: 'linked' as const,
  mod,
};
const createPayload = { ...savePayload, mode: 'exact' as const, basePath: '/p' };

afterEach(() => {
  clearDesktopGlobals();
});

describe('project wrappers without the bridge', () => {
  it.each([
    ['pickProjectFolder', () => w.pickProjectFolder(), null],
    ['pickWorkspaceFolder', () => w.pickWorkspaceFolder(), null],
    ['listRecentLocalProjects', () => w.listRecentLocalProjects(), { recentProjects: [], recentWorkspaces: [] }],
    ['listLocalSnapshots', () => w.listLocalSnapshots('/p'), []],
    ['revealLocalProject', () => w.revealLocalProject('/p'), false],
  ])('%s answers the empty result', async (_n, call, expected) => {
    await expect(call()).resolves.toEqual(expected);
  });

  it.each([
    ['createLocalProject', () => w.createLocalProject(createPayload), 'Workspace desktop indisponível neste runtime.'],
    ['openLocalProjectAt', () => w.openLocalProjectAt('/p'), 'Workspace desktop indisponível neste runtime.'],
    ['saveLocalProject', () => w.saveLocalProject(savePayload), 'Workspace desktop indisponível neste runtime.'],
  ])('%s fails with its Portuguese text', async (_n, call, text) => {
    await expect(call()).rejects.toThrow(text);
  });

  it('a bridge without the workspace member counts as absent', async () => {
    installTestBridge({ storage: { read: vi.fn() } });
    await expect(w.saveLocalProject(savePayload)).rejects.toThrow('Workspace desktop indisponível neste runtime.');
    await expect(w.listLocalSnapshots('/p')).resolves.toEqual([]);
  });
});

describe('project wrappers with the bridge', () => {
  it('send {path} and read missing lists as empty', async () => {
    const workspace = {
      listRecent: vi.fn().mockResolvedValue({ recentWorkspaces: ['/w'] }),
      listSnapshots: vi
        .fn()
        .mockResolvedValueOnce({})
        .mockResolvedValueOnce({ snapshots: [{ id: 'snapshot-1' }] }),
      open: vi.fn().mockResolvedValue({ projectPath: '/p' }),
      revealInExplorer: vi.fn().mockResolvedValue(false),
      save: vi.fn().mockRejectedValue('Falha ao salvar'),
    };
    installTestBridge({ workspace });

    expect(await w.listRecentLocalProjects()).toEqual({ recentProjects: [], recentWorkspaces: ['/w'] });
    expect(await w.listLocalSnapshots('/p')).toEqual([]);
    expect(await w.listLocalSnapshots('/p')).toEqual([{ id: 'snapshot-1' }]);
    // A whole snapshot in the answer keeps only what the list shows: its mod is not held.
    const summary = { id: 's', createdAt: 5, version: '1.21', loader: 'Fabric', source: 'autosave' };
    workspace.listSnapshots.mockResolvedValueOnce({ snapshots: [{ ...summary, mod: { files: [] } }] });
    const listed = await w.listLocalSnapshots('/p');
    expect(listed).toStrictEqual([summary]);
    expect(workspace.listSnapshots).toHaveBeenCalledWith({ path: '/p' });
    expect(await w.openLocalProjectAt('/p')).toEqual({ projectPath: '/p' });
    expect(workspace.open).toHaveBeenCalledWith({ path: '/p' });
    expect(await w.revealLocalProject('/gone')).toBe(false);
    expect(workspace.revealInExplorer).toHaveBeenCalledWith({ path: '/gone' });
    // Rejections other than the state store's pass on unchanged.
    await expect(w.saveLocalProject(savePayload)).rejects.toBe('Falha ao salvar');
  });
});
