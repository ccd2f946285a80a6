// The shell's own changes of its state, each a named action: the layout, the dialogs, the reporting (toasts,
// console, runtime log, advice) and the window. The areas change their own slices through their own actions
// (mod/, generation/, projects/); the shell lays theirs into its own where one change spans slices.
import type { ModFilePayload } from '../bridge/records';
import { action as sliceAction } from '../lib/store';
import { restoreSessionMod, setModHistory } from '../mod/actions';
import type { ChatMessage, ModDetails, PageMod } from '../mod/types';
import type { RestoredSession } from '../stores/sessionState';
import { projectLeft } from '../projects/actions';
import {
  NO_DIALOG,
  PROJECT_SCOPED_DIALOGS,
  withDialogOpened,
  withDialogShown,
  withDialogsClosed,
  type DialogId,
} from './dialogHost';
import type { AppToast, DesktopTab, MobileView, ShellState, SideTab } from './state';

export type { Action as ShellAction } from '../lib/store';

type Change = Partial<ShellState>;

export const RUNTIME_LOG_LIMIT = 80;

/** The runtime log after one more line: trimmed, no empty line, no line twice in a row, the last 80 kept. */
export function withRuntimeLine(log: readonly string[], line: string): string[] {
  const text = String(line ?? '').trim();
  if (!text || log[log.length - 1] === text) return log as string[];
  const next = [...log, text];
  return next.length > RUNTIME_LOG_LIMIT ? next.slice(next.length - RUNTIME_LOG_LIMIT) : next;
}

function action<Args extends unknown[] = []>(name: string, perform: (state: ShellState, ...args: Args) => Change) {
  return sliceAction<ShellState, Args>(name, perform);
}

/** The page opens a dialog by itself: it shows now, or after the open one (see dialogs.ts). */
export const queueDialog = action('queueDialog', (state, id: DialogId) => ({
  dialogs: withDialogOpened(state.dialogs, id),
}));
/** The user opens a dialog on purpose: it shows at once in place of the open one. */
export const showDialog = action('showDialog', (state, id: DialogId) => ({
  dialogs: withDialogShown(state.dialogs, id),
  ...(id === 'migration' ? { migrationTarget: null } : {}),
}));
/** Another version picked for the current mod: the migration assistant shows, aimed at it. */
export const openMigrationTo = action('openMigrationTo', (state, version: string) => ({
  migrationTarget: version,
  dialogs: withDialogShown(state.dialogs, 'migration'),
}));
/** A dialog closes (or stops waiting); the next queued one shows. */
export const closeDialog = action('closeDialog', (state, id: DialogId) => ({
  dialogs: withDialogsClosed(state.dialogs, [id]),
}));

export const selectTab = action('selectTab', (_state, tab: DesktopTab) => ({ desktopTab: tab }));
/** The project's workspace shows on its first tab. */
export const showWorkspace = action('showWorkspace', () => ({ desktopTab: 'project' as const }));

/** A narrow window hides the sidebar; a wide one shows it with the file list. */
export const setNarrowLayout = action('setNarrowLayout', (_state, narrow: boolean): Change =>
  narrow ? { narrow, sidebarOpen: false } : { narrow, sidebarOpen: true, mobileView: 'files' },
);
export const closeSidebar = action('closeSidebar', () => ({ sidebarOpen: false }));
export const toggleSidebar = action('toggleSidebar', (state) => ({ sidebarOpen: !state.sidebarOpen }));
export const setMobileView = action('setMobileView', (_state, view: MobileView) => ({ mobileView: view }));
/** The chat side tab opens the chat drawer too. */
export const showSideTab = action('showSideTab', (_state, tab: SideTab): Change =>
  tab === 'chat' ? { sideTab: tab, chatOpen: true } : { sideTab: tab },
);

export const toggleConsole = action('toggleConsole', (state) => ({ consoleExpanded: !state.consoleExpanded }));
export const openChat = action('openChat', () => ({ chatOpen: true }));
export const closeChat = action('closeChat', () => ({ chatOpen: false }));
export const toggleChat = action('toggleChat', (state) => ({ chatOpen: !state.chatOpen }));
export const setMaximized = action('setMaximized', (_state, maximized: boolean) => ({ maximized }));

