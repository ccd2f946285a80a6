// The session's state for one page: the gate and the signed-in user, in a small store that session/actions.ts
// changes; the shell reads it through `useSessionState` with a selector, or through `useSession` below the
// provider.
import { createStore, type Store } from '../lib/store';
import { useStoreSelect, type StoreReads } from '../lib/useStore';
import type { ServiceUser } from './sessionClient';

export type SessionGateState = 'checking' | 'ready' | 'locked';

/** The gate and the signed-in user: the session's own state, which the shell reads and never copies. */
export interface SessionSnapshot {
  gate: SessionGateState;
  user: ServiceUser | null;
}

export type SessionStore = Store<SessionSnapshot>;

export function createSessionStore(initial: SessionSnapshot): SessionStore {
  return createStore(initial);
}

export function useSessionState<T>(session: StoreReads<SessionSnapshot>, select: (state: SessionSnapshot) => T): T {
  return useStoreSelect(session, select);
}
