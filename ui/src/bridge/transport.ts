// The native transport that the shell injects into the page before any script runs.

export type VelkorWindowOperation = 'minimize' | 'toggleMaximize' | 'close' | 'isMaximized' | 'startDragging';

export interface VelkorIpc {
  /** Resolves with the parsed answer; rejects with the native failure text. */
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Resolves with the listener id once the native side has registered the handler. */
  listen(event: string, handler: (payload: unknown) => void): Promise<number>;
  unlisten(event: string, id: number): Promise<void>;
  window(op: VelkorWindowOperation): Promise<unknown>;
}

export interface VelkorShellInfo {
  name: string;
  platform: string;
  version: string;
  /** The program's data folder; null or absent when the shell names none. */
  dataFolder?: string | null;
  /** True when the shell started this page again because the process that ran the page before it ended. */
  pageRestarted?: boolean;
}

/** Failure text when the page runs without the shell's transport. */
export const TRANSPORT_MISSING_TEXT = 'Transporte nativo do desktop indisponível neste ambiente.';

export function currentTransport(): VelkorIpc | undefined {
  if (typeof window === 'undefined') return undefined;
  return window.__VELKOR_IPC__;
}
