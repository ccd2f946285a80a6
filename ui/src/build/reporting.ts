// What the build and runtime flows need of the application shell: its four reporting operations.
// The shell hands one object with these to the flows; tests hand a recording one.

export type ToastKind = 'success' | 'error' | 'info';

export interface ActionAdvice {
  message: string;
  hints: string[];
}

export interface ShellReporting {
  pushToast(kind: ToastKind, text: string): void;
  appendActivity(text: string): void;
  appendRuntimeLine(text: string): void;
  /** Replaces the whole runtime log (a build starts it again with one line). */
  replaceRuntimeLog(lines: string[]): void;
  setActionAdvice(advice: ActionAdvice | null): void;
}
