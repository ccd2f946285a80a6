// The generation, edit and chat flows over the shell's store: a `GenerationShell` that reads and writes the
// shell's own fields, and the actions the workspace's screens call. The flows check `scope()` after every
// wait; it is the current project's path (kept in the store's refs by the project flows), so an answer that
// arrives after another project opened is dropped instead of landing in the wrong project's mod.
import type { ProjectMetadata } from '../projects/types';
import { freshProjectMetadata } from '../projects/types';
import {
  saveChatMessage as cloudSaveChatMessage,
  saveChatSession as cloudSaveChatSession,
  saveModHistory as cloudSaveModHistory,
} from '../session/cloudHistory';
import {
  askAiAboutError,
  generateMod,
  improvePrompt,
  restoreModVersion,
  selectFile,
  sendChatMessage,
  type CloudRecorder,
  type GenerationShell,
  type GenerationState,
} from '../generation/flows';
import type { GeneratedMod, ModFile } from '../generation/types';
import type { ShellServices } from './context';
import type { GenerationStatus, ShellState, ShellStore } from './state';

/** The flows' status names against the shell's. */
const toShellStatus: Record<GenerationState['status'], GenerationStatus> = {
  IDLE: 'IDLE',
  THINKING: 'THINKING',
  COMPLETED: 'SUCCESS',
  ERROR: 'ERROR',
};
const fromShellStatus: Record<GenerationStatus, GenerationState['status']> = {
  IDLE: 'IDLE',
  THINKING: 'THINKING',
  SUCCESS: 'COMPLETED',
  ERROR: 'ERROR',
};

/** The flows' view of the shell's state. */
export function generationStateOf(state: ShellState, pending: unknown): GenerationState {
  return {
    prompt: state.prompt,
    version: state.gameVersion,
    loader: state.loader,
    details: state.details as unknown as GenerationState['details'],
    status: fromShellStatus[state.generationStatus],
    progress: state.progressPercent,
    isEnhancing: state.improvingPrompt,
    currentMod: state.mod,
    previousMod: state.previousMod,
    modHistory: state.modHistory,
    selectedFile: state.selectedFile,
    generationError: state.generationError,
    customKnowledge: state.customKnowledge,
    learnedLessons: state.learnedLessons,
    chatMessages: state.chatMessages,
    chatInput: state.chatInput,
    chatLoading: state.chatting,
    chatSessionId: state.chatSessionId,
    pendingVisualAssets: (pending as GenerationState['pendingVisualAssets']) ?? null,
  };
}

/** The shell's fields for a patch of the flows' state; the pending visual asset goes to the store's ref. */
export function shellPatchOf(patch: Partial<GenerationState>, refs: ShellStore['refs']): Partial<ShellState> {
  const out: Partial<ShellState> = {};
  const has = (key: keyof GenerationState) => Object.prototype.hasOwnProperty.call(patch, key);
  if (has('prompt')) out.prompt = patch.prompt;
  if (has('version')) out.gameVersion = patch.version;
  if (has('loader')) out.loader = patch.loader;
  if (has('details')) out.details = patch.details as unknown as ProjectMetadata;
  if (has('status')) out.generationStatus = toShellStatus[patch.status!];
  if (has('progress')) out.progressPercent = patch.progress;
  if (has('isEnhancing')) out.improvingPrompt = patch.isEnhancing;
  if (has('currentMod')) out.mod = patch.currentMod;
  if (has('previousMod')) out.previousMod = patch.previousMod;
  if (has('modHistory')) out.modHistory = patch.modHistory;
  if (has('selectedFile')) out.selectedFile = patch.selectedFile;
  if (has('generationError')) out.generationError = patch.generationError;
  if (has('customKnowledge')) out.customKnowledge = patch.customKnowledge;
  if (has('learnedLessons')) out.learnedLessons = patch.learnedLessons;
  if (has('chatMessages')) out.chatMessages = patch.chatMessages;
  if (has('chatInput')) out.chatInput = patch.chatInput;
  if (has('chatLoading')) out.chatting = patch.chatLoading;
  if (has('chatSessionId')) out.chatSessionId = patch.chatSessionId;
  if (has('pendingVisualAssets')) refs.pendingVisualAsset = patch.pendingVisualAssets ?? null;
  return out;
}

