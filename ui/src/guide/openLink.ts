import type { MouseEvent } from 'react';
import { desktopBridge } from '../bridge/bridge';

const OPENABLE = new Set(['http:', 'https:', 'mailto:']);

export function isOpenableLink(href: string | undefined): href is string {
  if (!href) return false;
  try {
    return OPENABLE.has(new URL(href).protocol);
  } catch {
    return false;
  }
}

/** In the desktop program a link opens in the system browser rather than in the program's window. */
export function openInBrowser(event: MouseEvent<HTMLAnchorElement>, href: string): void {
  const open = desktopBridge()?.auth?.openExternal;
  if (!open) return;
  event.preventDefault();
  open(href).catch(() => undefined);
}
