// The page-side records that the project flows and the application shell share.
import type {
  DesktopApiChannel,
  DesktopLocalProjectManifest,
  DesktopProjectSnapshotSummary,
  DesktopLocalProjectSummary,
} from '../bridge/records';

export type { ChatMessage, ModDetails, PageMod } from '../mod/types';
export type { ActivityEntry } from '../lib/reporting';
import type { ActivityEntry, ToastType } from '../lib/reporting';
import type { FileMenuPlace, ModWorkState } from '../mod/types';
export type { StatePatch } from '../lib/store';

export interface AppToast {
  id: string;
  message: string;
  type: ToastType;
}

export type SideTab = 'logs' | 'chat';
export type MobileView = 'files' | 'editor';
export type DesktopTab = 'project' | 'build' | 'learn' | 'integrations';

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

/** What of the shell's state the project flows read and change: the mod being worked on and the project's. */
export interface ProjectFlowState extends ModWorkState {
  project: DesktopLocalProjectManifest | null;
  snapshots: DesktopProjectSnapshotSummary[];
  recentProjects: DesktopLocalProjectSummary[];
  recentWorkspaces: string[];
  projectsHomeShown: boolean;
  projectsBusy: boolean;
  runtimeChannel: DesktopApiChannel;
  /**
   * The override text the projects home shows, as loaded or as last saved; the base requests go to is the
   * service's own (service/api), and both change only through adoptRuntimeConfig.
   */
  apiBaseOverride: string;

  activity: ActivityEntry[];
  runtimeLog: string[];

  chatOpen: boolean;
  desktopTab: DesktopTab;
  sideTab: SideTab;
  mobileView: MobileView;
  /** Where the file context menu shows, and for which file. */
  contextMenu: FileMenuPlace | null;
  dialogs: DialogFlags;
}
