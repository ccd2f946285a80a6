import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { clearDesktopGlobals } from '../bridge/testing/globals';
import { installFakeNative } from '../stores/testing/fakeNative';
import { startServiceStandIn, type ServiceStandIn } from '../session/testing/standIn';

let service: ServiceStandIn;

beforeAll(async () => {
  service = await startServiceStandIn();
  service.addUser('ana@example.com', 'segredo1');
  service.addUser('bia@example.com', 'segredo2');
  service.addUser('carla@example.com', 'segredo3');
});

afterAll(async () => {
  await service.close();
});

beforeEach(() => {
  service.switches.reset();
  service.log.length = 0;
  installFakeNative().apiBaseUrl = service.url;
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.restoreAllMocks();
  clearDesktopGlobals();
});

const cloudMod = { name: 'Ruby', modid: 'ruby', description: 'rubis', files: [{ path: 'a.txt', content: 'a' }] };

/** Fresh modules (the session client and the stores keep module state), signed in at the stand-in. */
async function shell(email = 'ana@example.com', password = 'segredo1') {
  vi.resetModules();
  const client = await import('../session/sessionClient');
  const user = await client.loginWithPassword(email, password);
  const { createShellServices } = await import('./AppShell');
  const boot = await import('./boot');
  const services = createShellServices();
  const activity = () => services.store.getState().activity.map((entry) => entry.message);
  const signIn = () => services.session.update({ gate: 'ready', user });
  return { services, boot, activity, signIn, history: await import('../session/cloudHistory') };
}

const until = async (probe: () => boolean) => {
  for (let i = 0; i < 200 && !probe(); i += 1) await new Promise((done) => setTimeout(done, 10));
  expect(probe()).toBe(true);
};

describe('the cloud lists', () => {
  it('load the saved chats and the cloud projects once signed in, apart from the open project’s history', async () => {
    const { services, boot, signIn, history } = await shell();
    await history.saveModHistory(cloudMod, '1.21.1', 'Fabric', 'p');
    await history.saveChatSession('Ruby', '1.21.1', 'Fabric');
    service.log.length = 0;

    // Not signed in: the desktop program asks nothing.
    await boot.loadCloudLists(services);
    expect(service.log).toEqual([]);

    signIn();
    const earlier = { name: 'Antigo', modid: 'antigo', description: '', files: [], timestamp: 1 };
    services.store.update({ modHistory: [earlier] });
    await boot.loadCloudLists(services);
    expect(service.log.map((r) => `${r.path}${r.query}`).sort()).toEqual([
      '/api/desktop/chat/sessions?limit=10',
      '/api/desktop/projects?limit=20',
    ]);
    const state = services.store.getState();
    expect(state.chatSessions.map((s) => s.mod_name)).toEqual(['Ruby']);
    expect(state.cloudProjects.map((m) => [m.modid, m.files.length, m.version, m.loader])).toEqual([
      ['ruby', 1, '1.21.1', 'Fabric'],
    ]);
    expect(state.modHistory).toEqual([earlier]);
    expect(state.loadingSessions).toBe(false);
  });

  it('keep the mod history when the cloud has no project, and drop answers that come after a sign-out', async () => {
    const { services, boot, signIn } = await shell('bia@example.com', 'segredo2');
    signIn();
    const earlier = { name: 'Antigo', modid: 'antigo', description: '', files: [], timestamp: 1 };
    services.store.update({ modHistory: [earlier] });
    await boot.loadCloudLists(services);
    expect(services.store.getState().modHistory).toEqual([earlier]);

    const late = boot.loadCloudLists(services);
    services.onSignedOut();
    services.session.update({ user: null, gate: 'locked' });
    await late;
    expect(services.store.getState().chatSessions).toEqual([]);
    expect(services.store.getState().cloudProjects).toEqual([]);
    expect(services.store.getState().modHistory).toEqual([]);
  });
});

