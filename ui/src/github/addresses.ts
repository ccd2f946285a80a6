// GitHub's addresses: the REST API the export and the import talk to, and the site whose repository addresses
// the import reads. The desktop program hands both over in its runtime configuration; elsewhere the public ones.
import { desktopBridge } from '../bridge/bridge';
import { isDesktopRuntime } from '../bridge/detection';

export const DEFAULT_GITHUB_API_BASE = 'https://api.github.com';
export const DEFAULT_GITHUB_WEB_BASE = 'https://github.com';

export interface GithubAddresses {
  apiBase: string;
  webBase: string;
}

function trimBase(text: unknown, fallback: string): string {
  const base = typeof text === 'string' ? text.trim().replace(/\/+$/, '') : '';
  return base || fallback;
}

let load: Promise<GithubAddresses> | null = null;

/** The addresses, read once in the page's life (a failed read keeps the public ones). */
export function githubAddresses(): Promise<GithubAddresses> {
  if (!load) load = readAddresses();
  return load;
}

async function readAddresses(): Promise<GithubAddresses> {
  const fallback = { apiBase: DEFAULT_GITHUB_API_BASE, webBase: DEFAULT_GITHUB_WEB_BASE };
  const bridge = isDesktopRuntime() ? desktopBridge() : undefined;
  if (typeof bridge?.getRuntimeConfig !== 'function') return fallback;
  try {
    const config = await bridge.getRuntimeConfig();
    return {
      apiBase: trimBase(config?.githubApiBaseUrl, DEFAULT_GITHUB_API_BASE),
      webBase: trimBase(config?.githubWebBaseUrl, DEFAULT_GITHUB_WEB_BASE),
    };
  } catch {
    return fallback;
  }
}
