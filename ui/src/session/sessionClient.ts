// The page's session with the maker's service: sign-in, the protected copy in the native session
// store, token refresh and the authorised request every cloud call goes through.
//
// Tokens live in this module's memory and, in the desktop program, in the native protected store;
// never in browser storage, the state store, logs or the console. Session keys that earlier versions
// left in browser storage are moved once into the protected store and removed.
import { desktopBridge } from '../bridge/bridge';
import { isDesktopRuntime } from '../bridge/detection';
import { readBrowserStorage, removeBrowserStorage } from '../lib/browserStorage';
import { asRecord, readJson } from '../lib/json';
import { apiFetch, loadRuntimeApiBase } from '../service/api';
import { composeAuthError } from './authText';

/** The service's user; the page reads `id` and `email`. */
export interface ServiceUser {
  id?: string;
  email?: string;
  [field: string]: unknown;
}

/** A session as the service answers it. */
export interface ServiceSession {
  access_token?: string;
  refresh_token?: string;
}

interface ClientSession {
  accessToken: string;
  refreshToken: string;
  user: ServiceUser | null;
}

export const LEGACY_ACCESS_TOKEN_KEY = 'velkor_desktop_access_token';
export const LEGACY_REFRESH_TOKEN_KEY = 'velkor_desktop_refresh_token';
export const LEGACY_USER_KEY = 'velkor_desktop_user';

export const CONNECT_FAILED_TEXT = 'Não foi possível conectar ao servidor de autenticação.';
export const REGISTER_CONFIRM_TEXT = 'Conta criada. Confirme o email para concluir o login.';
export const REFRESH_MISSING_TEXT = 'Refresh token ausente.';
export const PROFILE_FAILED_TEXT = 'Falha ao obter perfil.';
const GOOGLE_START_FAILED_TEXT = 'Falha ao iniciar OAuth com Google.';
const GOOGLE_DESKTOP_START_FAILED_TEXT = 'Falha ao iniciar OAuth desktop.';

const EMPTY: ClientSession = { accessToken: '', refreshToken: '', user: null };

let session: ClientSession = EMPTY;
let sessionLoaded = false;
let pendingLoad: Promise<void> | null = null;
let pendingRefresh: Promise<void> | null = null;

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

function asUser(value: unknown): ServiceUser | null {
  return asRecord(value) as ServiceUser | null;
}

function parseUser(json: string | null | undefined): ServiceUser | null {
  if (!json) return null;
  try {
    return asUser(JSON.parse(json));
  } catch {
    return null;
  }
}

function removeLegacyKeys(): void {
  for (const key of [LEGACY_ACCESS_TOKEN_KEY, LEGACY_REFRESH_TOKEN_KEY, LEGACY_USER_KEY]) removeBrowserStorage(key);
}

async function loadSession(): Promise<void> {
  try {
    const auth = desktopBridge()?.auth;
    // Two local reads that do not depend on each other: the service base (for the requests that follow)
    // and the protected session, asked for together.
    const [, stored] = await Promise.all([loadRuntimeApiBase(), auth ? auth.secureGetSession() : null]);
    let loaded: ClientSession = {
      accessToken: text(stored?.accessToken),
      refreshToken: text(stored?.refreshToken),
      user: parseUser(stored?.userJson),
    };
    if (!loaded.accessToken || !loaded.refreshToken) {
      const accessToken = text(readBrowserStorage(LEGACY_ACCESS_TOKEN_KEY));
      const refreshToken = text(readBrowserStorage(LEGACY_REFRESH_TOKEN_KEY));
      if (accessToken && refreshToken && auth) {
        const user = parseUser(readBrowserStorage(LEGACY_USER_KEY));
        await auth.secureSetSession({ accessToken, refreshToken, userJson: user ? JSON.stringify(user) : null });
        loaded = { accessToken, refreshToken, user };
      }
    }
    session = loaded;
  } catch {
    // A protected store that cannot be read or written counts as no session.
    session = EMPTY;
  } finally {
    // Tokens never stay in browser storage, whether or not they could be moved.
    removeLegacyKeys();
    sessionLoaded = true;
  }
}

/** Loads the stored session once; concurrent callers share one load. Without the bridge there is none. */
export function ensureSessionLoaded(): Promise<void> {
  if (!isDesktopRuntime()) return Promise.resolve();
  if (sessionLoaded) return Promise.resolve();
  if (!pendingLoad) pendingLoad = loadSession();
  return pendingLoad;
}

