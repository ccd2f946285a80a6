// The generation actions of the shell the page runs in, handed down by app/, and the hook that reads the
// shell's state in this area's names.
import { createContext, useContext, useSyncExternalStore } from 'react';
import type { GenerationActions } from './actions';
import type { GenerationState } from './flows';

export const GenerationContext = createContext<GenerationActions | null>(null);

export function useGeneration(): GenerationActions {
  const actions = useContext(GenerationContext);
  if (!actions) throw new Error('useGeneration outside the application shell');
  return actions;
}

/** One field (or a value derived from fields without making new objects) of the generation state. */
export function useGenerationState<T>(select: (state: GenerationState) => T): T {
  const { store } = useGeneration().port;
  return useSyncExternalStore(store.subscribe, () => select(store.getState()));
}
