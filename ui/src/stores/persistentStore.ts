// One JSON record kept between runs: in the desktop program in the native state store, held in memory
// after a one-time load; without the bridge (the web variant) in browser storage. Data that an earlier
// version left in browser storage moves into the state store on first use, and never back.
import { hasStorageBridge } from '../bridge/detection';
import { readBrowserStorage, removeBrowserStorage, writeBrowserStorage } from '../lib/browserStorage';
import { queueDesktopStateClear, queueDesktopStateWrite, readDesktopState, writeDesktopState } from './desktopState';

export interface StoreSpec<T> {
  /** Key in the native state store. */
  stateKey: string;
  /** Key in browser storage: the web variant's copy and the legacy one. */
  browserKey: string;
  empty(): T;
  /** Any parsed value → a well-formed record (not an object → empty). */
  normalize(value: unknown): T;
}

export interface PersistentStore<T> {
  /** The record, once loaded. */
  read(): Promise<T>;
  /** The record as held now, for `useSyncExternalStore`; the same object until it changes. */
  snapshot(): T;
  /** Replaces the record with `change(current)`, after the load has finished. */
  update(change: (current: T) => T): Promise<T>;
  /** Removes the stored value and keeps an empty record. */
  reset(): Promise<T>;
  /** Told after the load and after every change; starts the load. */
  subscribe(listener: () => void): () => void;
}

function parse(text: string): { ok: true; value: unknown } | { ok: false } {
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

export function createPersistentStore<T>(spec: StoreSpec<T>): PersistentStore<T> {
  let memory: T = spec.empty();
  let loaded = false;
  let loading: Promise<void> | null = null;
  const listeners = new Set<() => void>();
  // The web variant's snapshot, kept while its stored text stays the same.
  let webText: string | null | undefined;
  let webValue: T = memory;

  const notify = () => {
    for (const listener of [...listeners]) {
      try {
        listener();
      } catch {
        // One failing subscriber does not keep the others from hearing of the change.
      }
    }
  };

  const fromText = (text: string | null): T => {
    if (text === null) return spec.empty();
    const parsed = parse(text);
    return parsed.ok ? spec.normalize(parsed.value) : spec.empty();
  };

  const load = async () => {
    const stored = await readDesktopState(spec.stateKey);
    let value: T;
    if (stored !== null) {
      value = fromText(stored);
    } else {
      const legacy = readBrowserStorage(spec.browserKey);
      const parsed = legacy === null ? null : parse(legacy);
      if (parsed === null) {
        value = spec.empty();
      } else if (!parsed.ok) {
        value = spec.empty();
        removeBrowserStorage(spec.browserKey);
      } else {
        value = spec.normalize(parsed.value);
        // The browser copy goes only once the state store holds the data, so a failed write loses nothing.
        if (await writeDesktopState(spec.stateKey, JSON.stringify(value))) removeBrowserStorage(spec.browserKey);
      }
    }
    memory = value;
    loaded = true;
    notify();
  };

  const ensureLoaded = (): Promise<void> => {
    if (loaded) return Promise.resolve();
    if (!loading) loading = load();
    return loading;
  };

  const webSnapshot = (): T => {
    const text = readBrowserStorage(spec.browserKey);
    if (text !== webText) {
      webText = text;
      webValue = fromText(text);
    }
    return webValue;
  };

  const commit = (value: T): T => {
    memory = spec.normalize(value);
    loaded = true;
    void queueDesktopStateWrite(spec.stateKey, JSON.stringify(memory));
    removeBrowserStorage(spec.browserKey);
    notify();
    return memory;
  };

  return {
    async read() {
      if (!hasStorageBridge()) return webSnapshot();
      await ensureLoaded();
      return memory;
    },
    snapshot() {
      if (!hasStorageBridge()) return webSnapshot();
      void ensureLoaded();
      return memory;
    },
    async update(change) {
      if (!hasStorageBridge()) {
        const next = spec.normalize(change(webSnapshot()));
        writeBrowserStorage(spec.browserKey, JSON.stringify(next));
        notify();
        return webSnapshot();
      }
      await ensureLoaded();
      return commit(change(memory));
    },
    async reset() {
      if (!hasStorageBridge()) {
        removeBrowserStorage(spec.browserKey);
        writeBrowserStorage(spec.browserKey, JSON.stringify(spec.empty()));
        notify();
        return webSnapshot();
      }
      await ensureLoaded();
      void queueDesktopStateClear(spec.stateKey);
      return commit(spec.empty());
    },
    subscribe(listener) {
      listeners.add(listener);
      if (hasStorageBridge()) void ensureLoaded();
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
