// The interface state kept per project (stored by stores/projectUiState under a hash of the path): what the
// user had open (chat, side tab, selected file, activity, details) comes back when the project opens again.
import type { ModFilePayload } from '../bridge/records';
import type { ActivityEntry, ChatMessage, ProjectFlowState, ModDetails, ProjectPanels } from './types';
import { selectFile } from '../mod/actions';
import { isRecord } from '../lib/json';

export const STORED_ACTIVITY_ENTRIES = 240;

export interface MetadataDraft {
  author: string;
  website: string;
  license: string;
  dependencies: string;
  mainClass: string;
  entryPoint: string;
}

/**
 * What of a project's interface state is the account's that worked in it rather than the project's: its chat,
 * the knowledge and lessons it gave the AI, its last prompt and its console lines (which quote its prompts).
 * Another account that opens the project starts without them, and they come back when their account does.
 */
export interface AccountPart {
  chatMessages: ChatMessage[];
  customKnowledge: string;
  learnedLessons: string;
  prompt: string;
  logs: ActivityEntry[];
}

/** The stored record as this page writes it (the store keeps the last 200 messages and 240 entries). */
export interface ProjectUiState {
  projectPath: string;
  chatMessages: ChatMessage[];
  /**
   * The account whose part (see AccountPart) the record's own fields are; the parts of the other accounts that
   * opened the project are kept under `otherAccounts`, by account.
   */
  chatAccount: string | null;
  customKnowledge: string;
  learnedLessons: string;
  prompt: string;
  otherAccounts: Record<string, AccountPart>;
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

/** The account's part as the shell holds it now. */
export function accountPartOf(state: ProjectFlowState): AccountPart {
  return {
    chatMessages: state.chatMessages,
    customKnowledge: state.customKnowledge,
    learnedLessons: state.learnedLessons,
    prompt: state.prompt,
    logs: state.activity,
  };
}

/** The record of the project at `path`: `account`'s part from the shell, the other accounts' as they were kept. */
export function projectUiStateOf(
  path: string,
  state: ProjectFlowState,
  now: number,
  account: string | null,
  otherAccounts: Record<string, AccountPart> = {},
): ProjectUiState {
  const mine = accountPartOf(state);
  return {
    projectPath: path,
    chatMessages: mine.chatMessages,
    chatAccount: account,
    customKnowledge: mine.customKnowledge,
    learnedLessons: mine.learnedLessons,
    prompt: mine.prompt,
    otherAccounts,
    activeTab: state.sideTab,
    mobileView: state.mobileView,
    selectedFilePath: state.selectedFile?.path ?? null,
    isChatPanelOpen: state.chatOpen,
    showHistory: state.showHistory,
    logs: mine.logs,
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

const text = (value: unknown) => (typeof value === 'string' ? value : '');

/** A part as stored: each field of its type, the missing ones empty; `prompt` only when one was stored. */
function storedPart(value: Record<string, unknown>): Omit<AccountPart, 'prompt'> & { prompt?: string } {
  return {
    chatMessages: Array.isArray(value.chatMessages) ? (value.chatMessages as ChatMessage[]) : [],
    customKnowledge: text(value.customKnowledge),
    learnedLessons: text(value.learnedLessons),
    ...(typeof value.prompt === 'string' ? { prompt: value.prompt } : {}),
    logs: Array.isArray(value.logs) ? (value.logs as ActivityEntry[]) : [],
  };
}

/** Whether the record's own fields are `account`'s: it names that account, or (written before records named one) none. */
function ownedBy(stored: Record<string, unknown>, account: string | null): boolean {
  return !('chatAccount' in stored) || stored.chatAccount === account;
}

function keptParts(stored: Record<string, unknown>): Record<string, Record<string, unknown>> {
  const kept = stored.otherAccounts;
  const parts: Record<string, Record<string, unknown>> = {};
  if (!isRecord(kept)) return parts;
  for (const [account, part] of Object.entries(kept)) if (isRecord(part)) parts[account] = part;
  return parts;
}

/** The parts a stored record keeps of the accounts other than `account`, to be kept when `account` writes it. */
export function otherAccountParts(stored: Record<string, unknown> | null, account: string | null) {
  const others: Record<string, AccountPart> = {};
  if (!stored) return others;
  for (const [owner, part] of Object.entries(keptParts(stored))) {
    if (owner !== account) others[owner] = { prompt: '', ...storedPart(part) };
  }
  if (!ownedBy(stored, account) && typeof stored.chatAccount === 'string') {
    others[stored.chatAccount] = { prompt: '', ...storedPart(stored) };
  }
  return others;
}

/**
 * What a stored interface state changes in the shell, for the project whose manifest is given, opened by
 * `account`. The account's part is the record's own fields when they are its own, else the one kept for it;
 * another account's never comes in. The prompt is the part's; a record written before parts held one gives the
 * manifest's (the account that wrote the record saved it), and so does a project with nothing stored here.
 */
export function restoredPatch(
  stored: Record<string, unknown> | null,
  state: ProjectFlowState,
  project: { name: string; description: string; prompt?: string | null },
  account: string | null,
): Partial<ProjectFlowState> {
  if (!stored) return { prompt: project.prompt || '' };
  const own = ownedBy(stored, account);
  const kept = account === null || own ? undefined : keptParts(stored)[account];
  const part = own ? storedPart(stored) : kept ? storedPart(kept) : null;
  const patch: Partial<ProjectFlowState> = {
    chatMessages: part?.chatMessages ?? [],
    customKnowledge: part?.customKnowledge ?? '',
    learnedLessons: part?.learnedLessons ?? '',
    prompt: part?.prompt ?? (own ? project.prompt || '' : ''),
    sideTab: stored.activeTab === 'chat' ? 'chat' : 'logs',
    mobileView: stored.mobileView === 'editor' ? 'editor' : 'files',
    chatOpen: stored.isChatPanelOpen === true,
    showHistory: stored.showHistory === true,
    activity: mergeRestoredActivity(state.activity, part?.logs),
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
