// What the builders' output needs of the application shell; app/ implements it (see app/BuilderHost.tsx).
import type { Reporter } from '../../lib/reporting';
import type { ModDetails, ModFile, PageMod } from '../../mod/types';

export type MappingProfileName = 'mojang' | 'yarn';

/** The workspace as the output reads it when it runs. */
export interface BuilderOutputState {
  details: ModDetails;
  gameVersion: string;
  loader: string;
  mod: PageMod | null;
}

/** A builder's record left for the next AI generation to lay its texture and model over the answer. */
export interface PendingBuilderAssets {
  type: 'item' | 'block' | 'tool' | 'armor';
  settings: unknown;
}

export interface BuilderOutputPort extends Reporter {
  get(): BuilderOutputState;
  closeChooser(): void;
  appendActivity(line: string): void;
  /** The Fabric mapping profile of a mod (the pre-validation's; "mojang" for other loaders). */
  mappingProfile(mod: PageMod, version: string, loader: string): MappingProfileName;
  /** Makes the result the current mod, selects the file and marks the generation completed. */
  showManualResult(mod: PageMod, selected: ModFile | null): void;
  setPrompt(prompt: string): void;
  /** Asks a yes/no question (the shell's native box); true for yes. */
  confirm(question: string): Promise<boolean>;
  setPendingAssets(pending: PendingBuilderAssets): void;
  /** Starts the AI generation over the current prompt (and the pending assets). */
  startGeneration(): void;
}
