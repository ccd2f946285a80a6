// The stores as React state: each hook re-renders on every change of its store.
import { useMemo, useSyncExternalStore } from 'react';
import { buildHistoryStore, newestBuildsFirst, type BuildHistoryEntry } from './buildHistory';
import { offlineQueueStore, offlineQueueView, type OfflineQueueView } from './offlineQueue';

export function useBuildHistory(): BuildHistoryEntry[] {
  const store = useSyncExternalStore(buildHistoryStore.subscribe, buildHistoryStore.snapshot);
  return useMemo(() => newestBuildsFirst(store.entries), [store]);
}

/** The offline queue as `account` sees it: its own items and those queued before items named their account. */
export function useOfflineQueue(account: string | null): OfflineQueueView {
  const state = useSyncExternalStore(offlineQueueStore.subscribe, offlineQueueStore.snapshot);
  return useMemo(() => offlineQueueView(state, account), [state, account]);
}
