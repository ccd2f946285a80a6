// Cloud writes made while the page could not reach the service: chat sessions, chat messages and saved
// mods, sent again by `flushOfflineQueue` in the order they were made.
import type { GeneratedModPayload } from '../bridge/records';
import { makeLocalId } from '../lib/localId';
import { createPersistentStore } from './persistentStore';
import { isRecord } from '../lib/json';
import { entriesWithId } from './records';

export const OFFLINE_QUEUE_STATE_KEY = 'offline-sync-queue-v1';
export const OFFLINE_QUEUE_BROWSER_KEY = 'velkor_offline_sync_queue_v1';
export const OFFLINE_QUEUE_LIMIT = 500;

export interface ChatSessionPayload {
  localSessionId: string;
  modName: string;
  version: string;
  loader: string;
  timestamp?: number;
}

export interface ChatMessagePayload {
  sessionId: string;
  role: string;
  content: string;
  timestamp: number;
}

export interface ModHistoryPayload {
  mod: GeneratedModPayload;
  version: string;
  loader: string;
  prompt: string;
  timestamp?: number;
}

interface ItemBase<Type extends string, Payload> {
  id: string;
  type: Type;
  timestamp: number;
  attempts: number;
  mergeKey?: string;
  payload: Payload;
  lastError?: string;
}

export type OfflineSyncItem =
  | ItemBase<'chat_session', ChatSessionPayload>
  | ItemBase<'chat_message', ChatMessagePayload>
  | ItemBase<'mod_history', ModHistoryPayload>;

export interface OfflineSyncState {
  items: OfflineSyncItem[];
  sessionIdMap: Record<string, string>;
}

export interface OfflineQueueView {
  items: OfflineSyncItem[];
  sessionIdMap: Record<string, string>;
  pendingCount: number;
}

function normalizeMap(value: unknown): Record<string, string> {
  const map: Record<string, string> = {};
  if (!isRecord(value)) return map;
  for (const [local, remote] of Object.entries(value)) if (typeof remote === 'string') map[local] = remote;
  return map;
}

export const offlineQueueStore = createPersistentStore<OfflineSyncState>({
  stateKey: OFFLINE_QUEUE_STATE_KEY,
  browserKey: OFFLINE_QUEUE_BROWSER_KEY,
  empty: () => ({ items: [], sessionIdMap: {} }),
  normalize: (value) =>
    isRecord(value)
      ? { items: entriesWithId<OfflineSyncItem>(value.items), sessionIdMap: normalizeMap(value.sessionIdMap) }
      : { items: [], sessionIdMap: {} },
});

const oldestFirst = (items: OfflineSyncItem[]) =>
  [...items].sort((a, b) => (Number(a.timestamp) || 0) - (Number(b.timestamp) || 0));

function viewOf(state: OfflineSyncState): OfflineQueueView {
  const items = oldestFirst(state.items);
  return { items, sessionIdMap: { ...state.sessionIdMap }, pendingCount: items.length };
}

async function enqueue(item: OfflineSyncItem): Promise<OfflineSyncItem> {
  await offlineQueueStore.update((state) => {
    const kept = item.mergeKey
      ? state.items.filter((queued) => !(queued.type === item.type && queued.mergeKey === item.mergeKey))
      : state.items;
    return { ...state, items: oldestFirst([...kept, item]).slice(-OFFLINE_QUEUE_LIMIT) };
  });
  return item;
}

function newItem<T extends OfflineSyncItem['type']>(
  type: T,
  payload: Extract<OfflineSyncItem, { type: T }>['payload'],
  mergeKey?: string,
): OfflineSyncItem {
  const item = {
    id: makeLocalId('offline', 7),
    type,
    timestamp: typeof payload.timestamp === 'number' ? payload.timestamp : Date.now(),
    attempts: 0,
    payload,
  } as OfflineSyncItem;
  if (mergeKey) item.mergeKey = mergeKey;
  return item;
}

