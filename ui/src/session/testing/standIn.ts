import { existsSync } from 'node:fs';
import path from 'node:path';

// Starts the loopback stand-in of the maker's service (tests/stand-ins/service) for a page test.
// The stand-in lives outside the page's sources, so it is loaded by address rather than imported.

export interface StandInRequest {
  method: string;
  path: string;
  query: string;
  headers: Record<string, string | string[] | undefined>;
  body: string;
  status: number;
}

export interface ServiceStandIn {
  url: string;
  port: number;
  log: StandInRequest[];
  switches: {
    confirmEmail: boolean;
    failNext(path: string, status: number, body?: unknown, times?: number): void;
    reset(): void;
  };
  addUser(email: string, password: string): { id: string; email: string };
  issueGoogleCode(email: string, state?: string): string;
  issueHandoff(email: string): string;
  expireAccessTokens(): void;
  requests(path: string, method?: string): StandInRequest[];
  listen(port?: number): Promise<number>;
  close(): Promise<void>;
}

// The tests run from ui/ (npm test) or the checkout's root; the stand-in sits in the checkout's tests/.
function serverAddress(): string {
  let dir = process.cwd();
  for (let i = 0; i < 4; i += 1) {
    const candidate = path.join(dir, 'tests', 'stand-ins', 'service', 'server.mjs');
    if (existsSync(candidate)) return `/@fs${candidate}`;
    dir = path.dirname(dir);
  }
  throw new Error(`tests/stand-ins/service/server.mjs not found above ${process.cwd()}`);
}

/** The address of a module beside the stand-in's server, for other stand-in routes. */
export function standInModuleAddress(name: string): string {
  return serverAddress().replace(/server\.mjs$/, name);
}

export async function startServiceStandIn(options: { routes?: unknown[] } = {}): Promise<ServiceStandIn> {
  const module = (await import(/* @vite-ignore */ serverAddress())) as {
    createServiceStandIn(options?: { routes?: unknown[] }): ServiceStandIn;
  };
  const service = module.createServiceStandIn(options);
  await service.listen();
  return service;
}
