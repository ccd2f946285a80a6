import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred } from '../bridge/testing/fakeTransport';
import { createStore } from '../lib/store';
import type { PageMod } from '../mod/types';
import { startModSessionEffect, type ModSessionDeps, type ModSessionPort } from './modSession';
import type { SessionStore, SessionSnapshot } from './SessionGate';

const mod = (name: string): PageMod => ({ name, modid: 'ruby', description: '', files: [], timestamp: 1 });
const user = { id: 'u1', email: 'ana@example.com' } as unknown as NonNullable<SessionSnapshot['user']>;

/** The shell's state as the effect reads it, in the desktop program or the web variant. */
function shellFor(variant: 'desktop' | 'web') {
  const state = createStore({
    isDesktop: variant === 'desktop',
    mod: null as PageMod | null,
    chatSessionId: null as string | null,
    gameVersion: '1.21.11',
    loader: 'Fabric',
    prompt: '',
  });
  const store = {
    ...state,
    refs: { currentProjectPath: null as string | null },
  };
  const session: SessionStore = createStore<SessionSnapshot>({ gate: 'ready', user: null });
  return { store, session };
}

/** The effect's port over the test's store, as the shell hands it. */
function portOf(store: ReturnType<typeof shellFor>['store'], session: SessionStore): ModSessionPort {
  return {
    shell: {
      read: store.getState,
      subscribe: store.subscribe,
      currentProjectPath: () => store.refs.currentProjectPath,
      adoptChatSession: (id) => store.update({ chatSessionId: id }),
    },
    session,
  };
}

describe("the mod's chat session", () => {
  let store: ReturnType<typeof shellFor>['store'];
  let session: SessionStore;
  const signIn = () => session.update({ gate: 'ready', user });
  let stop: () => void = () => undefined;
  let deps: ModSessionDeps & {
    ensureChatSession: ReturnType<typeof vi.fn>;
    recordModHistory: ReturnType<typeof vi.fn>;
  };

  beforeEach(() => {
    ({ store, session } = shellFor('desktop'));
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
    stop = startModSessionEffect(portOf(store, session), deps);
    store.update({ mod: mod('Ruby') });
    await new Promise((done) => setTimeout(done, 10));
    expect(deps.ensureChatSession).not.toHaveBeenCalled(); // the desktop program without a user

    signIn();
    await vi.waitFor(() => expect(store.getState().chatSessionId).toBe('sessao-1'));
    expect(deps.ensureChatSession).toHaveBeenCalledWith(true, 'Ruby', '1.21.1', 'Fabric', 'u1');
    await vi.waitFor(() =>
      expect(deps.recordModHistory).toHaveBeenCalledWith(
        true,
        mod('Ruby'),
        '1.21.1',
        'Fabric',
        'um mod de rubis',
        'u1',
      ),
    );
    store.update({ mod: mod('Ruby 2') }); // an edit keeps the session
    await new Promise((done) => setTimeout(done, 10));
    expect(deps.ensureChatSession).toHaveBeenCalledTimes(1);
  });

  it('is dropped when another project became current while it was made, and made for that one', async () => {
    const first = deferred<string>();
    deps.ensureChatSession.mockImplementationOnce(() => first.promise);
    signIn();
    store.update({ mod: mod('Ruby') });
    store.refs.currentProjectPath = '/p/ruby';
    stop = startModSessionEffect(portOf(store, session), deps);
    store.refs.currentProjectPath = '/p/safira';
    store.update({ mod: mod('Safira') });
    first.resolve('sessao-velha');
    await vi.waitFor(() => expect(store.getState().chatSessionId).toBe('sessao-1'));
    expect(deps.ensureChatSession).toHaveBeenLastCalledWith(true, 'Safira', '1.21.1', 'Fabric', 'u1');
    expect(deps.recordModHistory).toHaveBeenCalledTimes(1);
  });

  it('is not asked again and again for a mod whose session could not be made', async () => {
    deps.ensureChatSession.mockRejectedValue(new Error('falhou'));
    signIn();
    store.update({ mod: mod('Ruby') });
    stop = startModSessionEffect(portOf(store, session), deps);
    await new Promise((done) => setTimeout(done, 10));
    store.update({ prompt: 'outro' });
    store.update({ prompt: 'mais outro' });
    await new Promise((done) => setTimeout(done, 10));
    expect(deps.ensureChatSession).toHaveBeenCalledTimes(1);
    expect(store.getState().chatSessionId).toBeNull();
  });

  it('is made in the web variant without a user', async () => {
    ({ store, session } = shellFor('web'));
    stop = startModSessionEffect(portOf(store, session), deps);
    store.update({ mod: mod('Ruby') });
    await vi.waitFor(() => expect(store.getState().chatSessionId).toBe('sessao-1'));
  });
});
