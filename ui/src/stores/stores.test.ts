import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { clearDesktopGlobals } from '../bridge/testing/globals';
import { installFakeNative, type FakeNative } from './testing/fakeNative';

// The stores hold module-wide state (their memory copies and loads): every test starts from fresh modules.
async function fresh() {
  vi.resetModules();
  return {
    telemetry: await import('./buildTelemetry'),
    history: await import('./buildHistory'),
    queue: await import('./offlineQueue'),
    projectUi: await import('./projectUiState'),
    desktopState: await import('./desktopState'),
  };
}

const settle = async () => {
  for (let i = 0; i < 20; i += 1) await Promise.resolve();
};

let native: FakeNative;

beforeEach(() => {
  localStorage.clear();
  native = installFakeNative();
});

afterEach(() => {
  clearDesktopGlobals();
  localStorage.clear();
});

describe('hashProjectPath', () => {
  it.each([
    ['C:\\Projetos\\Meu-Mod', 'eaea922c'],
    ['  c:\\projetos\\meu-mod  ', 'eaea922c'],
    ['', '811c9dc5'],
    ['a', 'e40c292c'],
  ])('%j → %s', async (path, hash) => {
    const { projectUi } = await fresh();
    expect(projectUi.hashProjectPath(path)).toBe(hash);
  });

  it('names the state key after the hash', async () => {
    const { projectUi } = await fresh();
    expect(projectUi.projectUiStateKey('C:\\Projetos\\Meu-Mod')).toBe('workspace.project-state.eaea922c');
  });
});

describe('store limits', () => {
  it('keeps the newest 400 failures and the newest 120 builds', async () => {
    const { telemetry, history } = await fresh();
    const now = vi.spyOn(Date, 'now');
    for (let i = 0; i < 401; i += 1) {
      now.mockReturnValue(1_000 + i);
      await telemetry.recordBuildFailure({ version: '1.21.1', loader: 'Fabric', message: `falha ${i}` });
    }
    const failures = await telemetry.listTelemetryEvents();
    expect(failures).toHaveLength(400);
    expect(failures[0].message).toBe('falha 400');
    expect(failures.at(-1)?.message).toBe('falha 1');

    for (let i = 0; i < 121; i += 1) {
      now.mockReturnValue(5_000 + i);
      await history.startBuildHistoryEntry({ version: 'v', loader: 'l', modid: 'm', modName: `b${i}`, message: '' });
    }
    const builds = await history.listBuildHistory();
    expect(builds).toHaveLength(120);
    expect([builds[0].modName, builds.at(-1)?.modName]).toEqual(['b120', 'b1']);
    await settle();
    expect(JSON.parse(native.state.get('build-history-v1') ?? '{}').entries).toHaveLength(120);
  });

  it('keeps the newest 500 queued items, merging saved mods and not chat messages', async () => {
    const { queue } = await fresh();
    for (let i = 0; i < 501; i += 1) {
      await queue.enqueueChatMessage({ sessionId: 's', role: 'user', content: 'oi', timestamp: i });
    }
    let view = await queue.getOfflineQueueView();
    expect(view.pendingCount).toBe(500);
    expect(view.items[0].timestamp).toBe(1);

    await queue.clearOfflineQueue();
    const mod = { name: 'M', modid: 'm', description: '', files: [] };
    await queue.enqueueModHistory({ mod, version: '1.21.1', loader: 'Fabric', prompt: 'velho', timestamp: 1 });
    await queue.enqueueModHistory({ mod, version: '1.21.1', loader: 'Fabric', prompt: 'novo', timestamp: 2 });
    await queue.enqueueModHistory({ mod, version: '1.21.1', loader: 'NeoForge', prompt: 'outro', timestamp: 3 });
    await queue.enqueueChatMessage({ sessionId: 's', role: 'user', content: 'igual', timestamp: 4 });
    await queue.enqueueChatMessage({ sessionId: 's', role: 'user', content: 'igual', timestamp: 4 });
    view = await queue.getOfflineQueueView();
    expect(view.items.map((item) => [item.type, item.mergeKey ?? null])).toEqual([
      ['mod_history', 'm:1.21.1:Fabric'],
      ['mod_history', 'm:1.21.1:NeoForge'],
      ['chat_message', null],
      ['chat_message', null],
    ]);
    expect(view.items[0].payload).toMatchObject({ prompt: 'novo' });
  });

  it('keeps the last 200 chat messages and 240 log entries of a project', async () => {
    const { projectUi, desktopState } = await fresh();
    const many = (n: number) => Array.from({ length: n }, (_, i) => ({ i }));
    projectUi.writeProjectUiState({
      projectPath: 'C:\\Projetos\\Meu-Mod',
      chatMessages: many(300),
      customKnowledge: '',
      learnedLessons: '',
      activeTab: 'files',
      mobileView: 'editor',
      selectedFilePath: null,
      isChatPanelOpen: false,
      showHistory: false,
      logs: many(300),
      metadataDraft: {},
    });
    await desktopState.queueDesktopStateWrite('other', 'x');
    const stored = await projectUi.readProjectUiState('c:\\projetos\\meu-mod');
    expect(stored?.chatMessages).toHaveLength(200);
    expect(stored?.chatMessages?.[0]).toEqual({ i: 100 });
    expect(stored?.logs).toHaveLength(240);
    expect(stored?.logs?.[0]).toEqual({ i: 60 });
  });

  it("keeps each other account's part of a project within the same limits", async () => {
    const { projectUi, desktopState } = await fresh();
    const many = (n: number) => Array.from({ length: n }, (_, i) => ({ i }));
    const part = { chatMessages: many(300), customKnowledge: 'k', learnedLessons: '', prompt: 'p', logs: many(300) };
    projectUi.writeProjectUiState({
      projectPath: '/p',
      chatMessages: [],
      customKnowledge: '',
      learnedLessons: '',
      otherAccounts: { 'user-bia': part },
      activeTab: 'files',
      mobileView: 'editor',
      selectedFilePath: null,
      isChatPanelOpen: false,
      showHistory: false,
      logs: [],
      metadataDraft: {},
    });
    await desktopState.queueDesktopStateWrite('other', 'x');
    const kept = (await projectUi.readProjectUiState('/p'))?.otherAccounts?.['user-bia'];
    expect(kept).toMatchObject({ customKnowledge: 'k', prompt: 'p' });
    expect(kept?.chatMessages).toHaveLength(200);
    expect(kept?.logs?.[0]).toEqual({ i: 60 });
  });
});

