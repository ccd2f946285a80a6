// Page-side access to the bridge. Without the bridge (the web variant) each call answers the
// empty result or the Portuguese failure that the callers expect.
import type { Unsubscribe } from './events';
import type {
  DesktopJavaDownloadProgressEvent,
  DesktopJavaStatus,
  DesktopLocalProjectManifest,
  DesktopLocalProjectSnapshot,
  DesktopProjectCreatePayload,
  DesktopProjectSavePayload,
  DesktopRecentProjectsStore,
  DesktopTestClientPayload,
  DesktopTestClientProgressEvent,
  DesktopTestClientResult,
} from './records';

export const WORKSPACE_UNAVAILABLE_TEXT = 'Workspace desktop indisponível neste runtime.';
export const TEST_CLIENT_UNAVAILABLE_TEXT = 'Run Test Client indisponível fora do runtime desktop.';
export const JAVA_BRIDGE_UNAVAILABLE_TEXT = 'Bridge Java do desktop não está disponível neste ambiente.';

function bridge() {
  return typeof window === 'undefined' ? undefined : window.velkorDesktop;
}

function storage() {
  return bridge()?.storage;
}

function workspace() {
  return bridge()?.workspace;
}

function java() {
  return bridge()?.java;
}

export async function readDesktopState(key: string): Promise<string | null> {
  const store = storage();
  if (!store) return null;
  try {
    return (await store.read(key)) ?? null;
  } catch {
    return null;
  }
}

export async function writeDesktopState(key: string, value: string): Promise<boolean> {
  const store = storage();
  if (!store) return false;
  try {
    return (await store.write({ key, value })) === true;
  } catch {
    return false;
  }
}

export async function clearDesktopState(key: string): Promise<boolean> {
  const store = storage();
  if (!store) return false;
  try {
    return (await store.clear(key)) === true;
  } catch {
    return false;
  }
}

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

export async function pickProjectFolder(): Promise<string | null> {
  const ws = workspace();
  return ws ? ws.pickFolder() : null;
}

export async function pickWorkspaceFolder(): Promise<string | null> {
  const ws = workspace();
  return ws ? ws.pickWorkspace() : null;
}

export async function listRecentLocalProjects(): Promise<DesktopRecentProjectsStore> {
  const ws = workspace();
  if (!ws) return { recentProjects: [], recentWorkspaces: [] };
  const store = (await ws.listRecent()) as Partial<DesktopRecentProjectsStore> | null;
  return {
    recentProjects: Array.isArray(store?.recentProjects) ? store.recentProjects : [],
    recentWorkspaces: Array.isArray(store?.recentWorkspaces) ? store.recentWorkspaces : [],
  };
}

export async function createLocalProject(
  payload: DesktopProjectCreatePayload,
): Promise<DesktopLocalProjectManifest> {
  const ws = workspace();
  if (!ws) throw new Error(WORKSPACE_UNAVAILABLE_TEXT);
  return ws.create(payload);
}

export async function openLocalProjectAt(path: string): Promise<DesktopLocalProjectManifest> {
  const ws = workspace();
  if (!ws) throw new Error(WORKSPACE_UNAVAILABLE_TEXT);
  return ws.open({ path });
}

export async function saveLocalProject(
  payload: DesktopProjectSavePayload,
): Promise<DesktopLocalProjectManifest> {
  const ws = workspace();
  if (!ws) throw new Error(WORKSPACE_UNAVAILABLE_TEXT);
  return ws.save(payload);
}

export async function listLocalSnapshots(path: string): Promise<DesktopLocalProjectSnapshot[]> {
  const ws = workspace();
  if (!ws) return [];
  const list = await ws.listSnapshots({ path });
  return Array.isArray(list?.snapshots) ? list.snapshots : [];
}

export async function revealLocalProject(path: string): Promise<boolean> {
  const ws = workspace();
  if (!ws) return false;
  return ws.revealInExplorer({ path });
}

export async function invokeTestClient(
  payload: DesktopTestClientPayload,
): Promise<DesktopTestClientResult> {
  const desktop = bridge();
  if (typeof desktop?.runTestClient !== 'function') throw new Error(TEST_CLIENT_UNAVAILABLE_TEXT);
  return desktop.runTestClient(payload);
}

export function subscribeTestClientProgress(
  callback: (event: DesktopTestClientProgressEvent) => void,
): Unsubscribe {
  const desktop = bridge();
  if (typeof desktop?.onTestClientProgress !== 'function') return () => undefined;
  return desktop.onTestClientProgress(callback);
}

export async function fetchJavaStatus(): Promise<DesktopJavaStatus> {
  const bridgeJava = java();
  if (!bridgeJava) throw new Error(JAVA_BRIDGE_UNAVAILABLE_TEXT);
  return bridgeJava.status();
}

export async function selectJavaRuntime(path: string): Promise<DesktopJavaStatus> {
  const bridgeJava = java();
  if (!bridgeJava) throw new Error(JAVA_BRIDGE_UNAVAILABLE_TEXT);
  return bridgeJava.select(path);
}

export async function downloadJavaWithProgress(
  onProgress?: (event: DesktopJavaDownloadProgressEvent) => void,
): Promise<DesktopJavaStatus> {
  const bridgeJava = java();
  if (!bridgeJava) throw new Error(JAVA_BRIDGE_UNAVAILABLE_TEXT);
  let unsubscribe: Unsubscribe | undefined;
  if (onProgress) {
    unsubscribe = bridgeJava.onDownloadProgress((event) => {
      try {
        onProgress(event);
      } catch {
        // Progress display problems never stop the download.
      }
    });
  }
  try {
    return await bridgeJava.download();
  } finally {
    unsubscribe?.();
  }
}