/** Keeps a service session; one without both tokens is ignored. */
export async function storeSession(serviceSession: ServiceSession | null | undefined, user?: unknown): Promise<void> {
  const accessToken = text(serviceSession?.access_token);
  const refreshToken = text(serviceSession?.refresh_token);
  if (!accessToken || !refreshToken) return;
  const profile = asUser(user);
  const auth = desktopBridge()?.auth;
  if (auth) {
    await auth.secureSetSession({ accessToken, refreshToken, userJson: profile ? JSON.stringify(profile) : null });
  }
  session = { accessToken, refreshToken, user: profile };
  sessionLoaded = true;
}

/** Forgets the session, here and in the protected store. */
export async function clearSession(): Promise<void> {
  session = EMPTY;
  const auth = desktopBridge()?.auth;
  if (!auth) return;
  try {
    await auth.secureClearSession();
  } catch {
    // The in-memory session is gone either way; a stale protected copy is refused by the service.
  }
}

export function getAccessToken(): string {
  return session.accessToken;
}

export function getRefreshToken(): string {
  return session.refreshToken;
}

export function getCachedUser(): ServiceUser | null {
  return session.user;
}

function jsonRequest(body: unknown, headers: Record<string, string> = {}): RequestInit {
  return {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...headers },
    body: JSON.stringify(body),
  };
}

/** The failure's own text, for a request that could not be made. */
function requestFailureText(error: unknown): string {
  if (error instanceof Error) return error.message.trim();
  if (typeof error === 'string') return error.trim();
  if (error !== null && typeof error === 'object') {
    const fields = error as Record<string, unknown>;
    return text(fields.message) || text(fields.error) || text(fields.details) || text(fields.code);
  }
  return '';
}

function sessionOf(body: Record<string, unknown> | null): ServiceSession | null {
  const value = body?.session;
  return value !== null && typeof value === 'object' ? (value as ServiceSession) : null;
}

async function credentialsSignIn(path: string, email: string, password: string, register: boolean) {
  let response: Response;
  try {
    response = await apiFetch(path, jsonRequest({ email, password }));
  } catch (error) {
    throw new Error(requestFailureText(error) || CONNECT_FAILED_TEXT, { cause: error });
  }
  const body = asRecord(await readJson(response));
  const user = asUser(body?.user);
  const serviceSession = sessionOf(body);
  if (register && response.status === 202 && user && !serviceSession) {
    throw new Error(text(body?.message) || REGISTER_CONFIRM_TEXT);
  }
  if (!response.ok || !serviceSession || !user) {
    const fallback = register
      ? `Falha ao registrar conta (status ${response.status}).`
      : `Falha ao autenticar (status ${response.status}).`;
    throw new Error(composeAuthError(body, response.status, fallback));
  }
  await storeSession(serviceSession, user);
  return user;
}

export function loginWithPassword(email: string, password: string): Promise<ServiceUser> {
  return credentialsSignIn('/api/desktop/auth/login', email, password, false);
}

export function registerAccount(email: string, password: string): Promise<ServiceUser> {
  return credentialsSignIn('/api/desktop/auth/register', email, password, true);
}

/**
 * Only a web address may be handed to the system's opener: https, or http to this machine. Anything
 * else the service might answer (a file or another program's scheme) is refused.
 */
export function isOpenableSignInUrl(value: string): boolean {
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return false;
  }
  if (url.protocol === 'https:') return true;
  if (url.protocol !== 'http:') return false;
  const host = url.hostname.replace(/^\[|\]$/g, '');
  return host === 'localhost' || host === '::1' || /^127\.\d+\.\d+\.\d+$/.test(host);
}

async function googleStartTry(path: string, desktop: boolean): Promise<string> {
  let response: Response;
  try {
    response = await apiFetch(path, jsonRequest({ next: '/studio', desktop }));
  } catch (error) {
    throw new Error(requestFailureText(error) || GOOGLE_START_FAILED_TEXT, { cause: error });
  }
  const body = asRecord(await readJson(response));
  const url = text(body?.url);
  if (!response.ok || !url || !isOpenableSignInUrl(url)) {
    throw new Error(composeAuthError(body, response.status, GOOGLE_START_FAILED_TEXT));
  }
  return url;
}

/** The address of the Google sign-in page, asked of the service's two start endpoints in turn. */
export async function startGoogleSignIn(): Promise<string> {
  let first: string;
  try {
    return await googleStartTry('/api/auth/google/start', true);
  } catch (error) {
    first = requestFailureText(error);
  }
  try {
    return await googleStartTry('/api/desktop/auth/google/start', false);
  } catch (error) {
    const second = requestFailureText(error);
    throw new Error(`${first || GOOGLE_START_FAILED_TEXT} | fallback=${second || GOOGLE_DESKTOP_START_FAILED_TEXT}`, {
      cause: error,
    });
  }
}