describe('store persistence', () => {
  it('sends the writes of one key one at a time, only the newest waiting one', async () => {
    const { telemetry } = await fresh();
    await telemetry.listTelemetryEvents();
    native.hold('state_store_write');
    for (const message of ['a', 'b', 'c']) {
      await telemetry.recordBuildFailure({ version: 'v', loader: 'l', message });
    }
    const writes = () => native.calls.filter((call) => call.cmd === 'state_store_write');
    const sent = (i: number) =>
      JSON.parse((writes()[i].args?.payload as { value: string }).value).failures.map(
        (f: { message: string }) => f.message,
      );
    expect(writes()).toHaveLength(1);
    expect(sent(0)).toEqual(['a']);
    await native.release('state_store_write');
    expect(writes()).toHaveLength(2);
    expect(sent(1)).toEqual(['c', 'b', 'a']);
    await native.release('state_store_write');
    expect(writes()).toHaveLength(2);
    expect(JSON.parse(native.state.get('build-telemetry-v1') ?? '').failures).toHaveLength(3);
  });

  it('lets a change made during the load wait for it, so the loaded data stays', async () => {
    native.state.set('build-telemetry-v1', JSON.stringify({ failures: [{ id: 'telemetry-old', timestamp: 1 }] }));
    const { telemetry } = await fresh();
    native.hold('state_store_read');
    const recorded = telemetry.recordBuildFailure({ version: 'v', loader: 'l', message: 'nova' });
    const listed = telemetry.listTelemetryEvents();
    await settle();
    expect(native.calls.filter((call) => call.cmd === 'state_store_read')).toHaveLength(1);
    await native.release('state_store_read');
    await recorded;
    expect((await listed).map((f) => f.id)).toContain('telemetry-old');
    expect((await telemetry.listTelemetryEvents()).map((f) => f.message)).toEqual(['nova', undefined]);
  });

  it('moves a legacy browser copy into the state store once and removes it', async () => {
    const legacy = { entries: [{ id: 'build-1', startedAt: 5, modName: 'Antigo' }, { nope: true }] };
    localStorage.setItem('velkor_build_history_v1', JSON.stringify(legacy));
    const { history } = await fresh();
    expect((await history.listBuildHistory()).map((e) => e.modName)).toEqual(['Antigo']);
    expect(JSON.parse(native.state.get('build-history-v1') ?? '')).toEqual({ entries: [legacy.entries[0]] });
    expect(localStorage.getItem('velkor_build_history_v1')).toBeNull();
  });

  it('removes an unreadable legacy copy, and keeps one the state store would not take', async () => {
    localStorage.setItem('velkor_offline_sync_queue_v1', '{quebrado');
    localStorage.setItem('velkor_build_telemetry_v1', JSON.stringify({ failures: [{ id: 't', timestamp: 1 }] }));
    native.failures.set('state_store_write', 'Acesso negado');
    const { queue, telemetry } = await fresh();
    expect((await queue.getOfflineQueueView()).pendingCount).toBe(0);
    expect(localStorage.getItem('velkor_offline_sync_queue_v1')).toBeNull();
    expect(await telemetry.listTelemetryEvents()).toHaveLength(1);
    expect(localStorage.getItem('velkor_build_telemetry_v1')).not.toBeNull();
  });

  it('tells subscribers at once, after the load and after each change', async () => {
    native.state.set('build-history-v1', JSON.stringify({ entries: [{ id: 'build-a', startedAt: 1 }] }));
    const { history } = await fresh();
    const seen: string[][] = [];
    const stop = history.subscribeBuildHistory((entries) => {
      seen.push(entries.map((e) => e.id));
      throw new Error('um ouvinte com defeito');
    });
    await settle();
    const started = await history.startBuildHistoryEntry({
      version: 'v',
      loader: 'l',
      modid: 'm',
      modName: 'n',
      message: '',
    });
    stop();
    await history.clearBuildHistory();
    expect(seen).toEqual([[], ['build-a'], [started.id, 'build-a']]);
  });

  it('without the bridge keeps the records in browser storage', async () => {
    clearDesktopGlobals();
    const { telemetry } = await fresh();
    await telemetry.recordBuildFailure({ version: 'v', loader: 'l', message: 'web' });
    expect(JSON.parse(localStorage.getItem('velkor_build_telemetry_v1') ?? '').failures[0].message).toBe('web');
    expect(native.calls).toEqual([]);
  });
});

