import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { clearDesktopGlobals } from '../bridge/testing/globals';
import { installFakeNative } from '../stores/testing/fakeNative';
import { startServiceStandIn, type ServiceStandIn } from './testing/standIn';

let service: ServiceStandIn;

beforeAll(async () => {
  service = await startServiceStandIn();
  service.addUser('ana@example.com', 'segredo1');
});

afterAll(async () => {
  await service.close();
});

beforeEach(() => {
  service.switches.reset();
  service.log.length = 0;
  installFakeNative().apiBaseUrl = service.url;
});

afterEach(() => {
  clearDesktopGlobals();
});

async function signedInModules() {
  vi.resetModules();
  const client = await import('./sessionClient');
  await client.loginWithPassword('ana@example.com', 'segredo1');
  service.log.length = 0;
  return { sync: await import('./cloudSync'), queue: await import('../stores/offlineQueue') };
}

describe('offline-aware cloud writes', () => {
  it('queue what was written offline and send it later, adopting the remote session id', async () => {
    const { sync, queue } = await signedInModules();
    expect(sync.isCloudOnline(false)).toBe(false);
    const local = await sync.ensureChatSession(false, 'Meu Mod', '1.21.1', 'Fabric');
    expect(local).toMatch(/^offline-session-/);
    await sync.recordChatMessage(false, local, 'user', 'olá', Date.now());
    expect((await queue.getOfflineQueueView()).pendingCount).toBe(2);
    expect(service.log).toEqual([]);

    let chatId = local;
    const activity: string[] = [];
    const flusher = sync.createOfflineFlusher({
      isOnline: () => sync.isCloudOnline(true),
      appendActivity: (line) => activity.push(line),
      currentChatSessionId: () => chatId,
      adoptChatSessionId: (id) => (chatId = id),
    });
    await flusher.flushNow();
    expect(activity).toEqual([
      '🔁 Sincronização offline: 2 item(ns) reenviado(s).',
      '🔄 Sessão offline sincronizada para ID remoto.',
    ]);
    expect(chatId).toMatch(/^[0-9a-f-]{36}$/);
    expect(service.log.map((r) => r.path)).toEqual([
      '/api/desktop/chat/sessions',
      `/api/desktop/chat/sessions/${chatId}/messages`,
    ]);
    // A message recorded later for the local id goes to the remote session at once.
    await sync.recordChatMessage(true, local, 'model', 'oi', Date.now());
    expect(service.log.at(-1)?.path).toBe(`/api/desktop/chat/sessions/${chatId}/messages`);
    expect((await queue.getOfflineQueueView()).pendingCount).toBe(0);
  });

  it('keep a failed write queued and report it', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { sync, queue } = await signedInModules();
    const mod = { name: 'M', modid: 'm', description: '', files: [] };
    service.switches.failNext('/api/desktop/projects', 500, { error: 'indisponível' }, 2);
    await sync.recordModHistory(true, mod, '1.21.1', 'Fabric', 'p');
    expect((await queue.getOfflineQueueView()).items.map((item) => item.mergeKey)).toEqual(['m:1.21.1:Fabric']);
    const activity: string[] = [];
    await sync.createOfflineFlusher({ isOnline: () => true, appendActivity: (line) => activity.push(line) }).flushNow();
    expect(activity).toEqual(['⚠️ Sincronização offline: 1 item(ns) ainda pendente(s).']);
    const [item] = (await queue.getOfflineQueueView()).items;
    expect([item.attempts, item.lastError]).toEqual([1, 'Falha ao sincronizar projeto.']);
    expect(console.error).toHaveBeenCalledWith('Erro ao salvar mod no histórico (desktop API):', 'indisponível');
  });
});
