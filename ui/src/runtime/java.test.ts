import { afterEach, describe, expect, it, vi } from 'vitest';
import { deferred, flush } from '../bridge/testing/fakeTransport';
import { clearDesktopGlobals, installTestBridge } from '../bridge/testing/globals';
import * as w from './java';

const javaStatus = { status: 'ready', message: 'ok', managedRuntimeDir: '/m', buildCacheDir: '/c', detected: [] };

afterEach(() => {
  clearDesktopGlobals();
});

describe('Java wrappers without the bridge', () => {
  it.each([
    ['fetchJavaStatus', () => w.fetchJavaStatus(), 'Bridge Java do desktop não está disponível neste ambiente.'],
    [
      'selectJavaRuntime',
      () => w.selectJavaRuntime('/j'),
      'Bridge Java do desktop não está disponível neste ambiente.',
    ],
    [
      'downloadJavaWithProgress',
      () => w.downloadJavaWithProgress(() => undefined),
      'Bridge Java do desktop não está disponível neste ambiente.',
    ],
  ])('%s fails with its Portuguese text', async (_n, call, text) => {
    await expect(call()).rejects.toThrow(text);
  });
});

describe('Java wrappers with the bridge', () => {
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
    installTestBridge({ java });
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
