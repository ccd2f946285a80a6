// The reporting operations every flow of the page uses (toasts, activity log, runtime log, action advice),
// the window operations of the title bar, and the file context menu's actions.
import { desktopBridge } from '../bridge/bridge';
import type { ModFilePayload } from '../bridge/records';
import type { PageQuestions } from '../projects/askProjectName';
import type { ToastType } from '../projects/types';
import { renameFile, withoutFile } from '../mod/files';
import { listChatMessages } from '../session/cloudHistory';
import type { SavedChatSession, ShellStore } from './state';

export const TOAST_LIFETIME_MS = 4_000;
export const RUNTIME_LOG_LIMIT = 80;

/** A random base-36 id for toasts and activity entries. */
export function randomId(): string {
  return Math.random().toString(36).slice(2, 11) || '0';
}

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
  deleteFile(file: ModFilePayload): Promise<void>;
  renameFileInteractively(file: ModFilePayload): Promise<void>;
  loadChatSession(session: SavedChatSession): Promise<void>;
  submitFeedback(markedFiles: string[], comment: string): void;
}

/** How long "Fechar" waits for the saves still under way before the window closes anyway. */
export const CLOSE_SAVE_WAIT_MS = 10_000;

export interface ShellLifecycle {
  /** Before the window closes: the edits not saved yet are written (see the autosave). */
  beforeClose?(): Promise<void>;
}

export function createShellOperations(
  store: ShellStore,
  questions: PageQuestions,
  lifecycle: ShellLifecycle = {},
): ShellOperations {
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

  const deleteFile = async (file: ModFilePayload) => {
    const confirmed = await questions.confirm(`Tem certeza de que deseja excluir ${file.path}?`);
    if (!confirmed) return;
    const mod = store.getState().mod;
    if (!mod) return;
    const next = withoutFile(mod, file.path);
    store.update((state) => ({
      mod: next,
      selectedFile: state.selectedFile?.path === file.path ? null : state.selectedFile,
    }));
    pushToast(`Arquivo ${file.path} excluído.`, 'info');
  };

  const renameFileInteractively = async (file: ModFilePayload) => {
    const answer = await questions.prompt('Novo nome para o arquivo:', file.path);
    const mod = store.getState().mod;
    if (!mod) return;
    const outcome = renameFile(mod, file.path, answer);
    if (outcome.kind === 'collision') {
      pushToast(`Já existe um arquivo em ${String(answer).trim()}. Escolha outro nome.`, 'error');
      return;
    }
    if (outcome.kind !== 'renamed') return;
    store.update((state) => ({
      mod: outcome.mod,
      selectedFile: state.selectedFile?.path === file.path ? outcome.file : state.selectedFile,
    }));
    pushToast(`Arquivo renomeado para ${outcome.file.path}.`, 'info');
  };

  const loadChatSession = async (session: SavedChatSession) => {
    store.update({ loadingSessions: true });
    try {
      const messages = await listChatMessages(session.id);
      store.update((state) => ({
        chatMessages: messages,
        chatSessionId: session.id,
        gameVersion: session.mod_version || state.gameVersion,
        loader: session.mod_loader || state.loader,
      }));
    } finally {
      store.update({ loadingSessions: false });
    }
    pushToast(`Sessão "${session.mod_name || 'Sem nome'}" carregada!`, 'success');
    store.update({ chatOpen: true });
  };

  const submitFeedback = (_markedFiles: string[], comment: string) => {
    const state = store.getState();
    if (!state.mod || state.feedbackGiven) return;
    const text = comment.trim();
    store.update((current) => ({
      feedbackGiven: true,
      dialogs: { ...current.dialogs, feedback: false },
      learnedLessons: text
        ? `${current.learnedLessons}${current.learnedLessons ? '\n' : ''}- [${new Date().toLocaleString('pt-BR')}] FEEDBACK: ${text}`
        : current.learnedLessons,
    }));
    if (!text) pushToast('Obrigado pelo feedback!', 'success');
    // The page has no store for feedback: say so rather than pretend it was kept.
    appendActivity('⚠️ Feedback não salvo: Supabase não configurado.');
    pushToast('Feedback recebido, mas o Supabase não está configurado neste ambiente.', 'info');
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
    deleteFile,
    renameFileInteractively,
    loadChatSession,
    submitFeedback,
  };
}

/** The page's own questions: the web view's prompt, and confirm awaited (a native yes/no box in the program). */
export const pageQuestions: PageQuestions = {
  prompt: async (message, defaultValue) => window.prompt(message, defaultValue),
  confirm: async (message) => (await Promise.resolve(window.confirm(message) as boolean | Promise<boolean>)) === true,
};
