// Access to the maker's service: its base address and the one fetch every request goes through.
import { desktopBridge } from '../bridge/bridge';
import { isDesktopRuntime } from '../bridge/detection';
import { serviceBase } from './serviceAddress';

let apiBaseOverride = '';
// The one load of the runtime configuration, shared by every caller: a request made while it runs
// waits for it too, so no early request goes to the page's own origin.
let runtimeBaseLoad: Promise<void> | null = null;

/** Build-time service addresses; empty in the shipped page. Every address is read as the native side reads it. */
function buildTimeChannelBase(): string {
  const env = import.meta.env;
  const channel = (env.NEXT_PUBLIC_VELKOR_API_CHANNEL || 'stable').trim().toLowerCase();
  const stable = serviceBase(env.NEXT_PUBLIC_VELKOR_API_BASE_URL_STABLE);
  let chosen = '';
  if (channel === 'beta') chosen = serviceBase(env.NEXT_PUBLIC_VELKOR_API_BASE_URL_BETA);
  else if (channel === 'dev') chosen = serviceBase(env.NEXT_PUBLIC_VELKOR_API_BASE_URL_DEV);
  return chosen || stable;
}

export function normalizeApiPath(path: string): string {
  return path.startsWith('/') ? path : `/${path}`;
}

export function resolveApiBaseUrl(): string {
  return apiBaseOverride || buildTimeChannelBase() || '';
}

export function setApiBaseOverride(text: string): void {
  apiBaseOverride = serviceBase(text);
}

/** Reads the service base from the runtime configuration, once in the page's life. */
export function loadRuntimeApiBase(): Promise<void> {
  if (!runtimeBaseLoad) runtimeBaseLoad = readRuntimeApiBase();
  return runtimeBaseLoad;
}

async function readRuntimeApiBase(): Promise<void> {
  if (!isDesktopRuntime()) return;
  const bridge = desktopBridge();
  if (typeof bridge?.getRuntimeConfig !== 'function') return;
  try {
    const config = await bridge.getRuntimeConfig();
    const base = typeof config?.apiBaseUrl === 'string' ? serviceBase(config.apiBaseUrl) : '';
    if (base) apiBaseOverride = base;
  } catch {
    // Keep the base the page already had.
  }
}

export function apiUrl(path: string): string {
  return `${resolveApiBaseUrl()}${normalizeApiPath(path)}`;
}

export async function apiFetch(path: string, init?: RequestInit): Promise<Response> {
  if (isDesktopRuntime()) await loadRuntimeApiBase();
  const options: RequestInit = { ...(init ?? {}) };
  if (options.credentials === undefined) options.credentials = 'include';
  return fetch(apiUrl(path), options);
}
