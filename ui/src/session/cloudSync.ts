// Cloud writes that survive being offline: each is tried at once when the page is online and signed
// in, and otherwise (or when it fails) kept in the offline queue, which is sent again later for the account it
// was made for (`account`: the signed-in account's id, null when none is known).
import { errorMessage } from '../lib/errors';
import type { GeneratedModPayload } from '../bridge/records';
import { isDesktopRuntime } from '../bridge/detection';
import {
  enqueueChatMessage,
  enqueueChatSession,
  enqueueModHistory,
  flushOfflineQueue,
  getOfflineQueueView,
  newLocalSessionId,
} from '../stores/offlineQueue';
import { saveChatMessage, saveChatSession, saveModHistory } from './cloudHistory';

export const OFFLINE_FLUSH_INTERVAL_MS = 30_000;

/** The browser does not say it is offline and, in the desktop program, a user is signed in. */
export function isCloudOnline(signedIn: boolean): boolean {
  const browserOnline = typeof navigator === 'undefined' || navigator.onLine !== false;
  return browserOnline && (!isDesktopRuntime() || signedIn);
}

/** The chat session's id: the service's, or a local one queued for later. */
export async function ensureChatSession(
  online: boolean,
  modName: string,
  version: string,
  loader: string,
  account: string | null = null,
) {
  if (online) {
    const remoteId = await saveChatSession(modName, version, loader);
    if (remoteId) return remoteId;
  }
  const localSessionId = newLocalSessionId();
  await enqueueChatSession({ localSessionId, modName, version, loader, timestamp: Date.now() }, account);
  return localSessionId;
}

export async function recordChatMessage(
  online: boolean,
  sessionId: string,
  role: string,
  content: string,
  timestamp: number,
  account: string | null = null,
): Promise<void> {
  const mapped = (await getOfflineQueueView()).sessionIdMap[sessionId] ?? sessionId;
  if (online && (await saveChatMessage(mapped, role, content, timestamp))) return;
  await enqueueChatMessage({ sessionId: mapped, role, content, timestamp }, account);
}

export async function recordModHistory(
  online: boolean,
  mod: GeneratedModPayload,
  version: string,
  loader: string,
  prompt: string,
  account: string | null = null,
): Promise<void> {
  if (online && (await saveModHistory(mod, version, loader, prompt))) return;
  await enqueueModHistory({ mod, version, loader, prompt, timestamp: Date.now() }, account);
}

export interface OfflineFlushHooks {
  isOnline(): boolean;
  /** The signed-in account, whose items a flush sends; without it, every item. */
  account?(): string | null;
  appendActivity(line: string): void;
  /** The shell's current chat session id, to adopt its remote id once synchronised. */
  currentChatSessionId?(): string | null;
  adoptChatSessionId?(remoteId: string): void;
  /** Where the flusher marks a flush as running (the shell's ref); without it, a flag of its own. */
  flag?: { flushRunning: boolean };
}

/** The shell's flush: never two at once; reports to the activity log. */
export function createOfflineFlusher(hooks: OfflineFlushHooks) {
  const flag = hooks.flag ?? { flushRunning: false };

  const flushNow = async (): Promise<void> => {
    if (flag.flushRunning || !hooks.isOnline()) return;
    flag.flushRunning = true;
    let flushed = false;
    try {
      const account = hooks.account?.();
      if ((await getOfflineQueueView(account)).pendingCount === 0) return;
      flushed = true;
      const senders = { saveChatSession, saveChatMessage, saveModHistory };
      const result = await flushOfflineQueue(senders, account, hooks.account);
      if (result.succeeded > 0) {
        hooks.appendActivity(`🔁 Sincronização offline: ${result.succeeded} item(ns) reenviado(s).`);
      }
      if (result.failed > 0) {
        hooks.appendActivity(`⚠️ Sincronização offline: ${result.failed} item(ns) ainda pendente(s).`);
      }
    } catch (error) {
      hooks.appendActivity(`⚠️ Falha ao sincronizar fila offline: ${errorMessage(error)}`);
    } finally {
      flag.flushRunning = false;
    }
    if (!flushed) return;
    const view = await getOfflineQueueView();
    const current = hooks.currentChatSessionId?.();
    const remote = current ? view.sessionIdMap[current] : undefined;
    if (current && remote && remote !== current) {
      hooks.adoptChatSessionId?.(remote);
      hooks.appendActivity('🔄 Sessão offline sincronizada para ID remoto.');
    }
  };

  /** Flushes now, on every "online" event and every 30 s; answers the function that stops it. */
  const start = (): (() => void) => {
    void flushNow();
    const onOnline = () => void flushNow();
    window.addEventListener('online', onOnline);
    const timer = window.setInterval(() => void flushNow(), OFFLINE_FLUSH_INTERVAL_MS);
    return () => {
      window.removeEventListener('online', onOnline);
      window.clearInterval(timer);
    };
  };

  return { flushNow, start };
}
