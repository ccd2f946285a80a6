// The service stand-in with the AI gateway's route, for the page's tests. Both live outside the page's
// sources, so they are loaded by address.
import { afterAll, beforeAll, beforeEach } from 'vitest';
import { setApiBaseOverride } from '../../service/api';
import { standInModuleAddress, type ServiceStandIn } from '../../session/testing/standIn';

export type GatewayAction = 'generateContent' | 'enhancePrompt' | 'chat';

export interface CannedAnswer {
  status?: number;
  body?: unknown;
}

export interface GatewayRoute {
  enqueue(action: GatewayAction, ...answers: CannedAnswer[]): void;
  reset(): void;
  requests: Array<{ action: string; rawBody: string; contentType: string }>;
}

export interface CannedAnswers {
  fabricMod(name?: string): CannedAnswer;
  neoforgeMod(name?: string): CannedAnswer;
  proseWithFence(name?: string): CannedAnswer;
  malformed(): CannedAnswer;
  rateLimited(): CannedAnswer;
  serverError(): CannedAnswer;
  emptyText(): CannedAnswer;
  text(text: string): CannedAnswer;
}

export interface GatewayStandIn {
  service: ServiceStandIn;
  gateway: GatewayRoute;
  answers: CannedAnswers;
}

/** Starts the stand-in with a fresh gateway route and points the page's service address at it. */
export async function startGatewayStandIn(): Promise<GatewayStandIn> {
  const [server, gatewayModule] = await Promise.all([
    import(/* @vite-ignore */ standInModuleAddress('server.mjs')) as Promise<{
      startServiceWithGateway(): Promise<{ service: ServiceStandIn; gateway: GatewayRoute }>;
    }>,
    import(/* @vite-ignore */ standInModuleAddress('gateway.mjs')) as Promise<{ cannedAnswers: CannedAnswers }>,
  ]);
  const { service, gateway } = await server.startServiceWithGateway();
  setApiBaseOverride(service.url);
  return { service, gateway, answers: gatewayModule.cannedAnswers };
}

/**
 * The stand-in for the test file that calls this: started before its tests, closed after them, and its
 * gateway's queues and request log cleared before each test. Its fields can be read once the tests run.
 */
export function startGatewayStandInForFile(): GatewayStandIn {
  let started: GatewayStandIn | null = null;
  const current = (): GatewayStandIn => {
    if (!started) throw new Error('the gateway stand-in is read before its beforeAll has run');
    return started;
  };
  beforeAll(async () => {
    started = await startGatewayStandIn();
  });
  afterAll(() => started?.service.close());
  beforeEach(() => current().gateway.reset());
  return {
    get service() {
      return current().service;
    },
    get gateway() {
      return current().gateway;
    },
    get answers() {
      return current().answers;
    },
  };
}
