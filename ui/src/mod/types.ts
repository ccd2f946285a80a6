// The mod as the page carries it, its files, the generation form's mod details and the chat about it: one type
// each, shared by every area that generates, shows, builds or saves the mod. The JSON forms that cross the
// bridge or are stored stay those of bridge/records; these are the page's names for them.
import type { GeneratedModPayload, ModFilePayload } from '../bridge/records';

/**
 * The page's mod: the native record plus the time of its last change (ms) and, for a mod the AI made, what the
 * user asked for it (the "Histórico" list shows it); keys the AI adds stay on it. The native side reads neither.
 */
export type PageMod = GeneratedModPayload & { timestamp?: number; request?: string };
/** A mod as a record of it keeps it: with the game version and loader it was made for, when known. */
export type RecordedMod = PageMod & { version?: string; loader?: string };

export type ModFile = ModFilePayload;

/** The mod details of the generation form. */
export interface ModDetails {
  name: string;
  author: string;
  website: string;
  license: string;
  description: string;
  dependencies: string;
  mainClass: string;
  entryPoint: string;
  icon: File | null;
}

export function freshModDetails(overrides: Partial<ModDetails> = {}): ModDetails {
  return {
    name: '',
    author: '',
    website: '',
    license: 'MIT',
    description: '',
    dependencies: '',
    mainClass: '',
    entryPoint: '',
    icon: null,
    ...overrides,
  };
}

/** A message of the chat with the AI, as the cloud history keeps it. */
export interface ChatMessage {
  id: string;
  role: 'user' | 'model';
  text: string;
  timestamp: number;
}

/**
 * The mod being worked on, as the shell keeps it: the generation form, the mod and its files, the history and
 * the chat. The areas that read or change it (generation, projects, the autosave) use these names.
 */
/** A file's context menu: the point it opens at and the file it acts on. */
export interface FileMenuPlace {
  x: number;
  y: number;
  file: ModFile;
}

export interface ModWorkState {
  prompt: string;
  gameVersion: string;
  loader: string;
  details: ModDetails;
  mod: PageMod | null;
  previousMod: PageMod | null;
  selectedFile: ModFile | null;
  modHistory: PageMod[];
  showHistory: boolean;
  generationError: string | null;
  feedbackGiven: boolean;
  customKnowledge: string;
  learnedLessons: string;
  chatMessages: ChatMessage[];
  chatInput: string;
  chatSessionId: string | null;
}
