// The three calls that turn prompts into results: a new mod, an edited mod, a chat answer.
import { errorMessage } from '../lib/errors';
import { callGenerateContent, sendChatPrompt } from './gateway';
import { validateGeneratedMod } from './extract';
import { buildChatPrompt, buildEditPrompt, buildGenerationPrompt } from './prompts';
import { modResponseSchemaText } from './schema';
import type { PromptDetails } from './prompts';
import type { ChatMessage, PageMod, ModFile } from './types';

const failureMessage = (error: unknown) => errorMessage(error, 'Unknown');

function requireFields(answer: string, message: string): PageMod {
  const mod = validateGeneratedMod(answer);
  if (!mod.name || !mod.modid || !Array.isArray(mod.files)) throw new Error(message);
  mod.timestamp = Date.now();
  return mod;
}

export async function generateModFiles(
  request: string,
  version: string,
  loader: string,
  details: PromptDetails,
  referenceCode: string,
  learnedLessons: string,
): Promise<PageMod> {
  const prompt = buildGenerationPrompt(request, version, loader, details, referenceCode, learnedLessons);
  // Gateway failures pass up as they are; only an unusable answer is reworded.
  const answer = await callGenerateContent(prompt, modResponseSchemaText, version, loader);
  try {
    return requireFields(answer, 'JSON gerado não contém campos obrigatórios (name, modid, files)');
  } catch (error) {
    throw new Error(
      `A IA gerou um código mal formatado. Erro: ${failureMessage(error)}. Tente simplificar seu pedido.`,
      { cause: error },
    );
  }
}

export async function editModFiles(
  mod: PageMod,
  request: string,
  version: string,
  loader: string,
  referenceCode: string,
  learnedLessons: string,
): Promise<PageMod> {
  const prompt = buildEditPrompt(mod, request, version, loader, referenceCode, learnedLessons);
  const answer = await callGenerateContent(prompt, modResponseSchemaText, version, loader);
  try {
    return requireFields(answer, 'JSON gerado não contém campos obrigatórios');
  } catch (error) {
    throw new Error(
      `A IA gerou um código mal formatado durante a edição. Erro: ${failureMessage(error)}. Tente ser mais específico.`,
      { cause: error },
    );
  }
}

export async function chatAboutMod(
  mod: PageMod | null,
  selectedFile: ModFile | null,
  history: readonly ChatMessage[],
  question: string,
  version: string,
  loader: string,
): Promise<string> {
  return sendChatPrompt(buildChatPrompt(mod, selectedFile, history, question, version, loader));
}
