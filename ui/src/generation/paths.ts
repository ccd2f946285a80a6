// The relative-path rules of the native side (src/base/relative_path.h and the project's metadata-folder rule),
// applied on the page to every path an AI answer names, so one bad path is dropped here instead of failing
// every later save of the project. The rule is the same on every system: a project folder moves between
// machines, and Windows reads some names as others.

export type ModPathCheck = { ok: true; path: string } | { ok: false; reason: 'empty' | 'unsafe' | 'traversal' };

/** Only the letters A to Z change case, as on the native side. */
function asciiLower(text: string): string {
  return text.replace(/[A-Z]/g, (c) => c.toLowerCase());
}

const DEVICE_NAME = /^(?:CON|PRN|AUX|NUL|CONIN\$|CONOUT\$|(?:COM|LPT)[1-9\u00b9\u00b2\u00b3])$/i;

/**
 * True when `component` may be a short (8.3) name that Windows made for `name` (dots at its start, no other
 * dot): what is left of its letters (or its first two letters and four hexadecimal digits), a "_" in place of
 * the dot allowed, then "~" and letters or digits, eight characters at most, without an extension.
 */
function mayBeShortNameOf(component: string, name: string): boolean {
  const letters = asciiLower(name.replace(/^\.+/, ''));
  const match = /^_?([^~]+)~[A-Za-z0-9]+$/.exec(component);
  if (component.length > 8 || match === null) return false;
  const head = asciiLower(match[1]);
  if (letters.startsWith(head)) return true;
  return head.length === 6 && head.startsWith(letters.slice(0, 2)) && /^[0-9a-f]{4}$/.test(head.slice(2));
}

/** True when Windows reaches the folder `name` through `component`: any ASCII case, trailing dots and spaces, a short name. */
function reachesName(component: string, name: string): boolean {
  return asciiLower(component.replace(/[. ]+$/, '')) === name || mayBeShortNameOf(component, name);
}

/** True when Windows takes the component for a device: the text before its first dot, trailing spaces dropped. */
function isWindowsDeviceName(component: string): boolean {
  const stem = component.split('.')[0].replace(/ +$/, '');
  return DEVICE_NAME.test(stem);
}

/**
 * "\\" counts as "/", leading separators are dropped; then, in this order: nothing left is refused as empty; a
 * ":" or a NUL anywhere is unsafe; component by component, ".." or one that reaches ".git" is a traversal, and
 * one that ends in a dot or a space ("." excepted) or names a Windows device is unsafe; last, a first named
 * component that reaches the metadata folder ".velkor" is a traversal.
 */
export function checkModPath(raw: string): ModPathCheck {
  const text = raw.replace(/\\/g, '/').replace(/^\/+/, '');
  if (text === '') return { ok: false, reason: 'empty' };
  if (text.includes(':') || text.includes('\0')) return { ok: false, reason: 'unsafe' };
  const parts = text.split('/');
  for (const part of parts) {
    if (part === '..' || reachesName(part, '.git')) return { ok: false, reason: 'traversal' };
    if ((part !== '.' && /[. ]$/.test(part)) || isWindowsDeviceName(part)) return { ok: false, reason: 'unsafe' };
  }
  const first = parts.find((part) => part !== '' && part !== '.');
  if (first !== undefined && reachesName(first, '.velkor')) return { ok: false, reason: 'traversal' };
  return { ok: true, path: text };
}
