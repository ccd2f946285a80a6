// The interface state kept per project (stored by stores/projectUiState under a hash of the path): what the
// user had open (chat, side tab, selected file, activity, details) comes back when the project opens again.
import type { ModFilePayload } from '../bridge/records';
import type { ActivityEntry, ChatMessage, ProjectFlowState, ModDetails, ProjectPanels } from './types';
import { selectFile } from '../mod/actions';

export const STORED_ACTIVITY_ENTRIES = 240;

export interface MetadataDraft {
  author: string;
  website: string;
  license: string;
  dependencies: string;
  mainClass: string;
  entryPoint: string;
}

/** The stored record as this page writes it (the store keeps the last 200 messages and 240 entries). */
export interface ProjectUiState {
  projectPath: string;
  chatMessages: ChatMessage[];
  /** The account whose chat the messages are: another account that opens the project does not see them. */
  chatAccount: string | null;
  customKnowledge: string;
  learnedLessons: string;
  activeTab: ProjectPanels['sideTab'];
  mobileView: ProjectPanels['mobileView'];
  selectedFilePath: string | null;
  isChatPanelOpen: boolean;
  showHistory: boolean;
  logs: ActivityEntry[];
  metadataDraft: MetadataDraft;
  updatedAt: number;
}

const DRAFT_KEYS = ['author', 'website', 'license', 'dependencies', 'mainClass', 'entryPoint'] as const;

export function metadataDraftOf(details: ModDetails): MetadataDraft {
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  return {
    author: text(details.author),
    website: text(details.website),
    license: text(details.license) || 'MIT',
    dependencies: text(details.dependencies),
    mainClass: text(details.mainClass),
    entryPoint: text(details.entryPoint),
  };
}

export function projectUiStateOf(
  path: string,
  state: ProjectFlowState,
  now: number,
  account: string | null,
): ProjectUiState {
  return {
    projectPath: path,
    chatMessages: state.chatMessages,
    chatAccount: account,
    customKnowledge: state.customKnowledge,
    learnedLessons: state.learnedLessons,
    activeTab: state.sideTab,
    mobileView: state.mobileView,
    selectedFilePath: state.selectedFile?.path ?? null,
    isChatPanelOpen: state.chatOpen,
    showHistory: state.showHistory,
    logs: state.activity,
    metadataDraft: metadataDraftOf(state.details),
    updatedAt: now,
  };
}

/**
 * The activity log after a restore: the stored entries (last 240), keeping the current last entry (the
 * "project opened" line, usually) when the stored ones do not already hold it.
 */
export function mergeRestoredActivity(current: ActivityEntry[], storedValue: unknown): ActivityEntry[] {
  const stored = (Array.isArray(storedValue) ? (storedValue as ActivityEntry[]) : []).slice(-STORED_ACTIVITY_ENTRIES);
  if (stored.length === 0) return current;
  if (current.length === 0) return stored;
  const last = current[current.length - 1];
  const held = stored.some((entry) => entry?.timestamp === last.timestamp && entry?.message === last.message);
  return held ? stored : [...stored, last].slice(-STORED_ACTIVITY_ENTRIES);
}

/**
 * What a stored interface state changes in the shell, for the project whose manifest is given, opened by
 * `account`. A chat stored for another account stays out (a record written before chats named their account
 * names none and is shown).
 */
export function restoredPatch(
  stored: Record<string, unknown>,
  state: ProjectFlowState,
  project: { name: string; description: string },
  account: string | null,
): Partial<ProjectFlowState> {
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  const ownChat = !('chatAccount' in stored) || stored.chatAccount === account;
  const patch: Partial<ProjectFlowState> = {
    chatMessages: ownChat && Array.isArray(stored.chatMessages) ? (stored.chatMessages as ChatMessage[]) : [],
    customKnowledge: text(stored.customKnowledge),
    learnedLessons: text(stored.learnedLessons),
    sideTab: stored.activeTab === 'chat' ? 'chat' : 'logs',
    mobileView: stored.mobileView === 'editor' ? 'editor' : 'files',
    chatOpen: stored.isChatPanelOpen === true,
    showHistory: stored.showHistory === true,
    activity: mergeRestoredActivity(state.activity, stored.logs),
  };
  const draft = stored.metadataDraft;
  if (draft && typeof draft === 'object' && !Array.isArray(draft)) {
    const mod = state.mod;
    // Only the draft's own text fields: a stored object cannot put anything else into the details.
    const overlay: Partial<ModDetails> = {};
    for (const key of DRAFT_KEYS) {
      const value = (draft as Record<string, unknown>)[key];
      if (typeof value === 'string') overlay[key] = value;
    }
    patch.details = {
      ...state.details,
      ...overlay,
      name: mod?.name || project.name || state.details.name,
      description: mod?.description || project.description || state.details.description,
      icon: null,
    };
  }
  const selectedPath = stored.selectedFilePath;
  if (typeof selectedPath === 'string' && selectedPath) {
    const file: ModFilePayload | undefined = state.mod?.files.find((entry) => entry.path === selectedPath);
    if (file) Object.assign(patch, selectFile.perform(state, file));
  }
  return patch;
}