describe('build history entries', () => {
  it('stamps the end and the duration of a finished build', async () => {
    const { history } = await fresh();
    const now = vi.spyOn(Date, 'now').mockReturnValue(10_000);
    const entry = await history.startBuildHistoryEntry({
      version: 'v',
      loader: 'l',
      modid: 'm',
      modName: 'n',
      message: '',
    });
    expect(entry).toMatchObject({ status: 'running', phase: 'queue', startedAt: 10_000 });
    expect(entry.id).toMatch(/^build-/);
    now.mockReturnValue(12_500);
    expect(await history.updateBuildHistoryEntry(entry.id, { status: 'success', phase: 'completed' })).toMatchObject({
      finishedAt: 12_500,
      durationMs: 2_500,
    });
    expect(await history.updateBuildHistoryEntry(entry.id, { finishedAt: 1, durationMs: undefined })).toMatchObject({
      durationMs: 0,
    });
    expect(await history.updateBuildHistoryEntry('build-nenhum', { status: 'failed' })).toBeNull();
  });
});

describe('flushOfflineQueue', () => {
  const senders = () => ({
    saveChatSession: vi.fn(async () => null as string | null),
    saveChatMessage: vi.fn(async () => false),
    saveModHistory: vi.fn(async () => true),
  });

  it('keeps the messages of a session that failed, sent with the local id, one attempt more', async () => {
    const { queue } = await fresh();
    const local = queue.newLocalSessionId();
    expect(local).toMatch(/^offline-session-/);
    await queue.enqueueChatSession({ localSessionId: local, modName: 'M', version: 'v', loader: 'l', timestamp: 1 });
    await queue.enqueueChatMessage({ sessionId: local, role: 'user', content: 'a', timestamp: 2 });
    await queue.enqueueChatMessage({ sessionId: local, role: 'model', content: 'b', timestamp: 3 });
    const send = senders();
    expect(await queue.flushOfflineQueue(send)).toEqual({ processed: 3, succeeded: 0, failed: 3 });
    expect(send.saveChatMessage.mock.calls.map((call) => (call as unknown[])[0])).toEqual([local, local]);
    const view = await queue.getOfflineQueueView();
    expect(view.items.map((item) => [item.attempts, item.lastError])).toEqual([
      [1, 'Falha ao sincronizar sessão.'],
      [1, 'Falha ao sincronizar mensagem.'],
      [1, 'Falha ao sincronizar mensagem.'],
    ]);
  });

  it('maps a synchronised session to its remote id and keeps items queued during the flush', async () => {
    const { queue } = await fresh();
    await queue.enqueueChatSession({
      localSessionId: 'offline-s',
      modName: 'M',
      version: 'v',
      loader: 'l',
      timestamp: 1,
    });
    await queue.enqueueChatMessage({ sessionId: 'offline-s', role: 'user', content: 'a', timestamp: 2 });
    const send = senders();
    send.saveChatSession.mockImplementation(async () => {
      await queue.enqueueChatMessage({ sessionId: 'offline-s', role: 'user', content: 'durante', timestamp: 9 });
      return 'remoto-1';
    });
    send.saveChatMessage.mockResolvedValue(true);
    expect(await queue.flushOfflineQueue(send)).toEqual({ processed: 2, succeeded: 2, failed: 0 });
    expect(send.saveChatMessage).toHaveBeenCalledWith('remoto-1', 'user', 'a', 2);
    const view = await queue.getOfflineQueueView();
    expect(view.sessionIdMap).toEqual({ 'offline-s': 'remoto-1' });
    expect(view.items.map((item) => item.payload)).toEqual([
      { sessionId: 'offline-s', role: 'user', content: 'durante', timestamp: 9 },
    ]);
  });

  it("sends an account's items only for it, and stops when another account signs in meanwhile", async () => {
    const { queue } = await fresh();
    const mod = { name: 'M', modid: 'm', description: '', files: [] };
    await queue.enqueueModHistory({ mod, version: 'v', loader: 'l', prompt: 'pedido da Ana', timestamp: 1 }, 'ana');
    await queue.enqueueChatMessage({ sessionId: 's', role: 'user', content: 'da Bia', timestamp: 2 }, 'bia');
    // An item queued before items named their account goes with whoever sends the queue.
    await queue.enqueueChatMessage({ sessionId: 's', role: 'user', content: 'antiga', timestamp: 3 });
    await queue.enqueueChatMessage({ sessionId: 's', role: 'user', content: 'da Ana', timestamp: 4 }, 'ana');
    expect((await queue.getOfflineQueueView('bia')).items.map((item) => item.timestamp)).toEqual([2, 3]);

    const send = senders();
    send.saveChatMessage.mockResolvedValue(true);
    expect(await queue.flushOfflineQueue(send, 'bia')).toEqual({ processed: 2, succeeded: 2, failed: 0 });
    expect(send.saveModHistory).not.toHaveBeenCalled();
    expect(send.saveChatMessage.mock.calls.map((call) => (call as unknown[])[2])).toEqual(['da Bia', 'antiga']);

    // Ana's flush: the account changes after her first item, the second waits for her.
    let signedIn = 'ana';
    send.saveModHistory.mockImplementation(async () => {
      signedIn = 'bia';
      return true;
    });
    expect(await queue.flushOfflineQueue(send, 'ana', () => signedIn)).toEqual({
      processed: 1,
      succeeded: 1,
      failed: 0,
    });
    expect((await queue.getOfflineQueueView()).items.map((item) => [item.timestamp, item.attempts])).toEqual([[4, 0]]);

    // "Limpar fila" of another account leaves them.
    await queue.clearOfflineQueue('bia');
    expect((await queue.getOfflineQueueView()).pendingCount).toBe(1);
    await queue.clearOfflineQueue('ana');
    expect((await queue.getOfflineQueueView()).pendingCount).toBe(0);
  });
});