/** The file context menu at a point; the history list closes under it. */
export const openContextMenu = action('openContextMenu', (_state, x: number, y: number, file: ModFilePayload) => ({
  contextMenu: { x, y, file },
  showHistory: false,
}));
export const closeContextMenu = action('closeContextMenu', () => ({ contextMenu: null }));
/** The 3D preview of a model file, asked for from the file menu: it shows at once. */
export const previewModel = action('previewModel', (state, file: ModFilePayload) => ({
  previewModelFile: file,
  dialogs: withDialogShown(state.dialogs, 'preview3d'),
}));

/** A failed build opens the doctor with its main cause, after the dialog open now if there is one. */
export const openDoctor = action('openDoctor', (state, mainCause: string | null) => ({
  doctorMainCause: mainCause,
  dialogs: withDialogOpened(state.dialogs, 'doctor'),
}));
/** A build start lets go of the last failure's main cause. */
export const clearDoctorCause = action('clearDoctorCause', () => ({ doctorMainCause: null }));

export const showToast = action('showToast', (state, toast: AppToast) => ({ toasts: [...state.toasts, toast] }));
export const dropToast = action('dropToast', (state, id: string) => ({
  toasts: state.toasts.filter((toast) => toast.id !== id),
}));
export const appendActivity = action('appendActivity', (state, entry: ShellState['activity'][number]) => ({
  activity: [...state.activity, entry],
}));
export const clearActivity = action('clearActivity', () => ({ activity: [] }));
/** One more runtime log line (see withRuntimeLine). */
export const appendRuntimeLine = action('appendRuntimeLine', (state, line: string) => ({
  runtimeLog: withRuntimeLine(state.runtimeLog, line),
}));
export const replaceRuntimeLog = action('replaceRuntimeLog', (_state, lines: readonly string[]) => ({
  runtimeLog: [...lines],
}));
export const setActionAdvice = action('setActionAdvice', (_state, message: string | null, hints: string[]) => ({
  actionMessage: message,
  actionHints: hints,
}));

/** A workspace reset: the action advice goes and every dialog closes. */
export const resetBuildAndDialogs = action('resetBuildAndDialogs', () => ({
  actionMessage: null,
  actionHints: [],
  dialogs: NO_DIALOG,
}));

/** Another project becomes current: its dialogs, the file menu and the runtime log go with the last one. */
export const leaveProjectScope = action('leaveProjectScope', (state) => {
  return { dialogs: withDialogsClosed(state.dialogs, PROJECT_SCOPED_DIALOGS), contextMenu: null, runtimeLog: [] };
});

/** The web variant's last session (from the address or the autosave) becomes the workspace. */
export const sessionRestored = action('sessionRestored', (state, restored: RestoredSession, mod: PageMod | null) => ({
  prompt: restored.prompt,
  gameVersion: restored.version,
  loader: restored.loader,
  details: { ...state.details, ...(restored.metadata as Partial<ModDetails>), icon: null },
  ...restoreSessionMod.perform(state, mod, restored.modHistory as PageMod[]),
  chatMessages: restored.chatMessages as ChatMessage[],
  customKnowledge: restored.customKnowledge,
  learnedLessons: restored.learnedLessons,
}));

/** The last session is restored (or there was none to restore): the autosave may run. */
export const markRestored = action('markRestored', () => ({ restored: true }));
/** Whether the build may run here, and the text that says why not. */
export const setBuildCapability = action('setBuildCapability', (_state, available: boolean, reason: string) => ({
  buildAvailable: available,
  buildUnavailableReason: reason,
}));

/**
 * After a sign-in the projects home shows. What of the workspace is the account's (the chat, the knowledge, the
 * prompt) the project flows hand over when the account changed (see accountChanged).
 */
export const signedIn = action('signedIn', () => ({ projectsHomeShown: true }));
/** After a sign-out the current project and the user's lists go. */
export const signedOut = action('signedOut', (state) => ({
  ...projectLeft.perform(state),
  ...setModHistory.perform(state, []),
  chatSessions: [],
  cloudProjects: [],
}));
