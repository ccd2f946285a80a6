// The generation area of one shell, over the port the application shell hands it (see port.ts): the flows
// run on the port as it is; the area saves their result into the current project and adds the form's changes,
// loading a saved chat session and the feedback on a generated mod. The flows check `scope()` after every wait; it is the current
// project's path, so an answer that arrives after another project opened is dropped instead of landing in the
// wrong project's mod.
import { errorMessage } from '../lib/errors';
import { listChatMessages, type ChatSessionRecord } from '../session/cloudHistory';
import { ensureChatSession, recordChatMessage, recordModHistory } from '../session/cloudSync';
import * as actions from './actions';
import type { ModDetails, PageMod, ModFile } from '../mod/types';
import type { PendingVisualAssets } from './types';
import { detectLoaderFromFiles } from '../mod/checks/prevalidation';
import { projectAvailability } from '../mod/templates/projectValues';
import { askAiAboutError, generateMod, improvePrompt, restoreModVersion, selectFile, sendChatMessage } from './flows';
import type { CloudRecorder, GenerationPort } from './port';

/**
 * The cloud history as the flows record into it. While the service cannot be reached (offline, or signed out
 * in the desktop program) or a write fails, the record waits in the offline queue and is sent again later; a
 * chat session then gets a local id that the queue maps to the service's once it is sent.
 */
export function offlineAwareRecorder(online: () => boolean, account: () => string | null = () => null): CloudRecorder {
  return {
    saveChatSession: (modName, version, loader) => ensureChatSession(online(), modName, version, loader, account()),
    saveChatMessage: (sessionId, role, text, timestamp) =>
      recordChatMessage(online(), sessionId, role, text, timestamp, account()),
    saveModHistory: (mod, version, loader, prompt) =>
      recordModHistory(online(), mod, version, loader, prompt, account()),
  };
}

export interface GenerationArea {
  port: GenerationPort;
  /** Generates (or, with a current mod, edits) the mod and saves the result into the current project. */
  generate(): Promise<void>;
  improvePrompt(): Promise<void>;
  sendChat(text?: string): Promise<void>;
  askAboutError(): void;
  /** Asks what a restore changes, then restores the earlier mod and saves it into the current project. */
  restore(mod: PageMod): Promise<void>;
  selectFile(file: ModFile): void;
  setPrompt(prompt: string): void;
  setGameVersion(version: string): void;
  setLoader(loader: string): void;
  /**
   * The person picks a game version in the form. With no mod it is the next project's; a mod's version changes
   * only through the migration assistant, which shows what changes in its files first.
   */
  chooseGameVersion(version: string): void;
  /**
   * The person picks a loader in the form. With no mod it is the next project's; a mod's loader changes only
   * after a question that says what changes (its files are not converted), never to one the program refuses.
   */
  chooseLoader(loader: string): Promise<void>;
  setDetail<K extends keyof ModDetails>(key: K, value: ModDetails[K]): void;
  setChatInput(text: string): void;
  /** Opens or closes the list of earlier mods. */
  toggleHistory(): void;
  dismissError(): void;
  /** A visual builder's record left for the next generation. */
  holdVisualAssets(pending: PendingVisualAssets): void;
  /** Makes a saved session the chat, with its game version and loader, and opens the drawer. */
  loadChatSession(session: ChatSessionRecord): Promise<void>;
  /** Feedback on the current mod, once per mod; a comment is kept as a lesson for the next generations. */
  submitFeedback(markedFiles: string[], comment: string): void;
}

export function createGenerationArea(port: GenerationPort): GenerationArea {
  const { scope } = port;
  const { read, dispatch } = port.state;

  // The project's files are written by the shell; only the project that asked for the mod gets them.
  const saveResult = async (startScope: unknown, before: PageMod | null) => {
    const state = read();
    if (scope() !== startScope || !state.mod || state.mod === before) return;
    try {
      await port.saveCurrentProject();
    } catch (error) {
      if (scope() !== startScope) return;
      const text = errorMessage(error);
      port.appendActivity(`⚠️ Falha ao salvar projeto local automaticamente: ${text}`);
    }
  };

  return {
    port,
    async generate() {
      const startScope = scope();
      const before = read().mod;
      await generateMod(port);
      await saveResult(startScope, before);
    },
    improvePrompt: () => improvePrompt(port),
    sendChat: (text) => sendChatMessage(port, text),
    askAboutError: () => askAiAboutError(port),
    async restore(mod) {
      const startScope = scope();
      const before = read().mod;
      if (await restoreModVersion(port, mod)) await saveResult(startScope, before);
    },
    selectFile: (file) => selectFile(port, file),
    setPrompt: (prompt) => dispatch(actions.setPrompt, prompt),
    setGameVersion: (version) => dispatch(actions.setGameVersion, version),
    setLoader: (loader) => dispatch(actions.setLoader, loader),
    chooseGameVersion(version) {
      const state = read();
      if (version === state.gameVersion) return;
      if (!state.mod) {
        dispatch(actions.setGameVersion, version);
        return;
      }
      port.openMigration(version);
    },
    async chooseLoader(loader) {
      const state = read();
      if (loader === state.loader) return;
      if (!state.mod) {
        dispatch(actions.setLoader, loader);
        return;
      }
      const availability = projectAvailability(state.gameVersion, loader);
      if (!availability.available) {
        port.pushToast(availability.message, 'error');
        return;
      }
      const startScope = scope();
      const detected = detectLoaderFromFiles(state.mod.files);
      const question =
        detected === loader
          ? `Os arquivos do mod são de ${loader}, mas o projeto está marcado como ${state.loader}. ` +
            `Marcar o projeto como ${loader}? Nenhum arquivo muda.`
          : `Marcar o projeto como ${loader}? Os arquivos do mod continuam de ${detected ?? state.loader}: ` +
            `nada é convertido, e o build vai apontar o loader divergente até que os arquivos sejam de ${loader}.`;
      if (!(await port.confirm(question))) return;
      if (scope() !== startScope || read().mod === null) return;
      dispatch(actions.setLoader, loader);
      port.appendActivity(`🔁 Loader do projeto: ${state.loader} → ${loader}.`);
    },
    setDetail: (key, value) => dispatch(actions.setDetail, key, value),
    setChatInput: (text) => dispatch(actions.setChatInput, text),
    toggleHistory: () => dispatch(actions.toggleHistory),
    dismissError: () => {
      dispatch(actions.dismissError);
      port.closeDialog('generationError');
    },
    holdVisualAssets: (pending) => dispatch(actions.holdVisualAssets, pending),
    async loadChatSession(session) {
      dispatch(actions.setLoadingSessions, true);
      try {
        const messages = await listChatMessages(session.id);
        dispatch(actions.chatSessionLoaded, session, messages);
      } finally {
        dispatch(actions.setLoadingSessions, false);
      }
      port.pushToast(`Sessão "${session.mod_name || 'Sem nome'}" carregada!`, 'success');
      port.openChat();
    },
    submitFeedback(_markedFiles, comment) {
      const state = read();
      if (!state.mod || state.feedbackGiven) return;
      const text = comment.trim();
      dispatch(actions.feedbackSubmitted, text, new Date().toLocaleString('pt-BR'));
      port.closeDialog('feedback');
      if (!text) port.pushToast('Obrigado pelo feedback!', 'success');
      // The page has no store for feedback: say so rather than pretend it was kept.
      port.appendActivity('⚠️ Feedback não salvo: Supabase não configurado.');
      port.pushToast('Feedback recebido, mas o Supabase não está configurado neste ambiente.', 'info');
    },
  };
}
