// What the build and runtime flows need of the application shell: its reporting operations. The shell
// hands one object with these to the flows; tests hand a recording one. Beside it, the one value the two
// areas pass each other through the shell: whether the build may run (the runtime's Java gate answers it).

/** The page's one set of toast kinds: every area reports with these, and the shell shows them as they are. */
export type ToastType = 'success' | 'error' | 'info';

export interface ActionAdvice {
  message: string;
  hints: string[];
}

/** A line of the console log, as `appendActivity` adds it. */
export interface ActivityEntry {
  id: string;
  message: string;
  timestamp: number;
}

/**
 * The page's one reporter of toasts: the message first, then its kind ('info' when none is given). Every
 * port that reports takes it from here.
 */
export interface Reporter {
  pushToast(message: string, type?: ToastType): void;
}

export interface ShellReporting extends Reporter {
  appendActivity(text: string): void;
  appendRuntimeLine(text: string): void;
  /** Replaces the whole runtime log (a build starts it again with one line). */
  replaceRuntimeLog(lines: string[]): void;
  setActionAdvice(advice: ActionAdvice | null): void;
}

/** Whether a build may start now, and why not. */
export interface BuildAvailability {
  available: boolean;
  reason: string;
}
