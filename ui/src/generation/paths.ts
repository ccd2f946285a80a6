// The relative-path rules of the native side (src/base/relative_path.h), applied on the page to every path
// an AI answer names, so one bad path is dropped here instead of failing every later save of the project.

export type ModPathCheck = { ok: true; path: string } | { ok: false; reason: 'empty' | 'unsafe' | 'traversal' };

/**
 * "\\" counts as "/", leading separators are dropped; empty, drive-letter, NUL, ".." and ".git" paths are
 * refused (".git" in any letter case, trailing dots and spaces dropped).
 */
export function checkModPath(raw: string): ModPathCheck {
  const text = raw.replace(/\\/g, '/').replace(/^\/+/, '');
  if (text === '') return { ok: false, reason: 'empty' };
  if (/^[A-Za-z]:/.test(text) || text.includes('\0')) return { ok: false, reason: 'unsafe' };
  const parts = text.split('/');
  if (parts.some((part) => part === '..' || /^\.git[. ]*$/i.test(part))) return { ok: false, reason: 'traversal' };
  return { ok: true, path: text };
}
