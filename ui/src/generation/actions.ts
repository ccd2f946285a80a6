// The generation area's changes of its state, each a named action: the form, the run's status and progress,
// the chat, the knowledge and lessons of the session. What changes the mod itself comes from mod/actions,
// laid into these where a change of the mod and of the run belong together.
import { action } from '../lib/store';
import { clearMod, forgetPreviousMod, keepEditedMod, restoreMod, setMod } from '../mod/actions';
import type { ChatSessionRecord, CloudProject } from '../session/cloudHistory';
import type { GenerationState } from './state';
import type { ChatMessage, ModDetails, PageMod, PendingVisualAssets } from './types';

type Change = Partial<GenerationState>;

/** How far the progress goes by itself while the AI answers. */
export const PROGRESS_CEILING = 90;

export const setPrompt = action('setPrompt', (_state: GenerationState, prompt: string): Change => ({ prompt }));
export const setGameVersion = action('setGameVersion', (_state: GenerationState, gameVersion: string) => ({
  gameVersion,
}));
export const setLoader = action('setLoader', (_state: GenerationState, loader: string) => ({ loader }));
export const setDetail = action(
  'setDetail',
  <K extends keyof ModDetails>(state: GenerationState, key: K, value: ModDetails[K]): Change => ({
    details: { ...state.details, [key]: value },
  }),
);
export const setChatInput = action('setChatInput', (_state: GenerationState, chatInput: string) => ({ chatInput }));
/** Opens or closes the list of earlier mods. */
export const toggleHistory = action('toggleHistory', (state: GenerationState) => ({ showHistory: !state.showHistory }));
export const closeHistory = action('closeHistory', (): Change => ({ showHistory: false }));
export const dismissError = action('dismissError', (): Change => ({ generationError: null }));
export const setFeedbackGiven = action('setFeedbackGiven', (_state: GenerationState, given: boolean) => ({
  feedbackGiven: given,
}));
export const setCustomKnowledge = action('setCustomKnowledge', (_state: GenerationState, text: string) => ({
  customKnowledge: text,
}));
export const setImprovingPrompt = action('setImprovingPrompt', (_state: GenerationState, busy: boolean) => ({
  improvingPrompt: busy,
}));

/** A builder's record left for the next generation (replacing an earlier one). */
export const holdVisualAssets = action('holdVisualAssets', (_state: GenerationState, pending: PendingVisualAssets) => ({
  pendingVisualAssets: { type: pending.type, settings: pending.settings },
}));
/** A generation takes the builder's record; the next one starts without it. */
export const takeVisualAssets = action('takeVisualAssets', (): Change => ({ pendingVisualAssets: null }));

/** A run starts: thinking, no error, a little progress. */
export const generationStarted = action('generationStarted', (): Change => ({
  generationStatus: 'THINKING',
  generationError: null,
  progressPercent: 5,
  builtSinceGeneration: false,
}));
/** A .jar of the current mod was built. */
export const generatedModBuilt = action('generatedModBuilt', (): Change => ({ builtSinceGeneration: true }));
/** Before an edit, the mod being edited is kept (see mod/actions); a new mod has nothing to go back to. */
export const editStarted = action('editStarted', (state: GenerationState, editing: PageMod, at: number) =>
  keepEditedMod.perform(state, editing, at),
);
export const scratchStarted = action('scratchStarted', (state: GenerationState) => forgetPreviousMod.perform(state));
/** The timer's step while the AI answers: up by `step`, never past the ceiling. */
export const progressTicked = action('progressTicked', (state: GenerationState, step: number): Change =>
  state.progressPercent < PROGRESS_CEILING
    ? { progressPercent: Math.min(PROGRESS_CEILING, state.progressPercent + step) }
    : {},
);
export const setProgress = action('setProgress', (_state: GenerationState, percent: number) => ({
  progressPercent: percent,
}));
/** The run's mod becomes the current one. */
export const generationSucceeded = action('generationSucceeded', (state: GenerationState, mod: PageMod): Change => ({
  ...setMod.perform(state, mod),
  generationStatus: 'COMPLETED',
}));
/** A builder's manual output becomes the current mod, its file open, and the generation is completed. */
export const builderResultShown = action(
  'builderResultShown',
  (_state: GenerationState, mod: PageMod, selected: GenerationState['selectedFile']): Change => ({
    mod,
    selectedFile: selected,
    generationStatus: 'COMPLETED',
    builtSinceGeneration: false,
  }),
);
export const generationFailed = action('generationFailed', (_state: GenerationState, text: string): Change => ({
  generationError: text,
  generationStatus: 'ERROR',
}));
/** The workspace that started a run is gone and no newer run owns the status: it is not generating. */
export const generationAbandoned = action('generationAbandoned', (state: GenerationState): Change => ({
  ...(state.generationStatus === 'THINKING' ? { generationStatus: 'IDLE' as const } : {}),
  progressPercent: 0,
}));

