import { existsSync } from 'node:fs';
import path from 'node:path';

// Starts the loopback stand-in of GitHub's REST API (tests/stand-ins/github) for a page test. It lives outside
// the page's sources, so it is loaded by address rather than imported.

export interface GithubRequest {
  method: string;
  path: string;
  headers: Record<string, string | string[] | undefined>;
  body: string;
  receivedAt: number;
  answeredAt: number | null;
}

export interface GithubStandIn {
  url: string;
  port: number;
  log: GithubRequest[];
  switches: {
    fail(method: string, path: string | RegExp, status: number, options?: { times?: number; message?: string }): void;
    drop(method: string, path: string | RegExp, options?: { times?: number }): void;
    redirect(method: string, path: string | RegExp, location: string, options?: { times?: number }): void;
    slow(method: string, path: string | RegExp, ms: number, options?: { times?: number }): void;
    clear(): void;
  };
  addUser(token: string, login: string): void;
  addRepo(
    owner: string,
    name: string,
    files: Record<string, string | Uint8Array>,
    options?: {
      public?: boolean;
      truncated?: boolean;
      description?: string | null;
      treeSizes?: Record<string, number>;
    },
  ): unknown;
  files(owner: string, name: string, branch?: string): { path: string; mode: string; content: Buffer }[] | null;
  head(owner: string, name: string, branch?: string): { message: string; parents: string[] } | null;
  reset(): void;
  listen(port?: number): Promise<number>;
  close(): Promise<void>;
}

function serverAddress(): string {
  let dir = process.cwd();
  for (let i = 0; i < 4; i += 1) {
    const candidate = path.join(dir, 'tests', 'stand-ins', 'github', 'server.mjs');
    if (existsSync(candidate)) return `/@fs${candidate}`;
    dir = path.dirname(dir);
  }
  throw new Error(`tests/stand-ins/github/server.mjs not found above ${process.cwd()}`);
}

export async function startGithubStandIn(): Promise<GithubStandIn> {
  const module = (await import(/* @vite-ignore */ serverAddress())) as { createGithubStandIn(): GithubStandIn };
  const github = module.createGithubStandIn();
  await github.listen();
  return github;
}
