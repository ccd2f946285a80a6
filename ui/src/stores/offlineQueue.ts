// Cloud writes made while the page could not reach the service: chat sessions, chat messages and saved
// mods, sent again by `flushOfflineQueue` in the order they were made. Each waits for the account it was made
// for: its chat and its prompts go to no other account's cloud history.
import { errorMessage } from '../lib/errors';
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
  /** The account the record was made for; none on an item queued before items named theirs. */
  account?: string;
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

/**
 * Whether `item` waits for `account` (the signed-in one, or null): made for it, or queued before items named
 * their account (such an item goes with whichever account sends the queue, as it always did). Without an
 * account asked for, every item counts.
 */
export function waitsFor(item: OfflineSyncItem, account: string | null | undefined): boolean {
  return account === undefined || item.account === undefined || item.account === account;
}

/** The queue as `account` sees it (every item when none is given). */
export function offlineQueueView(state: OfflineSyncState, account?: string | null): OfflineQueueView {
  const items = oldestFirst(state.items).filter((item) => waitsFor(item, account));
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
  account: string | null,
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
  if (account !== null) item.account = account;
  return item;
}

/** Each enqueue takes the account the record is made for (null when none is known). */
export function enqueueChatSession(
  payload: ChatSessionPayload,
  account: string | null = null,
): Promise<OfflineSyncItem> {
  return enqueue(newItem('chat_session', payload, account, payload.localSessionId));
}

export function enqueueChatMessage(
  payload: ChatMessagePayload,
  account: string | null = null,
): Promise<OfflineSyncItem> {
  return enqueue(newItem('chat_message', payload, account));
}

export function enqueueModHistory(payload: ModHistoryPayload, account: string | null = null): Promise<OfflineSyncItem> {
  const mergeKey = `${payload.mod?.modid ?? ''}:${payload.version}:${payload.loader}`;
  return enqueue(newItem('mod_history', payload, account, mergeKey));
}

export function newLocalSessionId(): string {
  return `offline-${makeLocalId('session', 7)}`;
}

export async function getOfflineQueueView(account?: string | null): Promise<OfflineQueueView> {
  return offlineQueueView(await offlineQueueStore.read(), account);
}

/**
 * Calls `listener` at once with the view (as the account `account` answers sees it, when given) and after every
 * change; `retell` calls it again, for when that account changed. Answers the function that stops it.
 */
export function subscribeOfflineQueue(
  listener: (view: OfflineQueueView) => void,
  account?: () => string | null,
): (() => void) & { retell(): void } {
  const tell = () => {
    try {
      listener(offlineQueueView(offlineQueueStore.snapshot(), account?.()));
    } catch {
      // A failing listener is the listener's own affair.
    }
  };
  const unsubscribe = offlineQueueStore.subscribe(tell);
  tell();
  return Object.assign(() => unsubscribe(), { retell: tell });
}

/** Empties the queue of `account` (the whole queue when none is given); other accounts' items stay. */
export async function clearOfflineQueue(account?: string | null): Promise<void> {
  await offlineQueueStore.update((state) => {
    const items = state.items.filter((item) => !waitsFor(item, account));
    return { items, sessionIdMap: items.length > 0 ? state.sessionIdMap : {} };
  });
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

/**
 * Sends every queued item of `account` (every item when none is given), oldest first; the ones that fail stay
 * queued with one more attempt. `current` tells the account signed in now: once it is another, the items not
 * sent yet wait, untouched, for their own.
 */
export async function flushOfflineQueue(
  senders: OfflineSenders,
  account?: string | null,
  current?: () => string | null,
): Promise<FlushResult> {
  const start = await offlineQueueStore.read();
  const items = offlineQueueView(start, account).items;
  const map = { ...start.sessionIdMap };
  const sentIds = new Set<string>();
  const failedItems = new Map<string, OfflineSyncItem>();
  let succeeded = 0;
  for (const item of items) {
    if (current && account !== undefined && current() !== account) break;
    try {
      await send(item, map, senders);
      succeeded += 1;
    } catch (error) {
      const message = errorMessage(error);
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
  return { processed: sentIds.size, succeeded, failed: failedItems.size };
}
