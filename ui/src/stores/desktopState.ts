// The native state store as the page's stores use it. Without the bridge (the web variant) reads give
// null and writes false; a rejected call gives the same, so a store never fails over its persistence.
import { desktopBridge } from '../bridge/bridge';

function storage() {
  return desktopBridge()?.storage;
}

export async function readDesktopState(key: string): Promise<string | null> {
  const store = storage();
  if (!store) return null;
  try {
    return (await store.read(key)) ?? null;
  } catch {
    return null;
  }
}

export async function writeDesktopState(key: string, value: string): Promise<boolean> {
  const store = storage();
  if (!store) return false;
  try {
    return (await store.write({ key, value })) === true;
  } catch {
    return false;
  }
}

export async function clearDesktopState(key: string): Promise<boolean> {
  const store = storage();
  if (!store) return false;
  try {
    return (await store.clear(key)) === true;
  } catch {
    return false;
  }
}

type KeyOperation = { kind: 'write'; value: string } | { kind: 'clear' };

interface KeyWriter {
  running: boolean;
  /** The newest operation not yet sent; older ones it replaced are never sent. */
  next: KeyOperation | null;
  idle: Promise<void>;
  settle(): void;
}

const writers = new Map<string, KeyWriter>();

function writerFor(key: string): KeyWriter {
  let writer = writers.get(key);
  if (!writer) {
    let settle!: () => void;
    const idle = new Promise<void>((resolve) => {
      settle = resolve;
    });
    writer = { running: false, next: null, idle, settle };
    writers.set(key, writer);
  }
  return writer;
}

function schedule(key: string, operation: KeyOperation): Promise<void> {
  const writer = writerFor(key);
  writer.next = operation;
  if (!writer.running) {
    writer.running = true;
    void (async () => {
      // Each pass sends the newest operation and waits for its answer, so the native side sees one
      // key's operations in order and the value left stored is the newest; the loop ends as soon as
      // nothing newer arrived while the last one was on its way.
      while (writer.next) {
        const current = writer.next;
        writer.next = null;
        if (current.kind === 'write') await writeDesktopState(key, current.value);
        else await clearDesktopState(key);
      }
      writers.delete(key);
      writer.settle();
    })();
  }
  return writer.idle;
}

/**
 * Writes a key without waiting for the native answer. Writes of one key go one after another, and of
 * those waiting only the newest is sent. The promise settles once the key has nothing left to send.
 */
export function queueDesktopStateWrite(key: string, value: string): Promise<void> {
  return schedule(key, { kind: 'write', value });
}

/** Clears a key in order with its queued writes. */
export function queueDesktopStateClear(key: string): Promise<void> {
  return schedule(key, { kind: 'clear' });
}
