// Chats, saved mods and their versions kept in the maker's service. Failures never reach the user:
// they are written to the console (the service's `error` or the status, never a token) and answered
// as null, false or an empty list; the offline queue keeps what could not be sent.
import { errorMessage } from '../lib/errors';
import type { GeneratedModPayload, ModFilePayload } from '../bridge/records';
import { isDesktopRuntime } from '../bridge/detection';
import { readBrowserStorage } from '../lib/browserStorage';
import { asRecord, readJson } from '../lib/json';
import type { ChatMessage } from '../mod/types';
import { authorizedFetch } from './sessionClient';

export const WEB_AUTH_MODE_KEY = 'velkor_web_auth_mode';

export interface ChatSessionRecord {
  id: string;
  mod_name?: string | null;
  mod_version?: string | null;
  mod_loader?: string | null;
  [field: string]: unknown;
}

export type { ChatMessage } from '../mod/types';

export interface CloudProject {
  name: string;
  modid: string;
  description: string;
  files: ModFilePayload[];
  timestamp: number;
  /** The game version and loader the mod was recorded with, when the record has them. */
  version?: string;
  loader?: string;
}

/** A version as the service answers it; the versions dialog reads these three. */
export interface CloudVersion {
  version_number?: string;
  created_at?: string;
  files?: ModFilePayload[];
  [field: string]: unknown;
}

export function cloudHistoryEnabled(): boolean {
  return isDesktopRuntime() || readBrowserStorage(WEB_AUTH_MODE_KEY) === 'site-google';
}

function json(method: 'POST' | 'GET', body?: unknown) {
  return body === undefined
    ? { method }
    : { method, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) };
}

async function failureDetail(response: Response): Promise<string> {
  const body = asRecord(await readJson(response));
  const error = typeof body?.error === 'string' ? body.error.trim() : '';
  return error || `${response.status} ${response.statusText}`.trim();
}

const requestDetail = (error: unknown) => errorMessage(error);

/** Runs one call; a failed request or an answer that is not OK gives the console line and `empty`. */
async function call<T>(
  consoleText: string,
  empty: T,
  request: () => Promise<Response>,
  read: (body: Record<string, unknown> | null) => T,
): Promise<T> {
  let response: Response;
  try {
    response = await request();
  } catch (error) {
    console.error(consoleText, requestDetail(error));
    return empty;
  }
  if (!response.ok) {
    console.error(consoleText, await failureDetail(response));
    return empty;
  }
  return read(asRecord(await readJson(response)));
}

const segment = (value: string) => encodeURIComponent(value);
const limitQuery = (limit: number) => `?limit=${encodeURIComponent(String(limit))}`;

