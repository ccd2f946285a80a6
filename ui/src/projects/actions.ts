// The project flows' changes of the shell's state, each a named action: the current project, the lists of
// the projects home, the runtime settings it shows, and what opening a project brings (its mod through
// mod/actions, its form and its stored panels).
import type {
  DesktopApiChannel,
  DesktopFolderReport,
  DesktopLocalProjectManifest,
  DesktopProjectSnapshotSummary,
  DesktopRecentProjectsStore,
} from '../bridge/records';
import { action } from '../lib/store';
import { folderLeft, folderLoaded, loadMod, selectFile, setModHistory } from '../mod/actions';
import { freshModDetails } from '../mod/types';
import type { PageMod, ProjectFlowState } from './types';
import { restoredPatch, type AccountPart } from './uiState';

type Change = Partial<ProjectFlowState>;

export const setProjectsBusy = action('setProjectsBusy', (_state: ProjectFlowState, busy: boolean) => ({
  projectsBusy: busy,
}));

export const projectListsLoaded = action(
  'projectListsLoaded',
  (_state: ProjectFlowState, lists: DesktopRecentProjectsStore): Change => ({
    recentProjects: lists.recentProjects,
    recentWorkspaces: lists.recentWorkspaces,
  }),
);

/** The project lists that answered before the first render, and the projects home with them. */
export const showSettledLists = action(
  'showSettledLists',
  (state: ProjectFlowState, lists: DesktopRecentProjectsStore): Change => ({
    ...projectListsLoaded.perform(state, lists),
    projectsHomeShown: true,
  }),
);

export const showProjectsHome = action('showProjectsHome', (): Change => ({ projectsHomeShown: true }));
/** Back from the projects home to the project already open. */
export const continueCurrentProject = action('continueCurrentProject', (): Change => ({ projectsHomeShown: false }));

/** The channel and the override text the projects home shows, as the native side answered them. */
export const runtimeConfigShown = action(
  'runtimeConfigShown',
  (_state: ProjectFlowState, channel: DesktopApiChannel, override: string): Change => ({
    runtimeChannel: channel,
    apiBaseOverride: override,
  }),
);

/** The current project's manifest as its last save answered it. */
export const adoptProjectManifest = action(
  'adoptProjectManifest',
  (_state: ProjectFlowState, project: DesktopLocalProjectManifest): Change => ({ project }),
);

export const setSnapshots = action(
  'setSnapshots',
  (_state: ProjectFlowState, snapshots: DesktopProjectSnapshotSummary[]): Change => ({ snapshots }),
);

/**
 * Another project is about to become current: the chat, the session's knowledge, the earlier versions of the
 * last project and the panels start empty.
 */
export const projectScopeReset = action('projectScopeReset', (state: ProjectFlowState): Change => ({
  ...setModHistory.perform(state, []),
  ...folderLeft.perform(state),
  chatMessages: [],
  chatInput: '',
  chatSessionId: null,
  customKnowledge: '',
  learnedLessons: '',
  ...selectFile.perform(state, null),
  showHistory: false,
  activity: [],
  generationError: null,
  sideTab: 'logs',
  mobileView: 'files',
  chatOpen: false,
}));

/**
 * An opened (or created) project becomes current: its mod as the folder holds it with each file's base, its form,
 * and the workspace instead of the home. The mod as its folder holds it is of the time the project was last
 * written. The prompt is the account's own and comes with the project's stored interface state (see restoredPatch).
 */
export const projectOpened = action(
  'projectOpened',
  (state: ProjectFlowState, manifest: DesktopLocalProjectManifest, folder?: DesktopFolderReport | null): Change => {
    const held: PageMod | null = manifest.mod ?? null;
    const mod =
      held && typeof held.timestamp !== 'number' && typeof manifest.lastSavedAt === 'number'
        ? { ...held, timestamp: manifest.lastSavedAt }
        : held;
    return {
      ...loadMod.perform(state, mod),
      ...folderLoaded.perform(state, mod, folder),
      project: manifest,
      prompt: '',
      gameVersion: manifest.version || state.gameVersion,
      loader: manifest.loader || state.loader,
      details: freshModDetails({
        name: mod?.name || manifest.name || '',
        description: mod?.description || manifest.description || '',
      }),
      projectsHomeShown: false,
      feedbackGiven: false,
      chatSessionId: null,
    };
  },
);

/** A project's stored interface state (or none) laid over the shell, for the account that opened it (see restoredPatch). */
export const projectUiStateRestored = action(
  'projectUiStateRestored',
  (
    state: ProjectFlowState,
    stored: Record<string, unknown> | null,
    project: { name: string; description: string; prompt?: string | null },
    account: string | null,
  ) => restoredPatch(stored, state, project, account),
);

/**
 * Another account takes over the workspace: the chat, knowledge, prompt and console lines become its own part of
 * the open project (none when it has none); the last account's chat session and earlier versions are not its.
 */
export const accountPartShown = action(
  'accountPartShown',
  (state: ProjectFlowState, part: AccountPart | null): Change => ({
    // The earlier versions of the session show what the last account asked for them.
    ...setModHistory.perform(state, []),
    chatMessages: part?.chatMessages ?? [],
    customKnowledge: part?.customKnowledge ?? '',
    learnedLessons: part?.learnedLessons ?? '',
    prompt: part?.prompt ?? '',
    activity: part?.logs ?? [],
    chatInput: '',
    chatSessionId: null,
  }),
);

/** After a sign-out the current project and its snapshots go, and the home shows. */
export const projectLeft = action('projectLeft', (state: ProjectFlowState): Change => ({
  ...folderLeft.perform(state),
  project: null,
  snapshots: [],
  projectsHomeShown: true,
}));
