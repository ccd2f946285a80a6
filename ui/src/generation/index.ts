// The page's AI generation: gateway client, prompts, extraction and the shell's flows.
export { buildEnhancePrompt, callGenerateContent, enhanceModIdea, gatewayBody, gatewayPath } from './gateway';
export { modResponseSchema, modResponseSchemaText } from './schema';
export { extractModJson, validateGeneratedMod } from './extract';
export { checkModPath } from './paths';
export {
  buildChatPrompt,
  buildEditPrompt,
  buildGenerationPrompt,
  buildScratchPrompt,
  buildTemplatePrompt,
  chatTextToString,
  fileListing,
  finalOutputRules,
  lessonsText,
} from './prompts';
export { chatAboutMod, editModFiles, generateModFiles } from './producers';
export * from './state';
export * from './flows';
export type * from './types';
