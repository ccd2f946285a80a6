// The history of builds: the newest 120, each from its start to its end.
import { makeLocalId } from '../lib/localId';
import { createPersistentStore } from './persistentStore';
import { isRecord } from '../lib/json';
import { entriesWithId } from './records';

export const BUILD_HISTORY_STATE_KEY = 'build-history-v1';
export const BUILD_HISTORY_BROWSER_KEY = 'velkor_build_history_v1';
export const BUILD_HISTORY_LIMIT = 120;

export type BuildHistoryStatus = 'running' | 'success' | 'failed';

export interface BuildHistoryEntry {
  id: string;
  startedAt: number;
  status: BuildHistoryStatus;
  version: string;
  loader: string;
  modid: string;
  modName: string;
  message: string;
  phase: string;
  jobId?: string;
  finishedAt?: number;
  durationMs?: number;
  code?: string;
  details?: string;
  mainCause?: string;
  logPath?: string;
}

export interface BuildHistoryStore {
  entries: BuildHistoryEntry[];
}

export const buildHistoryStore = createPersistentStore<BuildHistoryStore>({
  stateKey: BUILD_HISTORY_STATE_KEY,
  browserKey: BUILD_HISTORY_BROWSER_KEY,
  empty: () => ({ entries: [] }),
  normalize: (value) => ({ entries: isRecord(value) ? entriesWithId<BuildHistoryEntry>(value.entries) : [] }),
});

export function newestBuildsFirst(entries: BuildHistoryEntry[]): BuildHistoryEntry[] {
  return [...entries].sort((a, b) => (Number(b.startedAt) || 0) - (Number(a.startedAt) || 0));
}

export async function listBuildHistory(): Promise<BuildHistoryEntry[]> {
  return newestBuildsFirst((await buildHistoryStore.read()).entries);
}

/** Calls `listener` at once with the list and after every change, newest first. */
export function subscribeBuildHistory(listener: (entries: BuildHistoryEntry[]) => void): () => void {
  const tell = () => {
    try {
      listener(newestBuildsFirst(buildHistoryStore.snapshot().entries));
    } catch {
      // A failing listener is the listener's own affair.
    }
  };
  const unsubscribe = buildHistoryStore.subscribe(tell);
  tell();
  return unsubscribe;
}

export interface BuildStartInput {
  version: string;
  loader: string;
  modid: string;
  modName: string;
  message: string;
}

export async function startBuildHistoryEntry(input: BuildStartInput): Promise<BuildHistoryEntry> {
  const entry: BuildHistoryEntry = {
    id: makeLocalId('build', 8),
    startedAt: Date.now(),
    status: 'running',
    version: input.version,
    loader: input.loader,
    modid: input.modid,
    modName: input.modName,
    message: input.message,
    phase: 'queue',
  };
  await buildHistoryStore.update((store) => ({ entries: [entry, ...store.entries].slice(0, BUILD_HISTORY_LIMIT) }));
  return entry;
}

export async function updateBuildHistoryEntry(
  id: string,
  changes: Partial<Omit<BuildHistoryEntry, 'id'>>,
): Promise<BuildHistoryEntry | null> {
  let changed: BuildHistoryEntry | null = null;
  await buildHistoryStore.update((store) => {
    const entries = store.entries.map((entry) => {
      if (entry.id !== id) return entry;
      const next: BuildHistoryEntry = { ...entry, ...changes, id };
      if ((next.status === 'success' || next.status === 'failed') && next.finishedAt === undefined) {
        next.finishedAt = Date.now();
      }
      if (next.finishedAt !== undefined && next.durationMs === undefined) {
        next.durationMs = Math.max(0, next.finishedAt - next.startedAt);
      }
      changed = next;
      return next;
    });
    return changed ? { entries: entries.slice(0, BUILD_HISTORY_LIMIT) } : store;
  });
  return changed;
}

export async function clearBuildHistory(): Promise<void> {
  await buildHistoryStore.reset();
}
