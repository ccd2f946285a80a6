import { afterEach, describe, expect, it } from 'vitest';
import { clearDesktopGlobals } from '../bridge/testing/globals';
import { invokeTestClient, subscribeTestClientProgress } from './testClient';

const mod = { name: 'Ruby', modid: 'ruby', description: '', files: [] };

afterEach(() => {
  clearDesktopGlobals();
});

describe('test-client wrappers without the bridge', () => {
  it('invokeTestClient fails with its Portuguese text', async () => {
    await expect(invokeTestClient({ mod, version: '1.21.1', loader: 'fabric' })).rejects.toThrow(
      'Run Test Client indisponível fora do runtime desktop.',
    );
  });

  it('a test-client subscription is a harmless no-op', () => {
    const unsubscribe = subscribeTestClientProgress(() => undefined);
    expect(() => unsubscribe()).not.toThrow();
  });
});