/** The user's question joins the chat and the input empties while the answer comes. */
export const chatAsked = action('chatAsked', (state: GenerationState, question: ChatMessage) => ({
  chatMessages: [...state.chatMessages, question],
  chatInput: '',
  chatting: true,
}));
export const chatAnswered = action('chatAnswered', (state: GenerationState, answer: ChatMessage) => ({
  chatMessages: [...state.chatMessages, answer],
}));
export const chatSettled = action('chatSettled', (): Change => ({ chatting: false }));
/** The chat session the current mod records into (a local id until the offline queue sends it). */
export const adoptChatSession = action('adoptChatSession', (_state: GenerationState, id: string | null) => ({
  chatSessionId: id,
}));
/** The generation error becomes a question in the chat's input. */
export const askAboutError = action('askAboutError', (state: GenerationState) => ({
  chatInput: `Estou recebendo o seguinte erro: "${state.generationError ?? ''}". Poderia me ajudar a resolver?`,
  generationError: null,
}));

/**
 * An earlier mod comes back in place of the current one, which joins the list (see mod/actions); the list closes
 * and no feedback is asked of it.
 */
export const versionRestored = action('versionRestored', (state: GenerationState, mod: PageMod, at: number) => ({
  ...restoreMod.perform(state, mod, at),
  showHistory: false,
  feedbackGiven: true,
}));

/** A fresh workspace: no mod, an empty form, chat and session knowledge. */
export const workspaceReset = action('workspaceReset', (state: GenerationState, details: ModDetails): Change => ({
  ...clearMod.perform(state),
  prompt: '',
  chatMessages: [],
  generationError: null,
  customKnowledge: '',
  learnedLessons: '',
  details,
  generationStatus: 'IDLE',
  chatSessionId: null,
}));

export const setLoadingSessions = action('setLoadingSessions', (_state: GenerationState, loading: boolean) => ({
  loadingSessions: loading,
}));
/** A saved session becomes the chat, with its game version and loader. */
export const chatSessionLoaded = action(
  'chatSessionLoaded',
  (state: GenerationState, session: ChatSessionRecord, messages: ChatMessage[]): Change => ({
    chatMessages: messages,
    chatSessionId: session.id,
    gameVersion: session.mod_version || state.gameVersion,
    loader: session.mod_loader || state.loader,
  }),
);
/**
 * The user's cloud lists: the saved chat sessions and the cloud projects. The cloud projects are every mod the
 * account recorded, of any project: the home offers them to clone, and the open project's history never
 * holds them.
 */
export const cloudListsLoaded = action(
  'cloudListsLoaded',
  (_state: GenerationState, sessions: ChatSessionRecord[], projects: CloudProject[]): Change => ({
    chatSessions: sessions,
    cloudProjects: projects,
  }),
);
/** Feedback on the current mod, once; a comment (stamped `at`) is kept as a lesson for the next generations. */
export const feedbackSubmitted = action(
  'feedbackSubmitted',
  (state: GenerationState, comment: string, at: string): Change => ({
    feedbackGiven: true,
    learnedLessons: comment
      ? `${state.learnedLessons}${state.learnedLessons ? '\n' : ''}- [${at}] FEEDBACK: ${comment}`
      : state.learnedLessons,
  }),
);
