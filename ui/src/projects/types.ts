// The page-side records that the project flows and the application shell share.
import type {
  DesktopApiChannel,
  DesktopLocalProjectManifest,
  DesktopLocalProjectSnapshot,
  DesktopLocalProjectSummary,
  GeneratedModPayload,
  ModFilePayload,
} from '../bridge/records';

/** The page's mod: the native record plus the time of its last change (ms). */
export interface PageMod extends GeneratedModPayload {
  timestamp?: number;
}

/** The mod details of the generation form. */
export interface ProjectMetadata {
  name: string;
  author: string;
  website: string;
  license: string;
  description: string;
  dependencies: string;
  mainClass: string;
  entryPoint: string;
  icon: File | null;
}

export function freshProjectMetadata(overrides: Partial<ProjectMetadata> = {}): ProjectMetadata {
  return {
    name: '',
    author: '',
    website: '',
    license: 'MIT',
    description: '',
    dependencies: '',
    mainClass: '',
    entryPoint: '',
    icon: null,
    ...overrides,
  };
}

/** A message of the chat with the AI, as the cloud history keeps it. */
export type { ChatMessage } from '../session/cloudHistory';
import type { ChatMessage } from '../session/cloudHistory';

export interface ActivityEntry {
  id: string;
  message: string;
  timestamp: number;
}

export type ToastType = 'success' | 'error' | 'info';

export interface AppToast {
  id: string;
  message: string;
  type: ToastType;
}

export type SideTab = 'logs' | 'chat';
export type MobileView = 'files' | 'editor';
export type DesktopTab = 'project' | 'build' | 'learn' | 'integrations';
export type SessionGateState = 'checking' | 'ready' | 'locked';

/** The shell's dialogs, each with its own open flag. */
export const DIALOG_IDS = [
  'compileGuide',
  'referenceCode',
  'learnGuide',
  'versions',
  'githubExport',
  'testReport',
  'preview3d',
  'builderChooser',
  'buildJavaPanel',
  'riziz',
  'buildHistory',
  'dependencies',
  'versionDiff',
  'telemetry',
  'migration',
  'projectHealth',
  'testClient',
  'feedback',
  'update',
] as const;
export type DialogId = (typeof DIALOG_IDS)[number];
export type DialogFlags = Record<DialogId, boolean>;

export function closedDialogs(): DialogFlags {
  return Object.fromEntries(DIALOG_IDS.map((id) => [id, false])) as DialogFlags;
}

/** The dialogs that belong to one project and close when another becomes current. */
export const PROJECT_SCOPED_DIALOGS: readonly DialogId[] = [
  'builderChooser',
  'versions',
  'githubExport',
  'testReport',
  'preview3d',
  'riziz',
  'buildHistory',
  'dependencies',
  'versionDiff',
  'telemetry',
  'migration',
  'projectHealth',
  'testClient',
  'referenceCode',
  'learnGuide',
  'feedback',
];

export interface ContextMenuState {
  x: number;
  y: number;
  file: ModFilePayload;
}

/** What of the shell's state the project flows read and change. */
export interface ProjectFlowState {
  gate: SessionGateState;
  project: DesktopLocalProjectManifest | null;
  snapshots: DesktopLocalProjectSnapshot[];
  recentProjects: DesktopLocalProjectSummary[];
  recentWorkspaces: string[];
  projectsHomeShown: boolean;
  projectsBusy: boolean;
  runtimeChannel: DesktopApiChannel;
  apiBaseOverride: string;

  prompt: string;
  gameVersion: string;
  loader: string;
  details: ProjectMetadata;
  mod: PageMod | null;
  previousMod: PageMod | null;
  selectedFile: ModFilePayload | null;
  showHistory: boolean;
  generationError: string | null;
  feedbackGiven: boolean;

  customKnowledge: string;
  learnedLessons: string;
  activity: ActivityEntry[];
  runtimeLog: string[];
  testClientLogLines: string[];
  testClientLogPath: string | null;

  chatOpen: boolean;
  chatMessages: ChatMessage[];
  chatInput: string;
  chatSessionId: string | null;

  desktopTab: DesktopTab;
  sideTab: SideTab;
  mobileView: MobileView;
  contextMenu: ContextMenuState | null;
  dialogs: DialogFlags;
}

export type StatePatch<S> = Partial<S> | ((state: S) => Partial<S>);
