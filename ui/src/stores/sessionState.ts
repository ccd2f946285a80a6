// Saving the session between runs: the desktop program's autosave into the current local project,
// the web variant's autosave into browser storage, its restore at start and the share link's content.
//
// The shell owns the state; these functions take what they read and the actions they call, so the
// save and restore rules live in one place whatever the shell looks like.
import type { Reporter } from '../lib/reporting';
import type {
  DesktopLocalProjectManifest,
  DesktopProjectSnapshotSummary,
  DesktopProjectNameMode,
  DesktopProjectSavePayload,
  GeneratedModPayload,
} from '../bridge/records';
import { readBrowserStorage, removeBrowserStorage, writeBrowserStorage } from '../lib/browserStorage';
import { errorText } from '../lib/errors';
import { decodeSharedSession, encodeSharedSession } from '../lib/sharedSession';
import { projectSavePayload } from './projectSave';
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

export interface CurrentLocalProject {
  path: string;
  name: string;
  projectNameMode?: DesktopProjectNameMode | null;
  remoteProjectId?: string | null;
}

export interface AutosaveInput {
  desktop: boolean;
  project: CurrentLocalProject | null;
  mod: GeneratedModPayload | null;
  version: string;
  loader: string;
  prompt: string;
  /** The web variant's saved state. */
  shared: SharedSessionState;
}

export interface AutosaveActions {
  saveLocalProject(payload: DesktopProjectSavePayload): Promise<DesktopLocalProjectManifest>;
  listLocalSnapshots(path: string): Promise<DesktopProjectSnapshotSummary[]>;
  /** The path of the project current now (read again after every wait). */
  currentProjectPath(): string | null;
  adoptProject(manifest: DesktopLocalProjectManifest): void;
  persistProjectUiState(path: string): void;
  setSnapshots(snapshots: DesktopProjectSnapshotSummary[]): void;
  appendActivity(line: string): void;
  /** The shell's counter of autosave requests (its ref); without it, one counter for the page. */
  counter?: { autosaveCounter: number };
}

const pageCounter = { autosaveCounter: 0 };

/** One autosave (the shell runs it 1,500 ms after its state last changed); the latest one wins. */
export async function autosaveSession(input: AutosaveInput, actions: AutosaveActions): Promise<void> {
  if (!input.desktop) {
    try {
      if (!writeBrowserStorage(AUTOSAVE_BROWSER_KEY, encodeSharedSession(toSharedSessionState(input.shared)))) {
        throw new Error('armazenamento do navegador indisponível');
      }
    } catch (error) {
      console.error('Falha ao salvar estado:', error);
    }
    return;
  }
  const project = input.project;
  if (!project || !input.mod) return;
  const counter = actions.counter ?? pageCounter;
  counter.autosaveCounter += 1;
  const mine = counter.autosaveCounter;
  const path = project.path;
  const stillCurrent = () => counter.autosaveCounter === mine && actions.currentProjectPath() === path;
  const payload = projectSavePayload(project, {
    version: input.version,
    loader: input.loader,
    prompt: input.prompt,
    mod: input.mod,
  });
  try {
    const manifest = await actions.saveLocalProject(payload);
    if (!stillCurrent()) return;
    actions.adoptProject(manifest);
    actions.persistProjectUiState(path);
    const snapshots = await actions.listLocalSnapshots(path);
    if (stillCurrent()) actions.setSnapshots(snapshots);
  } catch (error) {
    if (actions.currentProjectPath() === path) {
      actions.appendActivity(`⚠️ Falha ao salvar projeto local automaticamente: ${errorText(error)}`);
    }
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
