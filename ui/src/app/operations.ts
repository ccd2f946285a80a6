// The reporting operations every flow of the page uses (toasts, activity log, runtime log, action advice)
// and the window operations of the title bar.
import { desktopBridge } from '../bridge/bridge';
import { randomId } from '../lib/localId';
import type { PageQuestions } from '../lib/questions';
import type { Reporter, ToastType } from '../lib/reporting';
import { dispatch } from '../lib/store';
import * as actions from './actions';
import type { ShellStore } from './state';

export { RUNTIME_LOG_LIMIT, withRuntimeLine } from './actions';

export const TOAST_LIFETIME_MS = 4_000;

export interface ShellOperations extends Reporter {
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
    dispatch(store, actions.showToast, { id, message, type });
    setTimeout(() => dispatch(store, actions.dropToast, id), TOAST_LIFETIME_MS);
  };

  const appendActivity = (message: string) => {
    const entry = { id: randomId(), message, timestamp: Date.now() };
    dispatch(store, actions.appendActivity, entry);
  };

  const appendRuntimeLine = (line: string) => {
    dispatch(store, actions.appendRuntimeLine, line);
  };

  const setActionAdvice = (message: string | null, hints: string[] = []) => {
    dispatch(store, actions.setActionAdvice, message, hints);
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
      if (typeof answer === 'boolean') dispatch(store, actions.setMaximized, answer);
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