async function exchange(path: string, body: unknown, fallback: string): Promise<ServiceUser> {
  const response = await apiFetch(path, jsonRequest(body));
  const answer = asRecord(await readJson(response));
  const user = asUser(answer?.user);
  const serviceSession = sessionOf(answer);
  if (!response.ok || !serviceSession || !user) {
    throw new Error(composeAuthError(answer, response.status, fallback));
  }
  await storeSession(serviceSession, user);
  return user;
}

export function exchangeGoogleCode(code: string, state: string): Promise<ServiceUser> {
  return exchange('/api/desktop/auth/google/exchange', { code, state }, 'Falha ao concluir OAuth com Google.');
}

export function exchangeWebHandoff(handoff: string): Promise<ServiceUser> {
  return exchange('/api/desktop/auth/handoff/exchange', { handoff }, 'Falha ao concluir login web no desktop.');
}

async function refreshOnce(): Promise<void> {
  await ensureSessionLoaded();
  const refreshToken = session.refreshToken;
  if (!refreshToken) throw new Error(REFRESH_MISSING_TEXT);
  const response = await apiFetch('/api/desktop/auth/refresh', jsonRequest({ refreshToken }));
  const body = asRecord(await readJson(response));
  const serviceSession = sessionOf(body);
  if (!response.ok || !serviceSession) {
    // Only a session the service refused is forgotten; a request that never arrived keeps it.
    if (session.refreshToken === refreshToken) await clearSession();
    throw new Error(composeAuthError(body, response.status, 'Falha ao renovar sessão.'));
  }
  await storeSession(serviceSession, body?.user);
}

/**
 * Renews the tokens. Refresh tokens rotate, so callers that meet a 401 at the same time share one
 * refresh: a second one would present the token the first has already used up, and lose the session.
 */
export function refreshSession(): Promise<void> {
  if (!pendingRefresh) {
    pendingRefresh = refreshOnce().finally(() => {
      pendingRefresh = null;
    });
  }
  return pendingRefresh;
}

function bearer(token: string): Record<string, string> {
  return token ? { Authorization: `Bearer ${token}` } : {};
}

/** Renews the session after a 401 of a request made with `usedToken`; true when a new token is there. */
async function renewAfter401(usedToken: string): Promise<boolean> {
  // Another request may have renewed it while this one was on its way.
  if (session.accessToken && session.accessToken !== usedToken) return true;
  if (!session.refreshToken) return false;
  await refreshSession();
  return !!session.accessToken;
}

export async function fetchCurrentUser(): Promise<ServiceUser | null> {
  await ensureSessionLoaded();
  let token = session.accessToken;
  if (!token) return null;
  const request = (accessToken: string) => apiFetch('/api/desktop/me', { method: 'GET', headers: bearer(accessToken) });
  let response = await request(token);
  if (response.status === 401 && session.refreshToken) {
    if (await renewAfter401(token)) {
      token = session.accessToken;
      response = await request(token);
    }
  }
  const body = asRecord(await readJson(response));
  if (!response.ok) {
    if (response.status === 401) await clearSession();
    throw new Error(text(body?.error) || PROFILE_FAILED_TEXT);
  }
  const user = asUser(body?.user);
  if (isDesktopRuntime()) session = { ...session, user };
  return user;
}

/** Request options whose body can be sent again when the request is repeated after a refresh. */
export type AuthorizedRequestInit = Omit<RequestInit, 'body'> & { body?: string };

/** A request to the service with the Bearer token; a 401 is answered by one refresh and one repeat. */
export async function authorizedFetch(path: string, options: AuthorizedRequestInit = {}): Promise<Response> {
  await ensureSessionLoaded();
  const send = (accessToken: string) => {
    const headers = new Headers(options.headers);
    if (accessToken) headers.set('Authorization', `Bearer ${accessToken}`);
    return apiFetch(path, { ...options, headers });
  };
  const token = session.accessToken;
  const response = await send(token);
  if (response.status !== 401 || !session.refreshToken) return response;
  try {
    if (!(await renewAfter401(token))) return response;
  } catch {
    return response;
  }
  return send(session.accessToken);
}

/** Signs out at the service and forgets the session in every case; a failed request is passed on. */
export async function logoutSession(): Promise<void> {
  await ensureSessionLoaded();
  const { accessToken, refreshToken } = session;
  try {
    if (accessToken || refreshToken) {
      await apiFetch(
        '/api/desktop/auth/logout',
        jsonRequest({ refreshToken: refreshToken || null }, bearer(accessToken)),
      );
    }
  } finally {
    await clearSession();
  }
}
