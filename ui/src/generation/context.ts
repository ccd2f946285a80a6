// The generation area of the shell the page runs in, handed down by app/, and the hook that reads the
// shell's state in this area's names.
import { createContext, useContext, useSyncExternalStore } from 'react';
import type { GenerationArea } from './area';
import type { GenerationState } from './state';

export const GenerationContext = createContext<GenerationArea | null>(null);

export function useGeneration(): GenerationArea {
  const actions = useContext(GenerationContext);
  if (!actions) throw new Error('useGeneration outside the application shell');
  return actions;
}

/** One field (or a value derived from fields without making new objects) of the generation state. */
export function useGenerationState<T>(select: (state: GenerationState) => T): T {
  const { state } = useGeneration().port;
  return useSyncExternalStore(state.subscribe, () => select(state.read()));
}
