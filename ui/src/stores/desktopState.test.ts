import { afterEach, describe, expect, it, vi } from 'vitest';
import { clearDesktopGlobals, installTestBridge } from '../bridge/testing/globals';
import { clearDesktopState, readDesktopState, writeDesktopState } from './desktopState';

afterEach(() => {
  clearDesktopGlobals();
});

describe('state-store wrappers without the bridge', () => {
  it.each([
    ['readDesktopState', () => readDesktopState('k'), null],
    ['writeDesktopState', () => writeDesktopState('k', 'v'), false],
    ['clearDesktopState', () => clearDesktopState('k'), false],
  ])('%s answers the empty result', async (_n, call, expected) => {
    await expect(call()).resolves.toEqual(expected);
  });
});

describe('state-store wrappers with the bridge', () => {
  it('turn rejections into null / false and pass answers on', async () => {
    const storage = {
      read: vi.fn().mockResolvedValueOnce('stored').mockRejectedValueOnce('Chave de storage vazia.'),
      write: vi.fn().mockResolvedValueOnce(true).mockRejectedValueOnce('falha'),
      clear: vi.fn().mockResolvedValueOnce(true).mockRejectedValueOnce('falha'),
    };
    installTestBridge({ storage });

    expect(await readDesktopState('a')).toBe('stored');
    expect(await readDesktopState('')).toBeNull();
    expect(await writeDesktopState('a', 'v')).toBe(true);
    expect(storage.write).toHaveBeenLastCalledWith({ key: 'a', value: 'v' });
    expect(await writeDesktopState('a', 'v')).toBe(false);
    expect(await clearDesktopState('a')).toBe(true);
    expect(await clearDesktopState('a')).toBe(false);
  });
});
