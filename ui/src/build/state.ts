// The build's progress: one build at a time per page, held in a small store that build/actions.ts changes;
// the Build tab, the panel and the control panel read it through `useBuildProgress` with a selector.
import { createStore } from '../lib/store';
import { useStoreSelect } from '../lib/useStore';

export interface BuildProgressState {
  building: boolean;
  statusText: string;
  jobId: string | null;
  queuePending: number | null;
  percent: number;
  etaSeconds: number | null;
  phaseLabel: string;
}

export const idleBuildState = (): BuildProgressState => ({
  building: false,
  statusText: '',
  jobId: null,
  queuePending: null,
  percent: 0,
  etaSeconds: null,
  phaseLabel: 'Fila',
});

export const buildStore = createStore<BuildProgressState>(idleBuildState());

export function useBuildProgress<T>(select: (state: BuildProgressState) => T): T {
  return useStoreSelect(buildStore, select);
}
