// Records of the AI generation: the mod as the page carries it, the chat lines and the run status.
import type { GeneratedModPayload, ModFilePayload } from '../bridge/records';

/** The page's mod: the payload plus the time it was produced; keys the AI adds stay on the object. */
export type GeneratedMod = GeneratedModPayload & { timestamp?: number };

export type ModFile = ModFilePayload;

export type GenerationStatus = 'IDLE' | 'THINKING' | 'COMPLETED' | 'ERROR';

export type GatewayAction = 'generateContent' | 'enhancePrompt' | 'chat';

export interface ChatMessage {
  id: string;
  role: 'user' | 'model';
  text: string;
  timestamp: number;
}

/** The mod details (ProjectMetadata) as far as generation reads them. */
export interface ModDetails {
  name: string;
  author: string;
  website: string;
  license: string;
  description: string;
  dependencies?: string;
  mainClass?: string;
  entryPoint?: string;
  icon?: File | Blob | null;
  [extra: string]: unknown;
}

/** A visual builder's output waiting for the next AI generation to lay its assets over the result. */
export interface PendingVisualAssets {
  type: string;
  settings: unknown;
}

/** A random base-36 id for chat and log lines. */
export function randomId(): string {
  return Math.random().toString(36).slice(2, 11);
}
