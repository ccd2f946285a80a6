// @vitest-environment node
// The gateway client against the loopback gateway stand-in over real HTTP: body keys in order, the schema
// as a string inside the body, the answers' status handling, and bodies of several megabytes.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import {
  startGatewayStandIn,
  type CannedAnswers,
  type GatewayRoute,
  type GatewayStandIn,
} from './testing/gatewayStandIn';
import { callGenerateContent, chatAboutMod, enhanceModIdea, gatewayBody } from './index';
import { modResponseSchema, modResponseSchemaText } from './schema';

let standIn: GatewayStandIn;
let gateway: GatewayRoute;
let cannedAnswers: CannedAnswers;

beforeAll(async () => {
  standIn = await startGatewayStandIn();
  ({ gateway, answers: cannedAnswers } = standIn);
});

afterAll(() => standIn.service.close());

beforeEach(() => gateway.reset());

function lastBody(): Record<string, unknown> {
  return JSON.parse(gateway.requests[gateway.requests.length - 1].rawBody);
}

describe('gateway request body', () => {
  it('keeps the keys in their order and carries the schema as compact JSON text', async () => {
    gateway.enqueue('generateContent', cannedAnswers.text('{"name":"x"}'));
    await callGenerateContent('do it', modResponseSchemaText, '1.21.11', 'Fabric');
    const [request] = gateway.requests;
    expect(request.contentType).toBe('application/json');
    expect(Object.keys(JSON.parse(request.rawBody))).toEqual(['action', 'prompt', 'schema', 'version', 'loader']);
    expect(
      request.rawBody.startsWith('{"action":"generateContent","prompt":"do it","schema":"{\\"type\\":\\"OBJECT\\"'),
    ).toBe(true);
    expect(JSON.parse(lastBody().schema as string)).toEqual(modResponseSchema);
    expect(modResponseSchemaText).not.toMatch(/\n|": |, "/);
    expect(gatewayBody('chat', 'oi')).toBe('{"action":"chat","prompt":"oi"}');
  });

  it('spells out the schema in the gateway dialect', () => {
    expect(modResponseSchema.required).toEqual(['name', 'modid', 'description', 'files']);
    expect(modResponseSchema.properties.modid).toEqual({
      type: 'STRING',
      description: 'The mod ID in snake_case lowercase.',
    });
    expect(modResponseSchema.properties.files.items.required).toEqual(['path', 'content']);
    expect(modResponseSchema.properties.files.items.properties.path.description).toBe('Relative file path.');
  });

  it('sends a body of several megabytes in one request', async () => {
    gateway.enqueue('generateContent', cannedAnswers.text('ok'));
    const prompt = 'x'.repeat(4 * 1024 * 1024);
    await expect(callGenerateContent(prompt, modResponseSchemaText, '1.21.1', 'NeoForge')).resolves.toBe('ok');
    expect(lastBody().prompt).toBe(prompt);
  });
});

describe('gateway answers', () => {
  it('turns failures of generateContent into their texts', async () => {
    const cases: Array<[ReturnType<typeof cannedAnswers.text>, string]> = [
      [cannedAnswers.rateLimited(), 'Limite de requisições excedido (429). Tente novamente em instantes.'],
      [cannedAnswers.serverError(), 'Erro interno do gateway (500).'],
      [{ status: 502, body: { message: 'no error key' } }, 'API falhou com status 502'],
      [cannedAnswers.emptyText(), 'Resposta vazia da API'],
      [{ status: 200, body: { other: 1 } }, 'Resposta vazia da API'],
    ];
    for (const [answer, message] of cases) {
      gateway.enqueue('generateContent', answer);
      await expect(callGenerateContent('p', '{}', '1.21.11', 'Fabric')).rejects.toThrow(message);
    }
  });

  it('returns the rewritten idea, or the idea unchanged when the service refuses or says nothing', async () => {
    gateway.enqueue(
      'enhancePrompt',
      cannedAnswers.text('Um mod técnico'),
      cannedAnswers.serverError(),
      cannedAnswers.emptyText(),
    );
    await expect(enhanceModIdea('um mod')).resolves.toBe('Um mod técnico');
    expect(lastBody()).toEqual({
      action: 'enhancePrompt',
      prompt:
        'Rewrite the following Minecraft mod idea to be more technical, detailed, and clear for a developer.\n' +
        'Keep it concise but describe the mechanics, items, or blocks involved.\n' +
        'User Idea: "um mod"\n' +
        'Output only the rewritten description.',
    });
    await expect(enhanceModIdea('um mod')).resolves.toBe('um mod');
    await expect(enhanceModIdea('um mod')).resolves.toBe('um mod');
  });

  it('answers the chat with the text, a fallback line, or the failure', async () => {
    gateway.enqueue('chat', cannedAnswers.text('**Olá**'), cannedAnswers.emptyText(), cannedAnswers.rateLimited(), {
      status: 503,
      body: {},
    });
    await expect(chatAboutMod(null, null, [], 'oi', '1.21.11', 'Fabric')).resolves.toBe('**Olá**');
    expect(Object.keys(lastBody())).toEqual(['action', 'prompt']);
    await expect(chatAboutMod(null, null, [], 'oi', '1.21.11', 'Fabric')).resolves.toBe(
      'Não foi possível gerar uma resposta.',
    );
    await expect(chatAboutMod(null, null, [], 'oi', '1.21.11', 'Fabric')).rejects.toThrow('(429)');
    await expect(chatAboutMod(null, null, [], 'oi', '1.21.11', 'Fabric')).rejects.toThrow('API falhou com status 503');
  });

  it('scripts the queue through its control path and refuses unknown actions', async () => {
    const base = standIn.service.url;
    const queued = await fetch(`${base}/__standin/gateway/answers`, {
      method: 'POST',
      body: JSON.stringify({ action: 'chat', answers: [cannedAnswers.text('roteirizado')] }),
    });
    expect(await queued.json()).toEqual({ queued: 1 });
    await expect(chatAboutMod(null, null, [], 'oi', '1.21.11', 'Fabric')).resolves.toBe('roteirizado');
    const unknown = await fetch(`${base}/api/gemini`, { method: 'POST', body: '{"action":"other"}' });
    expect(unknown.status).toBe(400);
    const log = await (await fetch(`${base}/__standin/gateway/requests`)).json();
    expect(log.map((entry: { action: string }) => entry.action)).toEqual(['chat', 'other']);
  });
});