describe('a sign-in over another account', () => {
  it('replaces the cloud lists with the new account’s, the gate staying open', async () => {
    const { services, boot, signIn, history } = await shell();
    await history.saveModHistory({ ...cloudMod, modid: 'topazio' }, '1.21.1', 'Fabric', 'p');
    signIn();
    // The "ready" steps have run for the first account.
    services.store.refs.handledGate = 'ready';
    await boot.loadCloudLists(services);
    const modids = () => services.store.getState().cloudProjects.map((m) => m.modid);
    const stop = boot.followSessionGate(services);
    try {
      expect(modids()).toContain('topazio');
      const client = await import('../session/sessionClient');
      const carla = await client.loginWithPassword('carla@example.com', 'segredo3');
      await history.saveModHistory({ ...cloudMod, modid: 'safira' }, '1.21.1', 'Fabric', 'p');
      services.session.update({ gate: 'ready', user: carla });
      expect(modids()).toEqual([]);
      await until(() => modids().join() === 'safira');
    } finally {
      stop();
    }
  });
});

describe('the offline queue at boot', () => {
  it('follows the queue and flushes once the page can send: at the sign-in, not again for a failing item', async () => {
    const { services, boot, activity, signIn } = await shell();
    const sync = await import('../session/cloudSync');
    const queue = await import('../stores/offlineQueue');
    await sync.recordModHistory(false, cloudMod, '1.21.1', 'Fabric', 'p');
    // The queue as its store tells it.
    let pending = -1;
    const stopFollowing = queue.subscribeOfflineQueue((view) => (pending = view.pendingCount));
    const stop = boot.startStores(services);
    try {
      await until(() => pending === 1);
      // Signed out in the desktop program: nothing is sent.
      await new Promise((done) => setTimeout(done, 50));
      expect(service.requests('/api/desktop/projects')).toEqual([]);

      service.switches.failNext('/api/desktop/projects', 500, { error: 'indisponível' }, 1);
      signIn();
      await until(() => activity().includes('⚠️ Sincronização offline: 1 item(ns) ainda pendente(s).'));
      // The failed item is stored again (a change of the queue): that alone sends nothing more.
      services.store.update({ prompt: 'outra mudança' });
      await new Promise((done) => setTimeout(done, 100));
      expect(service.requests('/api/desktop/projects', 'POST')).toHaveLength(1);

      // The browser's "online" event sends it again.
      window.dispatchEvent(new Event('online'));
      await until(() => activity().includes('🔁 Sincronização offline: 1 item(ns) reenviado(s).'));
      await until(() => pending === 0);
    } finally {
      stop();
      stopFollowing();
    }
  });

  it('leaves the build history and the failure telemetry to their stores, where their readers follow them', async () => {
    await shell();
    const telemetry = await import('../stores/buildTelemetry');
    const builds = await import('../stores/buildHistory');
    await telemetry.recordBuildFailure({ version: '1.21.1', loader: 'Fabric', message: 'falhou', code: 'X' });
    // The readers of the two stores, newest first as the shell read them.
    const seen = { telemetry: [] as { message: string }[], buildHistory: [] as unknown[] };
    const readTelemetry = () => void telemetry.listTelemetryEvents().then((events) => (seen.telemetry = events));
    readTelemetry();
    const stops = [
      telemetry.buildTelemetryStore.subscribe(readTelemetry),
      builds.subscribeBuildHistory((entries) => (seen.buildHistory = entries)),
    ];
    try {
      await until(() => seen.telemetry.length === 1);
      await builds.startBuildHistoryEntry({
        version: '1.21.1',
        loader: 'Fabric',
        modid: 'ruby',
        modName: 'Ruby',
        message: 'Fila',
      });
      await until(() => seen.buildHistory.length === 1);
      await telemetry.recordBuildFailure({ version: '1.21.1', loader: 'Fabric', message: 'de novo', code: 'Y' });
      await until(() => seen.telemetry[0]?.message === 'de novo');
    } finally {
      stops.forEach((stop) => stop());
    }
  });
});

describe('the build availability', () => {
  it('is asked once and becomes the shell flags, with the default reason when none is given', async () => {
    const { loadBuildCapability, BUILD_UNAVAILABLE_TEXT } = await import('./boot');
    const { createShellStore, initialShellState } = await import('./state');
    const cases = [
      { answer: { supported: false, code: 'X', reason: '' }, flags: [false, BUILD_UNAVAILABLE_TEXT] },
      { answer: { supported: false, code: 'X', reason: 'Fila cheia.' }, flags: [false, 'Fila cheia.'] },
      { answer: { supported: true, code: 'Y', reason: '' }, flags: [true, BUILD_UNAVAILABLE_TEXT] },
    ];
    for (const { answer, flags } of cases) {
      const store = createShellStore(initialShellState('web'));
      const capability = vi.fn(async () => answer);
      await loadBuildCapability({ store }, capability);
      expect(capability).toHaveBeenCalledTimes(1);
      expect([store.getState().buildAvailable, store.getState().buildUnavailableReason]).toEqual(flags);
    }
  });
});

