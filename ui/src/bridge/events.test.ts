import { describe, expect, it } from 'vitest';
import { subscribeDesktopEvent } from './events';
import { createFakeTransport, flush } from './testing/fakeTransport';

describe('subscribeDesktopEvent', () => {
  it('returns before registration and undoes a registration that completes after unsubscribe', async () => {
    const fake = createFakeTransport();
    const seen: unknown[] = [];
    const unsubscribe = subscribeDesktopEvent(fake, 'velkor://build-progress', (p) => seen.push(p));
    expect(fake.registrations).toHaveLength(1);

    unsubscribe();
    // A payload the native side sends while its registration is still in flight.
    fake.registrations[0].handler({ phase: 'queue' });
    expect(fake.unlistened).toEqual([]);

    fake.registrations[0].done.resolve(7);
    await flush();

    expect(fake.unlistened).toEqual([['velkor://build-progress', 7]]);
    fake.registrations[0].handler({ phase: 'compiling' });
    expect(seen).toEqual([]);
  });

  it('delivers payloads until unsubscribe, then removes the listener once', async () => {
    const fake = createFakeTransport();
    const seen: unknown[] = [];
    const unsubscribe = subscribeDesktopEvent(fake, 'velkor://oauth-callback', (p) => seen.push(p));
    fake.registrations[0].done.resolve(3);
    await flush();

    fake.registrations[0].handler('velkor://auth?code=1');
    unsubscribe();
    unsubscribe();
    fake.registrations[0].handler('velkor://auth?code=2');
    await flush();

    expect(seen).toEqual(['velkor://auth?code=1']);
    expect(fake.unlistened).toEqual([['velkor://oauth-callback', 3]]);
  });

  it('keeps delivering after the callback throws', async () => {
    const fake = createFakeTransport();
    const seen: number[] = [];
    subscribeDesktopEvent<number>(fake, 'e', (n) => {
      seen.push(n);
      if (n === 1) throw new Error('boom');
    });
    const { handler } = fake.registrations[0];
    expect(() => handler(1)).not.toThrow();
    handler(2);
    expect(seen).toEqual([1, 2]);
  });

  it('survives a registration that the native side refuses', async () => {
    const fake = createFakeTransport();
    const unsubscribe = subscribeDesktopEvent(fake, 'e', () => undefined);
    fake.registrations[0].done.reject('listener refused');
    await flush();
    expect(() => unsubscribe()).not.toThrow();
    expect(fake.unlistened).toEqual([]);
  });
});
