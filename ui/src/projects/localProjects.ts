// Local projects through the bridge's workspace member. Without it (the web variant) the pickers and
// lists answer empty results and the calls that need a project on disk fail with the Portuguese text
// that the project flows show.
import { desktopBridge } from '../bridge/bridge';
import type {
  DesktopFolderReport,
  DesktopProjectAdoptPayload,
  DesktopProjectFolderChangesPayload,
  DesktopProjectOpened,
  DesktopWrittenProject,
  DesktopProjectSnapshotSummary,
  DesktopLocalProjectSnapshot,
  DesktopProjectCreatePayload,
  DesktopProjectSavePayload,
  DesktopRecentProjectsStore,
} from '../bridge/records';

export const WORKSPACE_UNAVAILABLE_TEXT = 'Workspace desktop indisponível neste runtime.';

function workspace() {
  return desktopBridge()?.workspace;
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

export async function createLocalProject(payload: DesktopProjectCreatePayload): Promise<DesktopWrittenProject> {
  const ws = workspace();
  if (!ws) throw new Error(WORKSPACE_UNAVAILABLE_TEXT);
  return ws.create(payload);
}

export async function openLocalProjectAt(path: string): Promise<DesktopProjectOpened> {
  const ws = workspace();
  if (!ws) throw new Error(WORKSPACE_UNAVAILABLE_TEXT);
  return ws.open({ path });
}

/** Makes the mod folder `payload.path` a project as it is. */
export async function adoptLocalFolder(payload: DesktopProjectAdoptPayload): Promise<DesktopProjectOpened> {
  const ws = workspace();
  if (!ws) throw new Error(WORKSPACE_UNAVAILABLE_TEXT);
  return ws.adoptFolder(payload);
}

export async function saveLocalProject(payload: DesktopProjectSavePayload): Promise<DesktopWrittenProject> {
  const ws = workspace();
  if (!ws) throw new Error(WORKSPACE_UNAVAILABLE_TEXT);
  return ws.save(payload);
}

/** What changed in the project folder against the page's bases; null without the desktop program. */
export async function readFolderChanges(
  payload: DesktopProjectFolderChangesPayload,
): Promise<DesktopFolderReport | null> {
  const ws = workspace();
  if (!ws || typeof ws.readFolderChanges !== 'function') return null;
  return ws.readFolderChanges(payload);
}

/** Watches the folder of the current project (none: stops). Answers false when it cannot be watched. */
export async function watchProjectFolder(path: string | null): Promise<boolean> {
  const ws = workspace();
  if (!ws || typeof ws.watchFolder !== 'function') return false;
  return ws.watchFolder({ path: path ?? '' });
}

export async function listLocalSnapshots(path: string): Promise<DesktopProjectSnapshotSummary[]> {
  const ws = workspace();
  if (!ws) return [];
  const list = await ws.listSnapshots({ path });
  if (!Array.isArray(list?.snapshots)) return [];
  // Only the fields the list shows are kept: a whole snapshot holds a whole mod.
  return list.snapshots.map(({ id, createdAt, version, loader, source }) => ({
    id,
    createdAt,
    version,
    loader,
    source,
  }));
}

export async function revealLocalProject(path: string): Promise<boolean> {
  const ws = workspace();
  if (!ws) return false;
  return ws.revealInExplorer({ path });
}

/** One snapshot of a project with its whole mod, or none when the project has no such snapshot. */
export async function readLocalSnapshot(path: string, snapshotId: string): Promise<DesktopLocalProjectSnapshot | null> {
  const ws = workspace();
  if (!ws) return null;
  return ws.readSnapshot({ path, snapshotId });
}
