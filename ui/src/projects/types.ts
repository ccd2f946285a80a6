// The page-side records of the project flows: the current project and the lists of the projects home, with
// the mod being worked on and the panels a project's stored interface state brings back.
import type {
  DesktopApiChannel,
  DesktopLocalProjectManifest,
  DesktopProjectSnapshotSummary,
  DesktopLocalProjectSummary,
} from '../bridge/records';

export type { ChatMessage, ModDetails, PageMod, RecordedMod } from '../mod/types';
export type { ActivityEntry } from '../lib/reporting';
import type { ActivityEntry } from '../lib/reporting';
import type { ModWorkState } from '../mod/types';
import type { FolderState } from '../mod/folder';

/**
 * The panels a project's stored interface state holds and brings back when the project opens again: the
 * console's lines, the chat drawer, the side tab and the narrow window's view. The shell shows them.
 */
export interface ProjectPanels {
  activity: ActivityEntry[];
  chatOpen: boolean;
  sideTab: 'logs' | 'chat';
  mobileView: 'files' | 'editor';
}

/** What of the shell's state the project flows read and change: the mod being worked on and the project's. */
export interface ProjectFlowState extends ModWorkState, ProjectPanels {
  project: DesktopLocalProjectManifest | null;
  /** The current project's folder as the page knows it: each file's base and the conflicts waiting. */
  folder: FolderState;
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
}