export function enqueueChatSession(payload: ChatSessionPayload): Promise<OfflineSyncItem> {
  return enqueue(newItem('chat_session', payload, payload.localSessionId));
}

export function enqueueChatMessage(payload: ChatMessagePayload): Promise<OfflineSyncItem> {
  return enqueue(newItem('chat_message', payload));
}

export function enqueueModHistory(payload: ModHistoryPayload): Promise<OfflineSyncItem> {
  return enqueue(newItem('mod_history', payload, `${payload.mod?.modid ?? ''}:${payload.version}:${payload.loader}`));
}

export function newLocalSessionId(): string {
  return `offline-${makeLocalId('session', 7)}`;
}

export async function getOfflineQueueView(): Promise<OfflineQueueView> {
  return viewOf(await offlineQueueStore.read());
}

/** Calls `listener` at once with the view and after every change. */
export function subscribeOfflineQueue(listener: (view: OfflineQueueView) => void): () => void {
  const tell = () => {
    try {
      listener(viewOf(offlineQueueStore.snapshot()));
    } catch {
      // A failing listener is the listener's own affair.
    }
  };
  const unsubscribe = offlineQueueStore.subscribe(tell);
  tell();
  return unsubscribe;
}

export async function clearOfflineQueue(): Promise<void> {
  await offlineQueueStore.update(() => ({ items: [], sessionIdMap: {} }));
}

export interface OfflineSenders {
  saveChatSession(modName: string, version: string, loader: string): Promise<string | null>;
  saveChatMessage(sessionId: string, role: string, content: string, timestamp: number): Promise<boolean>;
  saveModHistory(mod: GeneratedModPayload, version: string, loader: string, prompt: string): Promise<boolean>;
}

export interface FlushResult {
  processed: number;
  succeeded: number;
  failed: number;
}

async function send(item: OfflineSyncItem, map: Record<string, string>, senders: OfflineSenders): Promise<void> {
  switch (item.type) {
    case 'chat_session': {
      const { localSessionId, modName, version, loader } = item.payload;
      const remoteId = await senders.saveChatSession(modName, version, loader);
      if (!remoteId) throw new Error('Falha ao sincronizar sessão.');
      map[localSessionId] = remoteId;
      return;
    }
    case 'chat_message': {
      const { sessionId, role, content, timestamp } = item.payload;
      const ok = await senders.saveChatMessage(map[sessionId] ?? sessionId, role, content, timestamp);
      if (!ok) throw new Error('Falha ao sincronizar mensagem.');
      return;
    }
    case 'mod_history': {
      const { mod, version, loader, prompt } = item.payload;
      if (!(await senders.saveModHistory(mod, version, loader, prompt)))
        throw new Error('Falha ao sincronizar projeto.');
      return;
    }
    default:
      throw new Error('Falha ao sincronizar item desconhecido.');
  }
}

/** Sends every queued item, oldest first; the ones that fail stay queued with one more attempt. */
export async function flushOfflineQueue(senders: OfflineSenders): Promise<FlushResult> {
  const start = await offlineQueueStore.read();
  const items = oldestFirst(start.items);
  const map = { ...start.sessionIdMap };
  const sentIds = new Set<string>();
  const failedItems = new Map<string, OfflineSyncItem>();
  let succeeded = 0;
  for (const item of items) {
    try {
      await send(item, map, senders);
      succeeded += 1;
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error);
      failedItems.set(item.id, { ...item, attempts: (Number(item.attempts) || 0) + 1, lastError: message });
    }
    sentIds.add(item.id);
  }
  await offlineQueueStore.update((current) => {
    // Items enqueued while the flush ran are kept; the ones it took are kept only when they failed.
    const remaining = current.items
      .filter((item) => !sentIds.has(item.id) || failedItems.has(item.id))
      .map((item) => failedItems.get(item.id) ?? item);
    return {
      items: oldestFirst(remaining).slice(-OFFLINE_QUEUE_LIMIT),
      sessionIdMap: { ...current.sessionIdMap, ...map },
    };
  });
  return { processed: items.length, succeeded, failed: failedItems.size };
}
