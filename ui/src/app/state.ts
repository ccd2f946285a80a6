// The shell's state: one plain object in a small external store. Flows read the latest state after every
// await (no stale closures) and components subscribe to the fields they show. The values that must not
// drive rendering live beside it as refs. What an area owns stays there and is read there: the session gate
// and user (session/), the Java status, the test client and the updates (runtime/), the build's progress
// (build/), and the persistent stores (stores/, through their hooks).
import type { ModFilePayload } from '../bridge/records';
import { NO_FOLDER } from '../mod/folder';
import { initialGenerationState, type GenerationState } from '../generation/state';
import { freshModDetails } from '../mod/types';
import { reselectFile } from '../mod/files';
import type { ProjectFlowState } from '../projects/types';
import type { FileMenuPlace } from '../mod/types';
import type { ToastType } from '../lib/reporting';
import { NO_DIALOG, type DialogHost } from './dialogHost';
import type { SessionGateState } from '../session/SessionGate';
import { createStore, type Store } from '../lib/store';

export type RuntimeVariant = 'desktop' | 'web';
export type { GenerationStatus } from '../generation/types';

export interface AppToast {
  id: string;
  message: string;
  type: ToastType;
}

/** The side panel's tabs and the narrow window's view; a project's stored panels hold them too. */
export type SideTab = 'logs' | 'chat';
export type MobileView = 'files' | 'editor';
export type DesktopTab = 'project' | 'build' | 'learn' | 'integrations';

export interface ShellState extends ProjectFlowState, GenerationState {
  isDesktop: boolean;

  toasts: AppToast[];
  sideTab: SideTab;
  mobileView: MobileView;
  runtimeLog: string[];
  desktopTab: DesktopTab;
  /** Where the file context menu shows, and for which file. */
  contextMenu: FileMenuPlace | null;
  /** The dialog on screen and the ones queued behind it (see dialogs.ts). */
  dialogs: DialogHost;

  buildAvailable: boolean;
  buildUnavailableReason: string;
  actionMessage: string | null;
  actionHints: string[];

  maximized: boolean;
  consoleExpanded: boolean;
  narrow: boolean;
  sidebarOpen: boolean;
  restored: boolean;
  previewModelFile: ModFilePayload | null;
  doctorMainCause: string | null;
  /** The version the migration assistant opens aimed at, when the form's version picker opened it. */
  migrationTarget: string | null;
}

export function initialShellState(variant: RuntimeVariant): ShellState {
  return {
    ...initialGenerationState(freshModDetails()),
    isDesktop: variant === 'desktop',
    project: null,
    folder: NO_FOLDER,
    snapshots: [],
    recentProjects: [],
    recentWorkspaces: [],
    projectsHomeShown: false,
    projectsBusy: false,
    runtimeChannel: 'stable',
    apiBaseOverride: '',

    activity: [],
    runtimeLog: [],
    toasts: [],

    chatOpen: false,

    buildAvailable: true,
    buildUnavailableReason: '',
    actionMessage: null,
    actionHints: [],

    desktopTab: 'project',
    maximized: false,
    consoleExpanded: false,
    narrow: false,
    sidebarOpen: true,
    mobileView: 'files',
    sideTab: 'logs',
    contextMenu: null,
    restored: false,
    dialogs: NO_DIALOG,
    previewModelFile: null,
    doctorMainCause: null,
    migrationTarget: null,
  };
}

/** Values kept outside rendering. */
export interface ShellRefs {
  /** Set once the boot sequence has started, so it runs once per shell. */
  bootStarted?: boolean;
  /** Set once a page started again by the shell has opened its last project again (see resumeRestartedPage). */
  restartResumed?: boolean;
  flushRunning: boolean;
  currentProjectPath: string | null;
  /** The session gate whose steps have run (see followSessionGate). */
  handledGate: SessionGateState;
}

export interface ShellStore extends Store<ShellState> {
  refs: ShellRefs;
}

/**
 * The open file always is the current mod's file: a patch that replaces the mod and says nothing of the
 * selection selects the new mod's file of the same path, so the editor never shows, nor edits, a stale copy.
 */
export function followSelection(state: ShellState, changes: Partial<ShellState>): Partial<ShellState> {
  if (!('mod' in changes) || 'selectedFile' in changes || !state.selectedFile) return changes;
  return { ...changes, selectedFile: reselectFile(changes.mod ?? null, state.selectedFile) };
}

export function createShellStore(initial: ShellState): ShellStore {
  const store = createStore(initial);
  return {
    ...store,
    update(patch) {
      store.update((state) => followSelection(state, typeof patch === 'function' ? patch(state) : patch));
    },
    refs: { flushRunning: false, currentProjectPath: null, handledGate: 'checking' },
  };
}
