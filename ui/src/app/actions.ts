// Every change of the shell's own state, each a named action: `perform` answers the fields that change from
// the state as it is, so "who changes this?" is one search and each action can be tested alone. Components
// and the shell's wiring call them through `dispatch` (or the `useDispatch` hook); the areas change their own
// state through their own actions.
import type {
  DesktopLocalProjectManifest,
  DesktopProjectSnapshotSummary,
  DesktopRecentProjectsStore,
  GeneratedModPayload,
  ModFilePayload,
} from '../bridge/records';
import { reselectFile } from '../mod/files';
import type { PageMod } from '../mod/types';
import type { DesktopTab, DialogId, MobileView, SideTab } from '../projects/types';
import { withFileContent } from '../workspace/editing';
import type { ShellState, ShellStore } from './state';

export interface ShellAction<Args extends unknown[] = []> {
  name: string;
  perform(state: ShellState, ...args: Args): Partial<ShellState>;
}

function action<Args extends unknown[] = []>(
  name: string,
  perform: (state: ShellState, ...args: Args) => Partial<ShellState>,
): ShellAction<Args> {
  return { name, perform };
}

export function dispatch<Args extends unknown[]>(store: ShellStore, act: ShellAction<Args>, ...args: Args): void {
  store.update((state) => act.perform(state, ...args));
}

export const openDialog = action('openDialog', (state, id: DialogId) => ({
  dialogs: { ...state.dialogs, [id]: true },
}));
export const closeDialog = action('closeDialog', (state, id: DialogId) => ({
  dialogs: { ...state.dialogs, [id]: false },
}));

export const selectTab = action('selectTab', (_state, tab: DesktopTab) => ({ desktopTab: tab }));
export const showProjectsHome = action('showProjectsHome', () => ({ projectsHomeShown: true }));

/** A narrow window hides the sidebar; a wide one shows it with the file list. */
export const setNarrowLayout = action('setNarrowLayout', (_state, narrow: boolean): Partial<ShellState> =>
  narrow ? { narrow, sidebarOpen: false } : { narrow, sidebarOpen: true, mobileView: 'files' },
);
export const closeSidebar = action('closeSidebar', () => ({ sidebarOpen: false }));
export const toggleSidebar = action('toggleSidebar', (state) => ({ sidebarOpen: !state.sidebarOpen }));
export const setMobileView = action('setMobileView', (_state, view: MobileView) => ({ mobileView: view }));
/** The chat side tab opens the chat drawer too. */
export const showSideTab = action('showSideTab', (_state, tab: SideTab): Partial<ShellState> =>
  tab === 'chat' ? { sideTab: tab, chatOpen: true } : { sideTab: tab },
);

export const toggleConsole = action('toggleConsole', (state) => ({ consoleExpanded: !state.consoleExpanded }));
export const openChat = action('openChat', () => ({ chatOpen: true }));
export const closeChat = action('closeChat', () => ({ chatOpen: false }));
export const toggleChat = action('toggleChat', (state) => ({ chatOpen: !state.chatOpen }));

/** The file context menu at a point; the history list closes under it. */
export const openContextMenu = action('openContextMenu', (_state, x: number, y: number, file: ModFilePayload) => ({
  contextMenu: { x, y, file },
  showHistory: false,
}));
export const closeContextMenu = action('closeContextMenu', () => ({ contextMenu: null }));
export const previewModel = action('previewModel', (state, file: ModFilePayload) => ({
  previewModelFile: file,
  dialogs: { ...state.dialogs, preview3d: true },
}));

/** An edit in the code editor: a new mod with the file's new content, the selection following it. */
export const editFile = action('editFile', (state, path: string, content: string) => {
  if (!state.mod) return {};
  const edit = withFileContent(state.mod, state.selectedFile, path, content);
  return { mod: edit.mod, selectedFile: edit.selectedFile };
});

/** A dialog's mod replaces the current one; the file of the same path is selected again. */
export const replaceMod = action('replaceMod', (state, mod: PageMod) => ({
  mod,
  selectedFile: reselectFile(mod, state.selectedFile),
}));

/** The build's or the doctor's answer laid over the current mod (keys it does not carry stay). */
export const mergeMod = action('mergeMod', (state, mod: GeneratedModPayload) => {
  const next: PageMod = { ...state.mod, ...mod };
  return { mod: next, selectedFile: reselectFile(next, state.selectedFile) };
});

export const openDoctor = action('openDoctor', (state, mainCause: string | null) => ({
  rizizMainCause: mainCause,
  dialogs: { ...state.dialogs, riziz: true },
}));
/** A build start lets go of the last failure's main cause. */
export const clearDoctorCause = action('clearDoctorCause', () => ({ rizizMainCause: null }));
export const replaceRuntimeLog = action('replaceRuntimeLog', (_state, lines: readonly string[]) => ({
  runtimeLog: [...lines],
}));

/** A workspace reset: the action advice goes and every dialog closes. */
export const resetBuildAndDialogs = action('resetBuildAndDialogs', (state) => ({
  actionMessage: null,
  actionHints: [],
  dialogs: Object.fromEntries(Object.keys(state.dialogs).map((id) => [id, false])) as ShellState['dialogs'],
}));

export const clearActivity = action('clearActivity', () => ({ activity: [] }));
/** The offline queue sent a local chat session: the service's id replaces the local one. */
export const adoptChatSessionId = action('adoptChatSessionId', (_state, id: string) => ({ chatSessionId: id }));
/** The current project's manifest as its last save answered it. */
export const adoptProject = action('adoptProject', (_state, project: DesktopLocalProjectManifest) => ({ project }));
export const setSnapshots = action('setSnapshots', (_state, snapshots: DesktopProjectSnapshotSummary[]) => ({
  snapshots,
}));
/** The project lists that answered before the first render, and the projects home with them. */
export const showSettledLists = action('showSettledLists', (_state, lists: DesktopRecentProjectsStore) => ({
  recentProjects: lists.recentProjects,
  recentWorkspaces: lists.recentWorkspaces,
  projectsHomeShown: true,
}));

/** A new account starts from the projects home with an empty chat. */
export const signedIn = action('signedIn', () => ({ projectsHomeShown: true, chatMessages: [], chatSessionId: null }));
/** After a sign-out the current project and the user's lists go. */
export const signedOut = action('signedOut', () => ({
  project: null,
  snapshots: [],
  projectsHomeShown: true,
  modHistory: [],
  chatSessions: [],
}));
