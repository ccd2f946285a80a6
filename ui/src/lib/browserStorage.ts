// The browser's own storage, for the keys that live outside the native state store. Storage that
// refuses access (private modes, sandboxed frames) reads as empty instead of throwing.

export function readBrowserStorage(key: string): string | null {
  if (typeof window === 'undefined') return null;
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function removeBrowserStorage(key: string): void {
  if (typeof window === 'undefined') return;
  try {
    window.localStorage.removeItem(key);
  } catch {
    // Storage that refuses access has nothing to remove.
  }
}

/** Writes a key; false when storage refuses it (full, private mode). */
export function writeBrowserStorage(key: string, value: string): boolean {
  if (typeof window === 'undefined') return false;
  try {
    window.localStorage.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}
