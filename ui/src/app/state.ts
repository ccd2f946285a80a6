// The shell's state: one plain object in a small external store. Flows read the latest state after every
// await (no stale closures) and components subscribe to the fields they show. The four values that must not
// drive rendering live beside it as refs.
import type {
  DesktopJavaStatus,
  DesktopUpdaterBootStatus,
  DesktopUpdaterCheckResult,
  ModFilePayload,
} from '../bridge/records';
import type { BuildHistoryEntry } from '../stores/buildHistory';
import type { BuildTelemetryEntry } from '../stores/buildTelemetry';
import type { OfflineQueueView } from '../stores/offlineQueue';
import {
  closedDialogs,
  freshProjectMetadata,
  type AppToast,
  type PageMod,
  type ProjectFlowState,
  type StatePatch,
} from '../projects/types';

export type RuntimeVariant = 'desktop' | 'web';
export type GenerationStatus = 'IDLE' | 'THINKING' | 'SUCCESS' | 'ERROR';

export interface SessionUser {
  id?: string;
  email?: string | null;
  name?: string | null;
}

export type { ChatSessionRecord as SavedChatSession } from '../session/cloudHistory';
import type { ChatSessionRecord as SavedChatSession } from '../session/cloudHistory';

export interface ShellState extends ProjectFlowState {
  isDesktop: boolean;

  generationStatus: GenerationStatus;
  progressPercent: number;
  improvingPrompt: boolean;
  modHistory: PageMod[];

  toasts: AppToast[];

  chatting: boolean;
  chatSessions: SavedChatSession[];
  loadingSessions: boolean;

  building: boolean;
  buildStatusText: string;
  buildAvailable: boolean;
  buildUnavailableReason: string;
  actionMessage: string | null;
  actionHints: string[];

  javaStatus: DesktopJavaStatus | null;
  testClientRunning: boolean;

  updateCheck: DesktopUpdaterCheckResult | null;
  bootStatus: DesktopUpdaterBootStatus | null;

  user: SessionUser | null;

  /** The stores' contents as the boot subscribed to them: the queue's view, builds newest first, failures. */
  offlineQueue: OfflineQueueView;
  buildHistory: BuildHistoryEntry[];
  telemetry: BuildTelemetryEntry[];

  maximized: boolean;
  consoleExpanded: boolean;
  narrow: boolean;
  sidebarOpen: boolean;
  restored: boolean;
  previewModelFile: ModFilePayload | null;
  rizizMainCause: string | null;
}

export function initialShellState(variant: RuntimeVariant): ShellState {
  const desktop = variant === 'desktop';
  return {
    isDesktop: desktop,
    gate: desktop ? 'checking' : 'ready',
    project: null,
    snapshots: [],
    recentProjects: [],
    recentWorkspaces: [],
    projectsHomeShown: false,
    projectsBusy: false,
    runtimeChannel: 'stable',
    apiBaseOverride: '',

    prompt: '',
    gameVersion: '1.21.11',
    loader: 'Fabric',
    details: freshProjectMetadata(),
    generationStatus: 'IDLE',
    progressPercent: 0,
    improvingPrompt: false,
    mod: null,
    previousMod: null,
    selectedFile: null,
    modHistory: [],
    showHistory: false,
    generationError: null,
    feedbackGiven: false,

    customKnowledge: '',
    learnedLessons: '',
    activity: [],
    runtimeLog: [],
    toasts: [],
    testClientLogLines: [],
    testClientLogPath: null,

    chatOpen: false,
    chatMessages: [],
    chatInput: '',
    chatting: false,
    chatSessionId: null,
    chatSessions: [],
    loadingSessions: false,

    building: false,
    buildStatusText: '',
    buildAvailable: true,
    buildUnavailableReason: '',
    actionMessage: null,
    actionHints: [],

    javaStatus: null,
    testClientRunning: false,

    updateCheck: null,
    bootStatus: null,

    user: null,

    offlineQueue: { items: [], sessionIdMap: {}, pendingCount: 0 },
    buildHistory: [],
    telemetry: [],

    desktopTab: 'project',
    maximized: false,
    consoleExpanded: false,
    narrow: false,
    sidebarOpen: true,
    mobileView: 'files',
    sideTab: 'logs',
    contextMenu: null,
    restored: false,
    dialogs: closedDialogs(),
    previewModelFile: null,
    rizizMainCause: null,
  };
}

/** Values kept outside rendering. */
export interface ShellRefs {
  /** Set once the boot sequence has started, so it runs once per shell. */
  bootStarted?: boolean;
  flushRunning: boolean;
  currentProjectPath: string | null;
  autosaveCounter: number;
  pendingVisualAsset: unknown;
}

export interface ShellStore {
  getState(): ShellState;
  update(patch: StatePatch<ShellState>): void;
  subscribe(listener: () => void): () => void;
  refs: ShellRefs;
}

export function createShellStore(initial: ShellState): ShellStore {
  let state = initial;
  const listeners = new Set<() => void>();
  return {
    getState: () => state,
    update(patch) {
      const changes = typeof patch === 'function' ? patch(state) : patch;
      let changed = false;
      for (const key of Object.keys(changes) as (keyof ShellState)[]) {
        if (!Object.is(state[key], changes[key])) {
          changed = true;
          break;
        }
      }
      if (!changed) return;
      state = { ...state, ...changes };
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    refs: { flushRunning: false, currentProjectPath: null, autosaveCounter: 0, pendingVisualAsset: null },
  };
}
