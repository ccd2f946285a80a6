// The interface state of each local project, kept in the state store under a hash of its path.
import { hasStorageBridge } from '../bridge/detection';
import { readDesktopState } from './desktopState';
import { queueDesktopStateClear, queueDesktopStateWrite } from './desktopState';
import { isRecord } from '../lib/json';

export const PROJECT_UI_STATE_PREFIX = 'workspace.project-state';
export const PROJECT_UI_CHAT_LIMIT = 200;
export const PROJECT_UI_LOG_LIMIT = 240;

/** What a record keeps of each other account that opened the project (see projects/uiState). */
export interface StoredAccountPart {
  chatMessages: unknown[];
  customKnowledge: string;
  learnedLessons: string;
  prompt: string;
  logs: unknown[];
}

export interface ProjectUiState {
  projectPath: string;
  chatMessages: unknown[];
  chatAccount?: string | null;
  customKnowledge: string;
  learnedLessons: string;
  prompt?: string;
  otherAccounts?: Record<string, StoredAccountPart>;
  activeTab: string;
  mobileView: string;
  selectedFilePath: string | null;
  isChatPanelOpen: boolean;
  showHistory: boolean;
  logs: unknown[];
  metadataDraft: unknown;
  updatedAt: number;
}

/** FNV-1a (32 bits) over the UTF-16 code units of the trimmed, lower-cased path; 8 hex digits. */
export function hashProjectPath(path: string): string {
  const text = path.trim().toLowerCase();
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i += 1) {
    hash ^= text.charCodeAt(i);
    // Math.imul keeps the product in 32 bits; a plain multiplication loses the low bits past 2^53.
    hash = Math.imul(hash, 0x01000193);
  }
  return (hash >>> 0).toString(16).padStart(8, '0');
}

export function projectUiStateKey(path: string): string {
  return `${PROJECT_UI_STATE_PREFIX}.${hashProjectPath(path)}`;
}

/** The stored state of a project, or null (web variant, blank path, nothing stored, unreadable). */
export async function readProjectUiState(path: string): Promise<Partial<ProjectUiState> | null> {
  if (!hasStorageBridge() || !path.trim()) return null;
  const text = await readDesktopState(projectUiStateKey(path));
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    return isRecord(value) ? (value as Partial<ProjectUiState>) : null;
  } catch {
    return null;
  }
}

function withinLimits<T extends { chatMessages: unknown[]; logs: unknown[] }>(part: T): T {
  return {
    ...part,
    chatMessages: (part.chatMessages ?? []).slice(-PROJECT_UI_CHAT_LIMIT),
    logs: (part.logs ?? []).slice(-PROJECT_UI_LOG_LIMIT),
  };
}

/** Writes a project's state with the last 200 chat messages and the last 240 log entries of each account. */
export function writeProjectUiState(state: Omit<ProjectUiState, 'updatedAt'> & { updatedAt?: number }): boolean {
  if (!hasStorageBridge() || !state.projectPath.trim()) return false;
  const others = Object.entries(state.otherAccounts ?? {}).map(([account, part]) => [account, withinLimits(part)]);
  const stored: ProjectUiState = {
    ...withinLimits(state),
    ...(state.otherAccounts ? { otherAccounts: Object.fromEntries(others) } : {}),
    updatedAt: state.updatedAt ?? Date.now(),
  };
  void queueDesktopStateWrite(projectUiStateKey(state.projectPath), JSON.stringify(stored));
  return true;
}

export function clearProjectUiState(path: string): boolean {
  if (!hasStorageBridge() || !path.trim()) return false;
  void queueDesktopStateClear(projectUiStateKey(path));
  return true;
}
