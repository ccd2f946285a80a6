import { createContext, useContext, useSyncExternalStore } from 'react';
import type { ProjectFlows } from '../projects/flows';
import type { DialogId } from '../projects/types';
import type { AutosaveController } from './autosave';
import type { DialogResults } from './dialogResults';
import type { ShellOperations } from './operations';
import type { RuntimeVariant, ShellState, ShellStore } from './state';

export interface ShellServices {
  variant: RuntimeVariant;
  store: ShellStore;
  ops: ShellOperations;
  flows: ProjectFlows;
  /** What the dialogs that change the mod hand their answers to. */
  results: DialogResults;
  autosave: AutosaveController;
  /** The offline queue's flush (one per shell, so two never run at once). */
  offline: { flushNow(): Promise<void>; start(): () => void };
  openDialog(id: DialogId): void;
  closeDialog(id: DialogId): void;
  /** After a sign-in from the dialog. */
  onAuthenticated(): void;
  /** After a sign-out: the current project and the user's lists go. */
  onSignedOut(): void;
}

export const ShellContext = createContext<ShellServices | null>(null);

export function useShellServices(): ShellServices {
  const services = useContext(ShellContext);
  if (!services) throw new Error('useShellServices outside the application shell');
  return services;
}

/** One field (or a value derived from fields without making new objects) of the shell's state. */
export function useShell<T>(select: (state: ShellState) => T): T {
  const { store } = useShellServices();
  return useSyncExternalStore(store.subscribe, () => select(store.getState()));
}