describe('a page the shell started again', () => {
  it('opens the project used last from its folder once, says what happened, and a first start does neither', async () => {
    const boot = await import('./boot');
    const { createShellStore, initialShellState } = await import('./state');
    const { installTestShellInfo } = await import('../bridge/testing/globals');
    const { dispatch } = await import('../lib/store');
    const { projectListsLoaded } = await import('../projects/actions');
    for (const pageRestarted of [true, false]) {
      installTestShellInfo({ name: 'VelkorShell', platform: 'linux', version: '0.6.4', pageRestarted });
      const store = createShellStore(initialShellState('desktop'));
      const recent = (path: string) => ({
        name: path,
        modid: 'm',
        path,
        version: '1.21.1',
        loader: 'Fabric',
        lastSavedAt: 1,
      });
      dispatch(store, projectListsLoaded, {
        recentProjects: [recent('/p/ultimo'), recent('/p/antes')],
        recentWorkspaces: [],
      });
      const opened: string[] = [];
      const reported: string[] = [];
      const services = {
        store,
        flows: { openLocalProject: async (path: string) => void opened.push(path) },
        ops: {
          appendActivity: (text: string) => reported.push(`activity ${text}`),
          pushToast: (text: string, type?: string) => reported.push(`${type} ${text}`),
        },
      } as unknown as Parameters<typeof boot.resumeRestartedPage>[0];
      boot.reportPageRestart(services.ops);
      await boot.resumeRestartedPage(services);
      await boot.resumeRestartedPage(services);
      expect(opened).toEqual(pageRestarted ? ['/p/ultimo'] : []);
      expect(reported).toEqual(
        pageRestarted ? [`info ${boot.PAGE_RESTARTED_TOAST}`, `activity ${boot.PAGE_RESTARTED_ACTIVITY}`] : [],
      );
    }
  });
});

describe("the web variant's restore", () => {
  it('adopts the restored session, selects its first file and then counts the shell as restored', async () => {
    const { restoreWebSession } = await import('./boot');
    const { createShellStore, initialShellState } = await import('./state');
    const store = createShellStore(initialShellState('web'));
    const ops = { appendActivity: vi.fn(), pushToast: vi.fn() };
    const mod = { name: 'Ruby', modid: 'ruby', description: '', files: [{ path: 'a.txt', content: 'a' }] };
    restoreWebSession({ store, ops } as never, (actions) => {
      actions.pushToast('Projeto restaurado com sucesso!', 'success');
      return {
        prompt: 'rubis',
        version: '1.21.1',
        loader: 'NeoForge',
        metadata: { name: 'Ruby', author: 'Ana', website: '', license: 'MIT', icon: 'x' },
        generatedMod: mod,
        modHistory: [mod],
        chatMessages: [{ id: '1', role: 'user', text: 'oi', timestamp: 1 }],
        customKnowledge: 'k',
        learnedLessons: 'l',
      };
    });
    const state = store.getState();
    expect(state.restored).toBe(true);
    expect([state.prompt, state.gameVersion, state.loader, state.customKnowledge, state.learnedLessons]).toEqual([
      'rubis',
      '1.21.1',
      'NeoForge',
      'k',
      'l',
    ]);
    expect(state.mod).toEqual(mod);
    expect(state.selectedFile).toEqual(mod.files[0]);
    expect([state.details.name, state.details.author, state.details.icon]).toEqual(['Ruby', 'Ana', null]);
    expect(state.chatMessages).toHaveLength(1);
    expect(ops.pushToast).toHaveBeenCalledWith('Projeto restaurado com sucesso!', 'success');
  });

  it('with nothing to restore only counts the shell as restored', async () => {
    const { restoreWebSession } = await import('./boot');
    const { createShellStore, initialShellState } = await import('./state');
    const store = createShellStore(initialShellState('web'));
    const before = store.getState();
    restoreWebSession({ store, ops: { appendActivity: vi.fn(), pushToast: vi.fn() } } as never);
    expect(store.getState()).toEqual({ ...before, restored: true });
  });
});