/** The cloud history as the flows record into it; a session the service did not create is an error. */
const cloudRecorder: CloudRecorder = {
  async saveChatSession(modName, version, loader) {
    const id = await cloudSaveChatSession(modName, version, loader);
    if (!id) throw new Error('sessão de chat não criada');
    return id;
  },
  saveChatMessage: (sessionId, role, text, timestamp) => cloudSaveChatMessage(sessionId, role, text, timestamp),
  saveModHistory: (mod, version, loader, prompt) => cloudSaveModHistory(mod, version, loader, prompt),
};

export interface GenerationActions {
  shell: GenerationShell;
  /** Generates (or, with a current mod, edits) the mod and saves the result into the current project. */
  generate(): Promise<void>;
  improvePrompt(): Promise<void>;
  sendChat(text?: string): Promise<void>;
  askAboutError(): void;
  restore(mod: GeneratedMod): Promise<void>;
  selectFile(file: ModFile): void;
}

const cache = new WeakMap<ShellStore, GenerationActions>();

/** The generation actions of one shell, made once per store. */
export function generationActions(services: ShellServices): GenerationActions {
  const cached = cache.get(services.store);
  if (cached) return cached;
  const made = createGenerationActions(services);
  cache.set(services.store, made);
  return made;
}

export function createGenerationActions(services: ShellServices): GenerationActions {
  const { store, ops, flows } = services;
  const scope = () => store.refs.currentProjectPath;

  const shell: GenerationShell = {
    get: () => generationStateOf(store.getState(), store.refs.pendingVisualAsset),
    update: (patch) => store.update(shellPatchOf(patch, store.refs)),
    scope,
    pushToast: (message, kind) => ops.pushToast(message, kind === 'warning' ? 'info' : kind),
    appendActivity: ops.appendActivity,
    clearActivity: () => store.update({ activity: [] }),
    isNarrowLayout: () => store.getState().narrow,
    setActiveTab: (tab) => store.update(tab === 'chat' ? { sideTab: tab, chatOpen: true } : { sideTab: tab }),
    setView: (view) => store.update({ mobileView: view }),
    closeSidebar: () => store.update({ sidebarOpen: false }),
    closeHelp: () => services.closeDialog('compileGuide'),
    closeHistoryList: () => store.update({ showHistory: false }),
    closeReferenceDialog: () => services.closeDialog('referenceCode'),
    setFeedbackGiven: (given) => store.update({ feedbackGiven: given }),
    resetBuildAndDialogs: () =>
      store.update((s) => ({
        building: false,
        buildStatusText: '',
        actionMessage: null,
        actionHints: [],
        dialogs: Object.fromEntries(Object.keys(s.dialogs).map((id) => [id, false])) as ShellState['dialogs'],
      })),
    initialDetails: () => freshProjectMetadata() as unknown as GenerationState['details'],
    cloud: cloudRecorder,
    writeClipboard: (text) => navigator.clipboard.writeText(text),
    pageAddress: () => `${window.location.origin}${window.location.pathname}`,
  };

  // The project flows write the mod's files; only the project that asked for the mod gets them.
  const saveResult = async (startScope: string | null, before: GeneratedMod | null) => {
    const state = store.getState();
    if (scope() !== startScope || !state.project || !state.mod || state.mod === before) return;
    try {
      await flows.flushCurrentProject();
    } catch (error) {
      if (scope() !== startScope) return;
      const text = error instanceof Error ? error.message : String(error);
      ops.appendActivity(`⚠️ Falha ao salvar projeto local automaticamente: ${text}`);
    }
  };

  return {
    shell,
    async generate() {
      const startScope = scope();
      const before = store.getState().mod;
      await generateMod(shell);
      await saveResult(startScope, before);
    },
    improvePrompt: () => improvePrompt(shell),
    sendChat: (text) => sendChatMessage(shell, text),
    askAboutError: () => askAiAboutError(shell),
    async restore(mod) {
      const startScope = scope();
      const before = store.getState().mod;
      restoreModVersion(shell, mod);
      await saveResult(startScope, before);
    },
    selectFile: (file) => selectFile(shell, file),
  };
}