describe('buildTelemetryReport', () => {
  it('counts causes and UTC days over the window, today last', async () => {
    const { telemetry } = await fresh();
    const now = Date.UTC(2026, 11, 16, 10, 0, 0);
    const day = 86_400_000;
    const entry = (timestamp: number, fields: Partial<{ code: string; mainCause: string; message: string }>) => ({
      id: `telemetry-${timestamp}`,
      timestamp,
      version: 'v',
      loader: 'l',
      code: '',
      mainCause: '',
      message: '',
      ...fields,
    });
    const report = telemetry.buildTelemetryReport(
      [
        entry(now, { code: ' JAR_BUILD_JAVA_MISSING ' }),
        entry(now - 1, { code: 'JAR_BUILD_JAVA_MISSING' }),
        entry(now - day, { mainCause: 'cannot find symbol' }),
        entry(now - 2 * day, { message: `${'x'.repeat(100)}` }),
        entry(now - 3 * day, {}),
        entry(now - 20 * day, { code: 'ANTIGO' }),
      ],
      14,
      now,
    );
    expect(report.topCauses).toEqual([
      { label: 'JAR_BUILD_JAVA_MISSING', count: 2 },
      { label: 'cannot find symbol', count: 1 },
      { label: 'x'.repeat(80), count: 1 },
      { label: 'unknown', count: 1 },
    ]);
    expect(report.byDay).toHaveLength(14);
    expect(report.byDay[0].day).toBe('2026-12-03');
    expect(report.byDay.slice(-4)).toEqual([
      { day: '2026-12-13', count: 1 },
      { day: '2026-12-14', count: 1 },
      { day: '2026-12-15', count: 1 },
      { day: '2026-12-16', count: 2 },
    ]);
  });
});
