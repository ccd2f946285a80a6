import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred } from '../bridge/testing/fakeTransport';
import { clearDesktopGlobals, installTestBridge } from '../bridge/testing/globals';

type Api = typeof import('./api');

// The service base is process-wide state; every test starts from a freshly loaded module.
async function freshApi(): Promise<Api> {
  vi.resetModules();
  return import('./api');
}

function installRuntimeConfig(getRuntimeConfig: () => Promise<unknown>) {
  const bridge = installTestBridge({ getRuntimeConfig: vi.fn(getRuntimeConfig) });
  return bridge.getRuntimeConfig as unknown as ReturnType<typeof vi.fn>;
}

const fetchMock = vi.fn(async () => new Response('{}'));

beforeEach(() => {
  fetchMock.mockClear();
  vi.stubGlobal('fetch', fetchMock);
});

afterEach(() => {
  clearDesktopGlobals();
});

describe('normalizeApiPath and setApiBaseOverride', () => {
  it.each([
    ['/api/desktop/me', '/api/desktop/me'],
    ['api/desktop/me', '/api/desktop/me'],
    ['', '/'],
  ])('normalizeApiPath(%j) is %j', async (path, expected) => {
    const api = await freshApi();
    expect(api.normalizeApiPath(path)).toBe(expected);
  });

  it.each([
    ['  https://svc.test///  ', 'https://svc.test'],
    ['https://svc.test/base/', 'https://svc.test/base'],
    ['   ', ''],
    ['/', ''],
  ])('setApiBaseOverride(%j) leaves the base %j', async (text, expected) => {
    const api = await freshApi();
    api.setApiBaseOverride('https://before.test');
    api.setApiBaseOverride(text);
    expect(api.resolveApiBaseUrl()).toBe(expected);
  });
});

describe('resolveApiBaseUrl with build-time settings', () => {
  const stable = 'https://stable.test/';
  it.each([
    ['(unset)', undefined, { STABLE: stable }, 'https://stable.test'],
    ['beta', ' BETA ', { STABLE: stable, BETA: 'https://beta.test//' }, 'https://beta.test'],
    ['dev', 'dev', { STABLE: stable, DEV: 'https://dev.test' }, 'https://dev.test'],
    ['dev without its address', 'dev', { STABLE: stable, DEV: '  ' }, 'https://stable.test'],
    ['an unknown channel', 'nightly', { STABLE: stable, BETA: 'https://beta.test' }, 'https://stable.test'],
    ['nothing configured', 'beta', {}, ''],
  ])('channel %s', async (_label, channel, bases: Record<string, string>, expected) => {
    if (channel !== undefined) vi.stubEnv('NEXT_PUBLIC_VELKOR_API_CHANNEL', channel);
    for (const [name, value] of Object.entries(bases)) vi.stubEnv(`NEXT_PUBLIC_VELKOR_API_BASE_URL_${name}`, value);
    const api = await freshApi();
    expect(api.resolveApiBaseUrl()).toBe(expected);
  });

  it('the override wins over the build-time address', async () => {
    vi.stubEnv('NEXT_PUBLIC_VELKOR_API_BASE_URL_STABLE', 'https://stable.test');
    const api = await freshApi();
    api.setApiBaseOverride('http://127.0.0.1:4010/');
    expect(api.apiUrl('api/item-icon')).toBe('http://127.0.0.1:4010/api/item-icon');
  });
});

describe('apiFetch', () => {
  it('without bridge or settings uses a relative URL and includes credentials', async () => {
    const api = await freshApi();
    await api.apiFetch('api/desktop/me', { method: 'POST', headers: { a: 'b' } });
    expect(fetchMock).toHaveBeenCalledWith('/api/desktop/me', {
      method: 'POST',
      headers: { a: 'b' },
      credentials: 'include',
    });
  });

  it('keeps credentials the caller chose and does not change the caller options', async () => {
    const api = await freshApi();
    const init: RequestInit = { credentials: 'omit' };
    await api.apiFetch('/x', init);
    expect(fetchMock).toHaveBeenCalledWith('/x', { credentials: 'omit' });
    const plain: RequestInit = {};
    await api.apiFetch('/y', plain);
    expect(plain).toEqual({});
  });

  it('loads the runtime base once before the first desktop request; trailing slashes collapse', async () => {
    const getRuntimeConfig = installRuntimeConfig(async () => ({
      channel: 'stable',
      apiBaseUrl: ' http://127.0.0.1:4010/// ',
    }));
    const api = await freshApi();
    await api.apiFetch('/api/desktop/me');
    await api.apiFetch('api/desktop/history');
    expect(fetchMock.mock.calls.map((c) => (c as unknown[])[0])).toEqual([
      'http://127.0.0.1:4010/api/desktop/me',
      'http://127.0.0.1:4010/api/desktop/history',
    ]);
    expect(getRuntimeConfig).toHaveBeenCalledTimes(1);
  });

  it('a failed load is ignored and not retried', async () => {
    const getRuntimeConfig = installRuntimeConfig(async () => {
      throw 'Falha ao ler configuração';
    });
    const api = await freshApi();
    api.setApiBaseOverride('http://127.0.0.1:5000');
    await api.apiFetch('/a');
    await api.loadRuntimeApiBase();
    expect(fetchMock).toHaveBeenCalledWith('http://127.0.0.1:5000/a', { credentials: 'include' });
    expect(getRuntimeConfig).toHaveBeenCalledTimes(1);
  });

  it('an empty apiBaseUrl keeps the current base', async () => {
    installRuntimeConfig(async () => ({ channel: 'stable', apiBaseUrl: ' / ' }));
    const api = await freshApi();
    api.setApiBaseOverride('http://127.0.0.1:5000');
    await api.loadRuntimeApiBase();
    expect(api.resolveApiBaseUrl()).toBe('http://127.0.0.1:5000');
  });

  it('a request made while another one is loading the base waits for that same load', async () => {
    const config = deferred<unknown>();
    const getRuntimeConfig = installRuntimeConfig(() => config.promise);
    const api = await freshApi();
    const first = api.apiFetch('/first');
    const second = api.apiFetch('/second');
    await Promise.resolve();
    expect(fetchMock).not.toHaveBeenCalled();
    config.resolve({ apiBaseUrl: 'http://127.0.0.1:4010' });
    await Promise.all([first, second]);
    expect(fetchMock.mock.calls.map((c) => (c as unknown[])[0])).toEqual([
      'http://127.0.0.1:4010/first',
      'http://127.0.0.1:4010/second',
    ]);
    expect(getRuntimeConfig).toHaveBeenCalledTimes(1);
  });

  it('outside the desktop runtime the configuration is never read', async () => {
    const api = await freshApi();
    await api.apiFetch('/a');
    expect(api.resolveApiBaseUrl()).toBe('');
    // A bridge installed later is still consulted by an explicit load, since none ran yet.
    const getRuntimeConfig = installRuntimeConfig(async () => ({ apiBaseUrl: 'http://127.0.0.1:1' }));
    await api.loadRuntimeApiBase();
    expect(getRuntimeConfig).toHaveBeenCalledTimes(1);
    expect(api.apiUrl('/b')).toBe('http://127.0.0.1:1/b');
  });
});
