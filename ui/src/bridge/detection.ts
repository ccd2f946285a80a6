// How the page tells whether it runs inside the desktop program.

export const SHELL_PAGE_PROTOCOL = 'velkor-app:';
export const SHELL_LOCAL_HOST = 'velkor.localhost';
const SHELL_USER_AGENT_WORD = /\bVelkorShell\b/i;

export function hasStorageBridge(): boolean {
  return typeof window !== 'undefined' && typeof window.velkorDesktop?.storage !== 'undefined';
}

export function hasWorkspaceBridge(): boolean {
  return typeof window !== 'undefined' && typeof window.velkorDesktop?.workspace !== 'undefined';
}

/**
 * Whether the page runs in the desktop program: the page's one answer, which the shell's `isDesktop` and
 * every desktop-only road read. True once the bridge is installed (the program's bootstrap installs it
 * before the first render), and already before that when a sign of the web-view shell is there.
 */
export function isDesktopRuntime(): boolean {
  if (typeof window === 'undefined') return false;
  if (typeof window.velkorDesktop !== 'undefined') return true;
  if (typeof window.__VELKOR_IPC__ !== 'undefined' || typeof window.__VELKOR_SHELL__ !== 'undefined') {
    return true;
  }
  const location = window.location;
  if ((location?.protocol ?? '').toLowerCase() === SHELL_PAGE_PROTOCOL) return true;
  if ((location?.hostname ?? '').toLowerCase().endsWith(SHELL_LOCAL_HOST)) return true;
  const userAgent = typeof navigator !== 'undefined' ? (navigator.userAgent ?? '') : '';
  return SHELL_USER_AGENT_WORD.test(userAgent);
}

/**
 * The operating system the shell runs on, as it names itself ("windows", "linux"), or null outside the
 * program. Paths shown as examples follow it.
 */
export function shellPlatform(): string | null {
  if (typeof window === 'undefined') return null;
  const platform = window.__VELKOR_SHELL__?.platform;
  return typeof platform === 'string' && platform ? platform : null;
}

/**
 * Whether the shell started this page again because the process that ran the page before it ended (it
 * crashed or was killed): what the user saved is in the project folders, and the page says so.
 */
export function pageRestartedByShell(): boolean {
  return typeof window !== 'undefined' && window.__VELKOR_SHELL__?.pageRestarted === true;
}

/**
 * Where the program keeps its local projects: under the data folder the shell names, else the default folder
 * written in the form of the system the page runs on.
 */
export function localProjectsFolder(): string {
  const folder = typeof window === 'undefined' ? undefined : window.__VELKOR_SHELL__?.dataFolder;
  if (typeof folder === 'string' && folder) {
    const separator = showsLinuxPaths() ? '/' : '\\';
    return folder.endsWith(separator) ? `${folder}projects` : `${folder}${separator}projects`;
  }
  return showsLinuxPaths() ? '~/.local/share/VelkorAI/projects' : '%LOCALAPPDATA%/VelkorAI/projects';
}

/** Whether example paths take the Linux form (only inside the Linux program; Windows is the default). */
export function showsLinuxPaths(): boolean {
  return shellPlatform() === 'linux';
}
