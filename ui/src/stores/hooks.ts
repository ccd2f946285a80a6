// The stores as React state: each hook re-renders on every change of its store.
import { useMemo, useSyncExternalStore } from 'react';
import { buildHistoryStore, newestBuildsFirst, type BuildHistoryEntry } from './buildHistory';
import { offlineQueueStore, type OfflineQueueView } from './offlineQueue';

export function useBuildHistory(): BuildHistoryEntry[] {
  const store = useSyncExternalStore(buildHistoryStore.subscribe, buildHistoryStore.snapshot);
  return useMemo(() => newestBuildsFirst(store.entries), [store]);
}

export function useOfflineQueue(): OfflineQueueView {
  const state = useSyncExternalStore(offlineQueueStore.subscribe, offlineQueueStore.snapshot);
  return useMemo(() => {
    const items = [...state.items].sort((a, b) => a.timestamp - b.timestamp);
    return { items, sessionIdMap: { ...state.sessionIdMap }, pendingCount: items.length };
  }, [state]);
}
