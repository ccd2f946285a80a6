// The reporting operations every flow of the page uses (toasts, activity log, runtime log, action advice)
// and the window operations of the title bar.
import { desktopBridge } from '../bridge/bridge';
import { randomId } from '../lib/localId';
import type { PageQuestions } from '../lib/questions';
import type { ToastType } from '../lib/reporting';
import type { ShellStore } from './state';

export const TOAST_LIFETIME_MS = 4_000;
export const RUNTIME_LOG_LIMIT = 80;

/** The runtime log after one more line: trimmed, no empty line, no line twice in a row, the last 80 kept. */
export function withRuntimeLine(log: readonly string[], line: string): string[] {
  const text = String(line ?? '').trim();
  if (!text || log[log.length - 1] === text) return log as string[];
  const next = [...log, text];
  return next.length > RUNTIME_LOG_LIMIT ? next.slice(next.length - RUNTIME_LOG_LIMIT) : next;
}

export interface ShellOperations {
  pushToast(message: string, type?: ToastType): void;
  appendActivity(message: string): void;
  appendRuntimeLine(line: string): void;
  setActionAdvice(message: string | null, hints?: string[]): void;
  minimizeAppWindow(): Promise<void>;
  toggleMaximizeAppWindow(): Promise<void>;
  closeAppWindow(): Promise<void>;
  refreshMaximized(): Promise<void>;
}

/** How long "Fechar" waits for the saves still under way before the window closes anyway. */
export const CLOSE_SAVE_WAIT_MS = 10_000;

export interface ShellLifecycle {
  /** Before the window closes: the edits not saved yet are written (see the autosave). */
  beforeClose?(): Promise<void>;
}

export function createShellOperations(store: ShellStore, lifecycle: ShellLifecycle = {}): ShellOperations {
  const pushToast = (message: string, type: ToastType = 'info') => {
    const id = randomId();
    store.update((state) => ({ toasts: [...state.toasts, { id, message, type }] }));
    setTimeout(() => {
      store.update((state) => ({ toasts: state.toasts.filter((toast) => toast.id !== id) }));
    }, TOAST_LIFETIME_MS);
  };

  const appendActivity = (message: string) => {
    const entry = { id: randomId(), message, timestamp: Date.now() };
    store.update((state) => ({ activity: [...state.activity, entry] }));
  };

  const appendRuntimeLine = (line: string) => {
    store.update((state) => ({ runtimeLog: withRuntimeLine(state.runtimeLog, line) }));
  };

  const setActionAdvice = (message: string | null, hints: string[] = []) => {
    store.update({ actionMessage: message, actionHints: hints });
    if (message) appendRuntimeLine(`mensagem amigável: ${message}`);
    if (hints.length > 0) {
      appendRuntimeLine('o que fazer agora:');
      hints.forEach((hint, index) => appendRuntimeLine(`${index + 1}. ${hint}`));
    }
  };

  const refreshMaximized = async () => {
    const win = desktopBridge()?.window;
    if (!win) return;
    try {
      const answer = await win.isMaximized();
      if (typeof answer === 'boolean') store.update({ maximized: answer });
    } catch {
      // The last known state stays.
    }
  };

  const windowOp = async (op: 'minimize' | 'toggleMaximize' | 'close') => {
    const win = desktopBridge()?.window;
    if (!win) return;
    try {
      await win[op]();
    } catch {
      // Window operations have nothing to report: the window stays as it is.
    }
  };

  return {
    pushToast,
    appendActivity,
    appendRuntimeLine,
    setActionAdvice,
    minimizeAppWindow: () => windowOp('minimize'),
    toggleMaximizeAppWindow: async () => {
      await windowOp('toggleMaximize');
      await refreshMaximized();
    },
    closeAppWindow: async () => {
      if (lifecycle.beforeClose) {
        // The title bar's "Fechar" and the window manager's close both come here: an edit made just before
        // must reach the disk first, without a hung save keeping the window open for good.
        let timer: ReturnType<typeof setTimeout> | undefined;
        const wait = new Promise<void>((done) => {
          timer = setTimeout(done, CLOSE_SAVE_WAIT_MS);
        });
        await Promise.race([lifecycle.beforeClose().catch(() => undefined), wait]);
        clearTimeout(timer);
      }
      await windowOp('close');
    },
    refreshMaximized,
  };
}

/** The page's own questions: the web view's prompt, and confirm awaited (a native yes/no box in the program). */
export const pageQuestions: PageQuestions = {
  prompt: async (message, defaultValue) => window.prompt(message, defaultValue),
  confirm: async (message) => (await Promise.resolve(window.confirm(message) as boolean | Promise<boolean>)) === true,
};
