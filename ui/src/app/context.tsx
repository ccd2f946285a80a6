import { createContext, useContext, useSyncExternalStore, type ReactNode } from 'react';
import type { GenerationArea } from '../generation/area';
import { GenerationContext } from '../generation/context';
import type { ProjectFlows } from '../projects/flows';
import { isDialogOpen, type DialogId } from './dialogHost';
import type { SessionStore } from '../session/SessionGate';
import type { WorkspaceFileActions } from '../workspace/fileActions';
import { dispatch, type Action } from '../lib/store';
import type { AutosaveController } from './autosave';
import type { DialogResults } from './dialogResults';
import type { ShellOperations } from './operations';
import type { RuntimeVariant, ShellState, ShellStore } from './state';

export interface ShellServices {
  variant: RuntimeVariant;
  store: ShellStore;
  /** The session gate and user: the session's own state, which the shell reads and never copies. */
  session: SessionStore;
  ops: ShellOperations;
  flows: ProjectFlows;
  /** The generation area's actions over the port the shell hands it. */
  generation: GenerationArea;
  /** The file context menu's rename and delete over the shell's mod. */
  files: WorkspaceFileActions;
  /** What the dialogs that change the mod hand their answers to. */
  results: DialogResults;
  autosave: AutosaveController;
  /** The offline queue's flush (one per shell, so two never run at once). */
  offline: { flushNow(): Promise<void>; start(): () => void };
  /** The user opens a dialog (a button, a menu): it shows at once, in place of the one open. */
  openDialog(id: DialogId): void;
  /** The page opens a dialog by itself: it waits behind the one open, if any. */
  queueDialog(id: DialogId): void;
  closeDialog(id: DialogId): void;
  /** After a sign-in from the dialog. */
  onAuthenticated(): void;
  /** After a sign-out: the current project and the user's lists go. */
  onSignedOut(): void;
}

export const ShellContext = createContext<ShellServices | null>(null);

/** The shell's services, and the port of each area that takes one, for everything below. */
export function ShellProvider({ services, children }: { services: ShellServices; children?: ReactNode }) {
  return (
    <ShellContext.Provider value={services}>
      <GenerationContext.Provider value={services.generation}>{children}</GenerationContext.Provider>
    </ShellContext.Provider>
  );
}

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

/** Whether the dialog host shows `id` now. */
export function useDialogOpen(id: DialogId): boolean {
  return useShell((s) => isDialogOpen(s.dialogs, id));
}

/** Runs one of the shell's named actions. */
export function useDispatch(): <Args extends unknown[]>(action: Action<ShellState, Args>, ...args: Args) => void {
  const { store } = useShellServices();
  return (action, ...args) => dispatch(store, action, ...args);
}
