// The page's one road to the AI: POST /api/gemini with one of three actions. No time limit, no retry, no
// Authorization header (the service reads its own cookie); every request goes through apiFetch.
import { readJson } from '../lib/json';
import { apiFetch } from '../service/api';
import type { GatewayAction } from './types';

export const gatewayPath = '/api/gemini';

interface GenerateExtras {
  schema: string;
  version: string;
  loader: string;
}

/** The body text with its keys in the fixed order: action, prompt, then schema, version, loader. */
export function gatewayBody(action: GatewayAction, prompt: string, extras?: GenerateExtras): string {
  const body: Record<string, string> = { action, prompt };
  if (extras) {
    body.schema = extras.schema;
    body.version = extras.version;
    body.loader = extras.loader;
  }
  return JSON.stringify(body);
}

function postGateway(body: string): Promise<Response> {
  return apiFetch(gatewayPath, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body });
}

function textField(value: unknown): string | undefined {
  if (value && typeof value === 'object' && typeof (value as { text?: unknown }).text === 'string') {
    return (value as { text: string }).text;
  }
  return undefined;
}

function errorField(value: unknown): string | undefined {
  if (value && typeof value === 'object') {
    const error = (value as { error?: unknown }).error;
    if (typeof error === 'string' && error !== '') return error;
  }
  return undefined;
}

export async function callGenerateContent(
  prompt: string,
  schemaText: string,
  version: string,
  loader: string,
): Promise<string> {
  const response = await postGateway(gatewayBody('generateContent', prompt, { schema: schemaText, version, loader }));
  if (!response.ok) {
    const body = await readJson(response);
    throw new Error(errorField(body) ?? `API falhou com status ${response.status}`);
  }
  const text = textField(await readJson(response));
  if (!text) throw new Error('Resposta vazia da API');
  return text;
}

/** The rewritten idea, or the idea unchanged when the service refused or answered nothing. */
export async function enhanceModIdea(idea: string): Promise<string> {
  const response = await postGateway(gatewayBody('enhancePrompt', buildEnhancePrompt(idea)));
  if (!response.ok) return idea;
  const text = textField(await response.json());
  return text ? text : idea;
}

export function buildEnhancePrompt(idea: string): string {
  return [
    'Rewrite the following Minecraft mod idea to be more technical, detailed, and clear for a developer.',
    'Keep it concise but describe the mechanics, items, or blocks involved.',
    `User Idea: "${idea}"`,
    'Output only the rewritten description.',
  ].join('\n');
}

/** Sends a chat prompt that is already assembled; the answer is Markdown. */
export async function sendChatPrompt(prompt: string): Promise<string> {
  const response = await postGateway(gatewayBody('chat', prompt));
  if (!response.ok) {
    // An answer body that is not JSON throws the parser's own error here.
    const body: unknown = await response.json();
    throw new Error(errorField(body) ?? `API falhou com status ${response.status}`);
  }
  const text = textField(await response.json());
  return text ? text : 'Não foi possível gerar uma resposta.';
}