function list(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

function nestedId(body: Record<string, unknown> | null, key: string): string | null {
  const inner = body?.[key];
  if (inner === null || typeof inner !== 'object') return null;
  const id = (inner as Record<string, unknown>).id;
  return typeof id === 'string' && id ? id : typeof id === 'number' ? String(id) : null;
}

export async function saveChatSession(modName: string, version: string, loader: string): Promise<string | null> {
  if (!cloudHistoryEnabled()) return null;
  return call(
    'Erro ao salvar sessão de chat (desktop API):',
    null,
    () =>
      authorizedFetch(
        '/api/desktop/chat/sessions',
        json('POST', { mod_name: modName, mod_version: version, mod_loader: loader }),
      ),
    (body) => nestedId(body, 'session'),
  );
}

export async function saveChatMessage(
  sessionId: string,
  role: string,
  content: string,
  timestamp: number,
): Promise<boolean> {
  if (!cloudHistoryEnabled()) return false;
  return call(
    'Erro ao salvar mensagem (desktop API):',
    false,
    () =>
      authorizedFetch(
        `/api/desktop/chat/sessions/${segment(sessionId)}/messages`,
        json('POST', { role, content, timestamp }),
      ),
    () => true,
  );
}

export async function listChatSessions(limit = 10): Promise<ChatSessionRecord[]> {
  if (!cloudHistoryEnabled()) {
    console.warn('Supabase não configurado. Histórico não disponível.');
    return [];
  }
  return call(
    'Erro ao buscar histórico de chats (desktop API):',
    [],
    () => authorizedFetch(`/api/desktop/chat/sessions${limitQuery(limit)}`, json('GET')),
    (body) => list(body?.sessions) as ChatSessionRecord[],
  );
}

export async function listChatMessages(sessionId: string): Promise<ChatMessage[]> {
  if (!cloudHistoryEnabled()) return [];
  return call(
    'Erro ao buscar mensagens (desktop API):',
    [],
    () => authorizedFetch(`/api/desktop/chat/sessions/${segment(sessionId)}/messages`, json('GET')),
    (body) =>
      list(body?.messages).map((raw) => {
        const message = (raw ?? {}) as Record<string, unknown>;
        return {
          id: message.id as string,
          role: message.role as ChatMessage['role'],
          text: message.content as string,
          timestamp: message.timestamp as number,
        };
      }),
  );
}

export async function saveModHistory(
  mod: GeneratedModPayload,
  version: string,
  loader: string,
  prompt: string,
): Promise<boolean> {
  if (!cloudHistoryEnabled()) return false;
  return call(
    'Erro ao salvar mod no histórico (desktop API):',
    false,
    () =>
      authorizedFetch(
        '/api/desktop/projects',
        json('POST', {
          mod_name: mod.name,
          modid: mod.modid,
          description: mod.description,
          version,
          loader,
          files: mod.files,
          prompt,
          timestamp: mod.timestamp ?? Date.now(),
        }),
      ),
    () => true,
  );
}

export async function listCloudProjects(limit = 20): Promise<CloudProject[]> {
  if (!cloudHistoryEnabled()) return [];
  return call(
    'Erro ao buscar histórico de mods (desktop API):',
    [],
    () => authorizedFetch(`/api/desktop/projects${limitQuery(limit)}`, json('GET')),
    (body) =>
      list(body?.projects).map((raw) => {
        const project = (raw ?? {}) as Record<string, unknown>;
        return {
          name: project.mod_name as string,
          modid: project.modid as string,
          description: project.description as string,
          files: list(project.files) as ModFilePayload[],
          timestamp: project.timestamp as number,
          ...(typeof project.version === 'string' && project.version ? { version: project.version } : {}),
          ...(typeof project.loader === 'string' && project.loader ? { loader: project.loader } : {}),
        };
      }),
  );
}

export async function createProjectVersion(
  modid: string,
  versionNumber: string,
  versionTag: string,
  changelog: string,
  files: ModFilePayload[],
): Promise<string | null> {
  if (!cloudHistoryEnabled()) {
    console.warn('Supabase não configurado. Não foi possível criar versão.');
    return null;
  }
  return call(
    'Erro ao criar versão (desktop API):',
    null,
    () =>
      authorizedFetch(
        `/api/desktop/projects/${segment(modid)}/versions`,
        json('POST', { version_number: versionNumber, version_tag: versionTag, changelog, files }),
      ),
    (body) => nestedId(body, 'version'),
  );
}

export async function listProjectVersions(modid: string): Promise<CloudVersion[]> {
  if (!cloudHistoryEnabled()) {
    console.warn('Supabase não configurado. Histórico de versões indisponível.');
    return [];
  }
  return call(
    'Erro ao buscar versões (desktop API):',
    [],
    () => authorizedFetch(`/api/desktop/projects/${segment(modid)}/versions`, json('GET')),
    (body) => list(body?.versions) as CloudVersion[],
  );
}

// The learned lessons and the version certification have no service behind them.

export async function readLearnedLessons(_modid?: string): Promise<string> {
  return '';
}

export async function saveLearnedLesson(_modid: string, _lesson: string): Promise<boolean> {
  return false;
}

export async function saveCertification(
  _modid: string,
  _versionId: string,
  _certification: { tag: string; score: number; issues: unknown[] },
): Promise<null> {
  console.warn('Supabase não configurado. Certificação não foi salva.');
  return null;
}
