import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred } from '../bridge/testing/fakeTransport';
import type { PageMod } from '../projects/types';
import { startModSessionEffect, type ModSessionDeps } from './modSession';
import { createShellStore, initialShellState, type ShellStore } from './state';

const mod = (name: string): PageMod => ({ name, modid: 'ruby', description: '', files: [], timestamp: 1 });
const user = { id: 'u1', email: 'ana@example.com' } as unknown as NonNullable<
  ReturnType<ShellStore['getState']>['user']
>;

describe("the mod's chat session", () => {
  let store: ShellStore;
  let stop: () => void = () => undefined;
  let deps: ModSessionDeps & {
    ensureChatSession: ReturnType<typeof vi.fn>;
    recordModHistory: ReturnType<typeof vi.fn>;
  };

  beforeEach(() => {
    store = createShellStore(initialShellState('desktop'));
    store.update({ gameVersion: '1.21.1', loader: 'Fabric', prompt: 'um mod de rubis' });
    deps = {
      ensureChatSession: vi.fn(async () => 'sessao-1'),
      recordModHistory: vi.fn(async () => undefined),
    };
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => {
    stop();
    vi.restoreAllMocks();
  });

  it('is made once for a mod without one when signed in, and the mod is recorded in the history', async () => {
    stop = startModSessionEffect(store, deps);
    store.update({ mod: mod('Ruby') });
    await new Promise((done) => setTimeout(done, 10));
    expect(deps.ensureChatSession).not.toHaveBeenCalled(); // the desktop program without a user

    store.update({ user });
    await vi.waitFor(() => expect(store.getState().chatSessionId).toBe('sessao-1'));
    expect(deps.ensureChatSession).toHaveBeenCalledWith(true, 'Ruby', '1.21.1', 'Fabric');
    await vi.waitFor(() =>
      expect(deps.recordModHistory).toHaveBeenCalledWith(true, mod('Ruby'), '1.21.1', 'Fabric', 'um mod de rubis'),
    );
    store.update({ mod: mod('Ruby 2') }); // an edit keeps the session
    await new Promise((done) => setTimeout(done, 10));
    expect(deps.ensureChatSession).toHaveBeenCalledTimes(1);
  });

  it('is dropped when another project became current while it was made, and made for that one', async () => {
    const first = deferred<string>();
    deps.ensureChatSession.mockImplementationOnce(() => first.promise);
    store.update({ user, mod: mod('Ruby') });
    store.refs.currentProjectPath = '/p/ruby';
    stop = startModSessionEffect(store, deps);
    store.refs.currentProjectPath = '/p/safira';
    store.update({ mod: mod('Safira') });
    first.resolve('sessao-velha');
    await vi.waitFor(() => expect(store.getState().chatSessionId).toBe('sessao-1'));
    expect(deps.ensureChatSession).toHaveBeenLastCalledWith(true, 'Safira', '1.21.1', 'Fabric');
    expect(deps.recordModHistory).toHaveBeenCalledTimes(1);
  });

  it('is not asked again and again for a mod whose session could not be made', async () => {
    deps.ensureChatSession.mockRejectedValue(new Error('falhou'));
    store.update({ user, mod: mod('Ruby') });
    stop = startModSessionEffect(store, deps);
    await new Promise((done) => setTimeout(done, 10));
    store.update({ prompt: 'outro' });
    store.update({ prompt: 'mais outro' });
    await new Promise((done) => setTimeout(done, 10));
    expect(deps.ensureChatSession).toHaveBeenCalledTimes(1);
    expect(store.getState().chatSessionId).toBeNull();
  });

  it('is made in the web variant without a user', async () => {
    store = createShellStore(initialShellState('web'));
    stop = startModSessionEffect(store, deps);
    store.update({ mod: mod('Ruby') });
    await vi.waitFor(() => expect(store.getState().chatSessionId).toBe('sessao-1'));
  });
});
