// The generation area's state, in the shell's own names, and its value at start. The area's actions change it
// and its flows read it; both take it from here.
import type { ModDetails, ModWorkState } from '../mod/types';
import type { ChatSessionRecord, CloudProject } from '../session/cloudHistory';
import type { GenerationStatus, PendingVisualAssets } from './types';

/** The shell's state as the generation, edit and chat flows read and change it, in the shell's own names. */
export interface GenerationState extends ModWorkState {
  generationStatus: GenerationStatus;
  progressPercent: number;
  improvingPrompt: boolean;
  chatting: boolean;
  /** A visual builder's output for the next generation; not shown, and not saved. */
  pendingVisualAssets: PendingVisualAssets | null;
  /** The user's saved chat sessions, and whether a list or a session is loading. */
  chatSessions: ChatSessionRecord[];
  loadingSessions: boolean;
  /** The user's mods as the cloud records them, which the projects home offers to clone; no project's history. */
  cloudProjects: CloudProject[];
  /** Whether a .jar of the mod was built since the last generation or builder output. */
  builtSinceGeneration: boolean;
}

/** The generation state at start: an empty prompt, Fabric 1.21.11, nothing generated, an empty chat. */
export function initialGenerationState(details: ModDetails): GenerationState {
  return {
    prompt: '',
    gameVersion: '1.21.11',
    loader: 'Fabric',
    details,
    generationStatus: 'IDLE',
    progressPercent: 0,
    improvingPrompt: false,
    mod: null,
    previousMod: null,
    modHistory: [],
    selectedFile: null,
    showHistory: false,
    generationError: null,
    feedbackGiven: false,
    customKnowledge: '',
    learnedLessons: '',
    chatMessages: [],
    chatInput: '',
    chatting: false,
    chatSessionId: null,
    pendingVisualAssets: null,
    chatSessions: [],
    loadingSessions: false,
    cloudProjects: [],
    builtSinceGeneration: false,
  };
}
