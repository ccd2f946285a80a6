// Types of gateway.mjs for the page's TypeScript tests.
import type { IncomingMessage, ServerResponse } from 'node:http';

export type GatewayAction = 'generateContent' | 'enhancePrompt' | 'chat';

export interface CannedAnswer {
  status?: number;
  body?: unknown;
}

export interface GatewayRequestLogEntry {
  action: string;
  rawBody: string;
  contentType: string;
}

export interface RouteContext {
  body: string;
  json(status: number, value: unknown): void;
  log: unknown[];
}

export interface GatewayRoute {
  (req: IncomingMessage, res: ServerResponse, ctx: RouteContext): Promise<boolean>;
  enqueue(action: GatewayAction, ...answers: CannedAnswer[]): void;
  reset(): void;
  requests: GatewayRequestLogEntry[];
  pending(action: GatewayAction): number;
}

export const gatewayActions: GatewayAction[];

export const cannedAnswers: {
  fabricMod(name?: string): CannedAnswer;
  neoforgeMod(name?: string): CannedAnswer;
  proseWithFence(name?: string): CannedAnswer;
  malformed(): CannedAnswer;
  rateLimited(): CannedAnswer;
  serverError(): CannedAnswer;
  emptyText(): CannedAnswer;
  text(text: string): CannedAnswer;
};

export function createGatewayRoute(options?: { answers?: Partial<Record<GatewayAction, CannedAnswer[]>> }): GatewayRoute;
