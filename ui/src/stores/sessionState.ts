// Saving the session between runs: the web variant's autosave into browser storage, its restore at start and
// the share link's content. (The desktop program saves into its project through the shell's one save road.)
//
// The shell owns the state; these functions take what they read and the actions they call, so the
// save and restore rules live in one place whatever the shell looks like.
import type { Reporter } from '../lib/reporting';
import type { GeneratedModPayload } from '../bridge/records';
import { readBrowserStorage, removeBrowserStorage, writeBrowserStorage } from '../lib/browserStorage';
import { decodeSharedSession, encodeSharedSession } from '../lib/sharedSession';
import { isRecord } from '../lib/json';

export const AUTOSAVE_BROWSER_KEY = 'velkor_autosave';
export const AUTOSAVE_DELAY_MS = 1_500;

export interface ModMetadata {
  name: string;
  author: string;
  website: string;
  license: string;
  description?: string;
  dependencies?: string;
  icon?: unknown;
  [field: string]: unknown;
}

export interface SharedSessionState {
  prompt: string;
  version: string;
  loader: string;
  /** The mod details without their icon. */
  metadata: Omit<ModMetadata, 'icon'>;
  generatedMod: GeneratedModPayload | null;
  modHistory: unknown[];
  chatMessages: unknown[];
  customKnowledge: string;
  learnedLessons: string;
}

/** The shared state of the session: the icon stays out (it is a file, and links must stay short). */
export function toSharedSessionState(state: SharedSessionState): SharedSessionState {
  const { icon: _icon, ...metadata } = state.metadata as ModMetadata;
  return { ...state, metadata };
}

/** The page's state as the shared session reads it, in the shell's names. */
export interface SharedSessionSource {
  prompt: string;
  gameVersion: string;
  loader: string;
  details: Pick<ModMetadata, 'name' | 'author' | 'website' | 'license' | 'icon'>;
  mod: GeneratedModPayload | null;
  modHistory: unknown[];
  chatMessages: unknown[];
  customKnowledge: string;
  learnedLessons: string;
}

/** The shared session of the page's state (the share link's content), the icon left out. */
export function sharedSessionOf(state: SharedSessionSource): SharedSessionState {
  return toSharedSessionState({
    prompt: state.prompt,
    version: state.gameVersion,
    loader: state.loader,
    metadata: state.details as ModMetadata,
    generatedMod: state.mod,
    modHistory: state.modHistory,
    chatMessages: state.chatMessages,
    customKnowledge: state.customKnowledge,
    learnedLessons: state.learnedLessons,
  });
}

/** The web variant's autosave: the session written to browser storage (the desktop program saves its project). */
export function saveWebSession(shared: SharedSessionState): void {
  try {
    if (!writeBrowserStorage(AUTOSAVE_BROWSER_KEY, encodeSharedSession(toSharedSessionState(shared)))) {
      throw new Error('armazenamento do navegador indisponível');
    }
  } catch (error) {
    console.error('Falha ao salvar estado:', error);
  }
}

export interface RestoredSession {
  prompt: string;
  version: string;
  loader: string;
  metadata: ModMetadata;
  generatedMod: GeneratedModPayload | null;
  modHistory: unknown[];
  chatMessages: unknown[];
  customKnowledge: string;
  learnedLessons: string;
}

export interface RestoreActions extends Reporter {
  /** The URL fragment without "#". */
  readFragment(): string;
  clearFragment(): void;
  appendActivity(line: string): void;
}

const str = (value: unknown, fallback: string) => (typeof value === 'string' ? value : fallback);
const arr = (value: unknown) => (Array.isArray(value) ? value : []);

function restoredFrom(value: unknown): RestoredSession {
  const saved = isRecord(value) ? value : {};
  const metadata: ModMetadata = isRecord(saved.metadata)
    ? { ...(saved.metadata as ModMetadata), icon: null }
    : { name: '', author: '', website: '', license: 'MIT', icon: null };
  const mod = isRecord(saved.generatedMod) ? (saved.generatedMod as unknown as GeneratedModPayload) : null;
  return {
    prompt: str(saved.prompt, ''),
    version: str(saved.version, '1.21.11'),
    loader: str(saved.loader, 'Fabric'),
    metadata,
    generatedMod: mod,
    modHistory: arr(saved.modHistory),
    chatMessages: arr(saved.chatMessages),
    customKnowledge: str(saved.customKnowledge, ''),
    learnedLessons: str(saved.learnedLessons, ''),
  };
}

/**
 * The web variant's restore at start: the URL fragment, else the autosave. Answers the restored
 * session (the shell adopts it and selects the mod's first file) or null.
 */
export function restoreLastSession(actions: RestoreActions): RestoredSession | null {
  const fragment = actions.readFragment().replace(/^#/, '');
  const source = fragment || readBrowserStorage(AUTOSAVE_BROWSER_KEY) || '';
  try {
    if (!source) return null;
    const restored = restoredFrom(decodeSharedSession(source));
    if (restored.generatedMod) {
      actions.appendActivity('↺ Projeto restaurado.');
      actions.pushToast('Projeto restaurado com sucesso!', 'success');
    }
    return restored;
  } catch (error) {
    console.error('Falha ao restaurar estado:', error);
    removeBrowserStorage(AUTOSAVE_BROWSER_KEY);
    actions.appendActivity('⚠️ Erro ao restaurar sessão anterior.');
    actions.pushToast('Não foi possível restaurar a sessão.', 'error');
    return null;
  } finally {
    actions.clearFragment();
  }
}
