import { afterEach, describe, expect, it, vi } from 'vitest';
import { readBrowserStorage, removeBrowserStorage } from './browserStorage';

afterEach(() => {
  window.localStorage.clear();
});

describe('browser storage helpers', () => {
  it('read and remove keys, and swallow storage exceptions', () => {
    window.localStorage.setItem('velkor.k', 'v');
    expect(readBrowserStorage('velkor.k')).toBe('v');
    expect(readBrowserStorage('missing')).toBeNull();
    removeBrowserStorage('velkor.k');
    expect(readBrowserStorage('velkor.k')).toBeNull();

    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    vi.spyOn(Storage.prototype, 'removeItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(readBrowserStorage('velkor.k')).toBeNull();
    expect(() => removeBrowserStorage('velkor.k')).not.toThrow();
  });
});
