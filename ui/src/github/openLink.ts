import type { MouseEvent } from 'react';
import { desktopBridge } from '../bridge/bridge';

/** In the desktop program a link opens in the system browser rather than in the program's window. */
export function openInBrowser(event: MouseEvent<HTMLAnchorElement>): void {
  const open = desktopBridge()?.auth?.openExternal;
  const href = event.currentTarget.href;
  if (!open || !/^https?:/i.test(href)) return;
  event.preventDefault();
  open(href).catch(() => undefined);
}
