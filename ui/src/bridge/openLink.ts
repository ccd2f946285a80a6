import type { MouseEvent } from 'react';
import { isOpenableLink } from '../lib/links';
import { desktopBridge } from './bridge';

/**
 * A click on a link: in the desktop program an openable address (lib/links) opens in the system browser rather
 * than in the program's window; anywhere else, or for any other address, the click goes on as it would.
 */
export function openInBrowser(event: MouseEvent<HTMLAnchorElement>, href: string = event.currentTarget.href): void {
  const open = desktopBridge()?.auth?.openExternal;
  if (!open || !isOpenableLink(href)) return;
  event.preventDefault();
  open(href).catch((error: unknown) => console.error('Falha ao abrir o link:', error));
}
