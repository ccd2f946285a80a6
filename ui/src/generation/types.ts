// Records of the AI generation: the mod as the page carries it, the chat lines and the run status.

export type { ChatMessage, ModDetails, ModFile, PageMod } from '../mod/types';

export type GenerationStatus = 'IDLE' | 'THINKING' | 'COMPLETED' | 'ERROR';

export type GatewayAction = 'generateContent' | 'enhancePrompt' | 'chat';

/** A visual builder's output waiting for the next AI generation to lay its assets over the result. */
export interface PendingVisualAssets {
  type: string;
  settings: unknown;
}
