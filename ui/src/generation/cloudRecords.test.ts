import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { clearDesktopGlobals } from '../bridge/testing/globals';
import { installFakeNative } from '../stores/testing/fakeNative';

beforeEach(() => {
  // A service address nothing answers on: a write that is tried fails.
  installFakeNative().apiBaseUrl = 'http://127.0.0.1:9';
});

afterEach(() => {
  clearDesktopGlobals();
});

describe("the generation area's cloud records", () => {
  it.each([
    ['while the service cannot be reached', false],
    ['when the service does not answer', true],
  ])('wait in the offline queue %s', async (_when, online) => {
    vi.resetModules();
    const { offlineAwareRecorder } = await import('./area');
    const queue = await import('../stores/offlineQueue');
    const recorder = offlineAwareRecorder(() => online);
    const mod = { name: 'Gems', modid: 'gems', description: '', files: [] };
    const session = await recorder.saveChatSession('Gems', '1.21.11', 'Fabric');
    expect(session).toMatch(/^offline-session-/);
    await recorder.saveChatMessage(session, 'user', 'olá', 5);
    await recorder.saveModHistory(mod, '1.21.11', 'Fabric', 'um mod');
    const view = await queue.getOfflineQueueView();
    expect(view.items.map((item) => item.type).sort()).toEqual(['chat_message', 'chat_session', 'mod_history']);
  });
});
