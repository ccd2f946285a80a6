import { afterEach, describe, expect, it, vi } from 'vitest';
import type { VelkorDesktopBridge } from './bridge';
import { deferred, flush } from './fakeTransport';
import * as w from './wrappers';

const mod = { name: 'Ruby', modid: 'ruby', description: '', files: [] };
const savePayload = {
  path: '/p', version: '1.21.1', loader: 'fabric', prompt: '', projectName: 'Ruby',
  projectNameMode: 'linked' as const, mod,
};
const createPayload = { ...savePayload, mode: 'exact' as const, basePath: '/p' };
const javaStatus = { status: 'ready', message: 'ok', managedRuntimeDir: '/m', buildCacheDir: '/c', detected: [] };

function installBridge(parts: Record<string, unknown>) {
  window.velkorDesktop = parts as unknown as VelkorDesktopBridge;
}

afterEach(() => {
  delete window.velkorDesktop;
  window.localStorage.clear();
});

describe('wrappers without the bridge', () => {
  it.each([
    ['readDesktopState', () => w.readDesktopState('k'), null],
    ['writeDesktopState', () => w.writeDesktopState('k', 'v'), false],
    ['clearDesktopState', () => w.clearDesktopState('k'), false],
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
    ['invokeTestClient', () => w.invokeTestClient({ mod, version: '1.21.1', loader: 'fabric' }), 'Run Test Client indisponível fora do runtime desktop.'],
    ['fetchJavaStatus', () => w.fetchJavaStatus(), 'Bridge Java do desktop não está disponível neste ambiente.'],
    ['selectJavaRuntime', () => w.selectJavaRuntime('/j'), 'Bridge Java do desktop não está disponível neste ambiente.'],
    ['downloadJavaWithProgress', () => w.downloadJavaWithProgress(() => undefined), 'Bridge Java do desktop não está disponível neste ambiente.'],
  ])('%s fails with its Portuguese text', async (_n, call, text) => {
    await expect(call()).rejects.toThrow(text);
  });

  it('a test-client subscription is a harmless no-op', () => {
    const unsubscribe = w.subscribeTestClientProgress(() => undefined);
    expect(() => unsubscribe()).not.toThrow();
  });

  it('a bridge without the workspace member counts as absent', async () => {
    installBridge({ storage: { read: vi.fn() } });
    await expect(w.saveLocalProject(savePayload)).rejects.toThrow('Workspace desktop indisponível neste runtime.');
    await expect(w.listLocalSnapshots('/p')).resolves.toEqual([]);
  });
});

describe('wrappers with the bridge', () => {
  it('state-store wrappers turn rejections into null / false and pass answers on', async () => {
    const storage = {
      read: vi.fn().mockResolvedValueOnce('stored').mockRejectedValueOnce('Chave de storage vazia.'),
      write: vi.fn().mockResolvedValueOnce(true).mockRejectedValueOnce('falha'),
      clear: vi.fn().mockResolvedValueOnce(true).mockRejectedValueOnce('falha'),
    };
    installBridge({ storage });

    expect(await w.readDesktopState('a')).toBe('stored');
    expect(await w.readDesktopState('')).toBeNull();
    expect(await w.writeDesktopState('a', 'v')).toBe(true);
    expect(storage.write).toHaveBeenLastCalledWith({ key: 'a', value: 'v' });
    expect(await w.writeDesktopState('a', 'v')).toBe(false);
    expect(await w.clearDesktopState('a')).toBe(true);
    expect(await w.clearDesktopState('a')).toBe(false);
  });

  it('workspace wrappers send {path} and read missing lists as empty', async () => {
    const workspace = {
      listRecent: vi.fn().mockResolvedValue({ recentWorkspaces: ['/w'] }),
      listSnapshots: vi.fn().mockResolvedValueOnce({}).mockResolvedValueOnce({ snapshots: [{ id: 'snapshot-1' }] }),
      open: vi.fn().mockResolvedValue({ projectPath: '/p' }),
      revealInExplorer: vi.fn().mockResolvedValue(false),
      save: vi.fn().mockRejectedValue('Falha ao salvar'),
    };
    installBridge({ workspace });

    expect(await w.listRecentLocalProjects()).toEqual({ recentProjects: [], recentWorkspaces: ['/w'] });
    expect(await w.listLocalSnapshots('/p')).toEqual([]);
    expect(await w.listLocalSnapshots('/p')).toEqual([{ id: 'snapshot-1' }]);
    expect(workspace.listSnapshots).toHaveBeenCalledWith({ path: '/p' });
    expect(await w.openLocalProjectAt('/p')).toEqual({ projectPath: '/p' });
    expect(workspace.open).toHaveBeenCalledWith({ path: '/p' });
    expect(await w.revealLocalProject('/gone')).toBe(false);
    expect(workspace.revealInExplorer).toHaveBeenCalledWith({ path: '/gone' });
    // Rejections other than the state store's pass on unchanged.
    await expect(w.saveLocalProject(savePayload)).rejects.toBe('Falha ao salvar');
  });

  it('downloadJavaWithProgress forwards progress, swallows callback errors and always unsubscribes', async () => {
    const unsubscribe = vi.fn();
    let emit: (event: unknown) => void = () => undefined;
    const download = deferred<typeof javaStatus>();
    const java = {
      onDownloadProgress: vi.fn((cb: (e: unknown) => void) => {
        emit = cb;
        return unsubscribe;
      }),
      download: vi.fn(() => download.promise),
    };
    installBridge({ java });
    const seen: unknown[] = [];
    const running = w.downloadJavaWithProgress((e) => {
      seen.push(e);
      throw new Error('display failed');
    });
    await flush();
    expect(() => emit({ stage: 'downloading', message: '10%' })).not.toThrow();
    expect(unsubscribe).not.toHaveBeenCalled();
    download.resolve(javaStatus);
    await expect(running).resolves.toBe(javaStatus);
    expect(seen).toEqual([{ stage: 'downloading', message: '10%' }]);
    expect(unsubscribe).toHaveBeenCalledTimes(1);

    java.download.mockImplementationOnce(() => Promise.reject('Falha no download do Java'));
    await expect(w.downloadJavaWithProgress(() => undefined)).rejects.toBe('Falha no download do Java');
    expect(unsubscribe).toHaveBeenCalledTimes(2);

    await w.downloadJavaWithProgress();
    expect(java.onDownloadProgress).toHaveBeenCalledTimes(2);
  });
});

describe('browser storage helpers', () => {
  it('read and remove keys, and swallow storage exceptions', () => {
    window.localStorage.setItem('velkor.k', 'v');
    expect(w.readBrowserStorage('velkor.k')).toBe('v');
    expect(w.readBrowserStorage('missing')).toBeNull();
    w.removeBrowserStorage('velkor.k');
    expect(w.readBrowserStorage('velkor.k')).toBeNull();

    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    vi.spyOn(Storage.prototype, 'removeItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(w.readBrowserStorage('velkor.k')).toBeNull();
    expect(() => w.removeBrowserStorage('velkor.k')).not.toThrow();
  });
});
