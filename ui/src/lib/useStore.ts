// A store's state as React state: a component reads one field (or a value derived from fields without making
// new objects) through a selector and re-renders only when that value changes.
import { useSyncExternalStore } from 'react';
import type { Store } from './store';

export type StoreReads<S> = Pick<Store<S>, 'getState' | 'subscribe'>;

export function useStoreSelect<S, T>(store: StoreReads<S>, select: (state: S) => T): T {
  const read = () => select(store.getState());
  return useSyncExternalStore(store.subscribe, read, read);
}
