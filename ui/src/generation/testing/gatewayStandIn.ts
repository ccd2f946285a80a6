// The service stand-in with the AI gateway's route, for the page's tests. Both live outside the page's
// sources, so they are loaded by address.
import { setApiBaseOverride } from '../../service/api';
import { startServiceStandIn, standInModuleAddress, type ServiceStandIn } from '../../session/testing/standIn';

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
  const module = (await import(/* @vite-ignore */ standInModuleAddress('gateway.mjs'))) as {
    createGatewayRoute(): GatewayRoute;
    cannedAnswers: CannedAnswers;
  };
  const gateway = module.createGatewayRoute();
  const service = await startServiceStandIn({ routes: [gateway] });
  setApiBaseOverride(service.url);
  return { service, gateway, answers: module.cannedAnswers };
}
