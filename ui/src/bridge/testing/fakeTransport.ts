// A recording stand-in for the shell's transport, used by the page's unit tests.
import { vi } from 'vitest';
import type { VelkorIpc, VelkorWindowOperation } from '../transport';

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export interface Registration {
  event: string;
  handler: (payload: unknown) => void;
  done: Deferred<number>;
}

export interface FakeTransport extends VelkorIpc {
  /** Every invoke call with its raw argument list, so "no argument object" can be told apart. */
  invocations: unknown[][];
  windowOps: VelkorWindowOperation[];
  registrations: Registration[];
  unlistened: Array<[string, number]>;
  answer: (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;
  windowAnswer: (op: VelkorWindowOperation) => Promise<unknown>;
}

/**
 * Registrations stay pending until the test completes them through `registrations[i].done`,
 * which lets tests interleave unsubscribe calls with the native side's confirmation.
 */
export function createFakeTransport(): FakeTransport {
  const fake: FakeTransport = {
    invocations: [],
    windowOps: [],
    registrations: [],
    unlistened: [],
    answer: () => Promise.resolve(null),
    windowAnswer: () => Promise.resolve(null),
    invoke(...callArgs: unknown[]) {
      fake.invocations.push(callArgs);
      return fake.answer(callArgs[0] as string, callArgs[1] as Record<string, unknown> | undefined);
    },
    listen: vi.fn((event: string, handler: (payload: unknown) => void) => {
      const done = deferred<number>();
      fake.registrations.push({ event, handler, done });
      return done.promise;
    }),
    unlisten: vi.fn((event: string, id: number) => {
      fake.unlistened.push([event, id]);
      return Promise.resolve();
    }),
    window(op: VelkorWindowOperation) {
      fake.windowOps.push(op);
      return fake.windowAnswer(op);
    },
  };
  return fake;
}

/** Lets queued promise callbacks run. */
export async function flush(): Promise<void> {
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
}
