// What the generation area needs of the application shell, which app/ implements: the shell's state in the
// names the flows use, the reporting operations, the few layout and dialog changes the flows ask for, the
// cloud records and the person's answers. The area's flows take it as it is.
import type { Reporter } from '../lib/reporting';
import type { StateAccess } from '../lib/store';
import type { GenerationState } from './state';
import type { ChatMessage, ModDetails, PageMod } from './types';

/** The dialogs this area opens and closes. */
export type GenerationDialog = 'referenceCode' | 'compileGuide' | 'feedback' | 'generationError';

/** The offline-aware cloud recording of the local stores; each call may be queued while offline. */
export interface CloudRecorder {
  saveChatSession(modName: string, version: string, loader: string): Promise<string>;
  saveChatMessage(sessionId: string, role: ChatMessage['role'], text: string, timestamp: number): Promise<unknown>;
  saveModHistory(mod: PageMod, version: string, loader: string, prompt: string): Promise<unknown>;
}

export interface GenerationPort extends Reporter {
  /** The shell's state as this area reads it, and the actions (the area's and the mod's) it may run on it. */
  state: StateAccess<GenerationState>;
  /** Changes whenever another project becomes current or the workspace is reset. */
  scope(): unknown;
  /** A line of the console log. */
  appendActivity(message: string): void;
  clearActivity(): void;
  isNarrowLayout(): boolean;
  setActiveTab(tab: 'logs' | 'chat'): void;
  setView(view: 'files' | 'editor'): void;
  closeSidebar(): void;
  /** Returns the build, Java and dialog state to their initial values. */
  resetBuildAndDialogs(): void;
  initialDetails(): ModDetails;
  openDialog(id: GenerationDialog): void;
  closeDialog(id: GenerationDialog): void;
  /** Opens the chat drawer. */
  openChat(): void;
  /** Writes the current project (when there is one) after a flow changed its mod. */
  saveCurrentProject(): Promise<void>;
  /** The cloud history the flows record into (see `offlineAwareRecorder`). */
  cloud: CloudRecorder;
  writeClipboard(text: string): Promise<void>;
  /** The page's origin and path, the base of a share link. */
  pageAddress(): string;
  /** The person's yes/no answer to a question. */
  confirm(message: string): Promise<boolean>;
  /** Opens the migration assistant aimed at a version: it shows what moves and changes the version on apply. */
  openMigration(targetVersion: string): void;
}
