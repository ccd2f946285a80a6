// The log paths the native side reported for a build or a test-client run of this page, and opening one.
// "Abrir log" opens only these, so a path that came from anywhere else never reaches the system's file
// opener; it is copied instead. The build and the runtime areas both report paths here.
import type { ShellReporting } from '../lib/reporting';
import { desktopBridge } from './bridge';

const reportedLogPaths = new Set<string>();

export function noteReportedLogPath(path: string | null | undefined): void {
  if (path && path.trim()) reportedLogPaths.add(path);
}

export function forgetReportedLogPaths(): void {
  reportedLogPaths.clear();
}

/** The file:// URL of a log path: backslashes become "/", a drive path gets three slashes. */
export function logPathUrl(path: string): string {
  const slashed = path.replace(/\\/g, '/');
  return /^[A-Za-z]:\//.test(slashed) ? `file:///${slashed}` : `file://${slashed}`;
}

export interface ClipboardLike {
  writeText(text: string): Promise<void>;
}

/**
 * "Abrir log": opens a reported path with the system's opener, else copies it. The copy is started at once,
 * while the click's user activation still holds (the clipboard refuses a write once the open has been
 * awaited); only when the open fails is the copy's outcome told.
 */
export async function openLogPath(
  shell: Pick<ShellReporting, 'pushToast'>,
  path: string | null | undefined,
  clipboard: ClipboardLike | undefined = typeof navigator !== 'undefined' ? navigator.clipboard : undefined,
): Promise<void> {
  if (!path) return;
  let copied: Promise<boolean>;
  try {
    copied = clipboard
      ? clipboard.writeText(path).then(
          () => true,
          () => false,
        )
      : Promise.resolve(false);
  } catch {
    copied = Promise.resolve(false);
  }
  let opened = false;
  if (reportedLogPaths.has(path)) {
    try {
      opened = (await desktopBridge()?.auth?.openExternal(logPathUrl(path))) === true;
    } catch {
      opened = false;
    }
  }
  if (opened) return;
  if (await copied) shell.pushToast('Caminho do log copiado para a área de transferência.', 'info');
  else shell.pushToast('Não foi possível abrir nem copiar o caminho do log.', 'error');
}
