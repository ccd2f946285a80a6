import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { clearDesktopGlobals } from '../bridge/testing/globals';
import { installFakeNative, type FakeNative } from '../stores/testing/fakeNative';
import { authErrorText, composeAuthError, parseOAuthCallback } from './authText';
import { startServiceStandIn, type ServiceStandIn } from './testing/standIn';

type Client = typeof import('./sessionClient');
type History = typeof import('./cloudHistory');

let service: ServiceStandIn;
let native: FakeNative;

beforeAll(async () => {
  service = await startServiceStandIn();
  service.addUser('ana@example.com', 'segredo1');
});

afterAll(async () => {
  await service.close();
});

beforeEach(() => {
  localStorage.clear();
  service.switches.reset();
  service.log.length = 0;
  native = installFakeNative();
  native.apiBaseUrl = `${service.url}/`;
});

afterEach(() => {
  clearDesktopGlobals();
});

// The session and the service base are page-wide: each test starts from freshly loaded modules.
async function fresh(): Promise<{ client: Client; history: History }> {
  vi.resetModules();
  return { client: await import('./sessionClient'), history: await import('./cloudHistory') };
}

async function signedIn(email = 'ana@example.com') {
  const modules = await fresh();
  service.addUser(email, 'segredo1');
  await modules.client.loginWithPassword(email, 'segredo1');
  service.log.length = 0;
  return modules;
}

const bodyOf = (request: { body: string }) => JSON.parse(request.body);

describe('composeAuthError, authErrorText and parseOAuthCallback', () => {
  it.each<[unknown, number, string | undefined, string]>([
    [{ error: 'x', code: 'E1', details: { reason: 'y' } }, 400, undefined, 'x | code=E1 | cause=y'],
    [{ message: ' m ', details: ' texto ' }, 400, 'f', 'm | cause=texto'],
    [{ error: '  ', details: { cause: '', error: 'e2' } }, 500, 'Falha.', 'Falha. | cause=e2'],
    [null, 503, undefined, 'Falha na autenticação (status 503).'],
  ])('composeAuthError(%j, %i)', (body, status, fallback, expected) => {
    expect(composeAuthError(body, status, fallback)).toBe(expected);
  });

  it.each<[unknown, string]>([
    [new Error(' quebrou '), 'quebrou'],
    ['  texto  ', 'texto'],
    [{ error: 'e', details: 'd' }, 'e'],
    [{ details: 'd' }, 'd'],
    [new Error('  '), 'reserva'],
    [42, 'reserva'],
  ])('authErrorText(%j)', (error, expected) => {
    expect(authErrorText(error, 'reserva')).toBe(expected);
  });

  it.each<[string, ReturnType<typeof parseOAuthCallback>]>([
    [
      'velkor://auth/callback?error=access_denied&error_description=cancelado',
      { code: '', state: '', handoff: '', error: 'access_denied', errorDescription: 'cancelado' },
    ],
    [
      'velkor://auth/callback?desktop_handoff=%20h1%20&state=s',
      { code: '', state: 's', handoff: 'h1', error: '', errorDescription: '' },
    ],
    [
      ' velkor://auth/callback?handoff=a&desktop_handoff=b ',
      { code: '', state: '', handoff: 'a', error: '', errorDescription: '' },
    ],
    ['abc', { code: 'abc', state: '', handoff: '', error: '', errorDescription: '' }],
    ['x?code=c1&state=s1', { code: 'c1', state: 's1', handoff: '', error: '', errorDescription: '' }],
    ['   ', null],
  ])('parseOAuthCallback(%j)', (text, expected) => {
    expect(parseOAuthCallback(text)).toEqual(expected);
  });
});

describe('sign-in against the stand-in', () => {
  it('keeps the session in the protected store only, and answers the user', async () => {
    const { client } = await fresh();
    const user = await client.loginWithPassword('ana@example.com', 'segredo1');
    expect(user.email).toBe('ana@example.com');
    const [login] = service.requests('/api/desktop/auth/login');
    expect(bodyOf(login)).toEqual({ email: 'ana@example.com', password: 'segredo1' });
    expect(login.headers['content-type']).toBe('application/json');
    expect(native.session).toEqual({
      accessToken: client.getAccessToken(),
      refreshToken: client.getRefreshToken(),
      userJson: JSON.stringify(user),
    });
    expect(client.getAccessToken()).toMatch(/^at-/);
    // Nothing of the session anywhere else.
    expect(localStorage.length).toBe(0);
    expect(native.state.size).toBe(0);
  });

  it.each<[string, () => void, string]>([
    ['a wrong password', () => undefined, 'Email ou senha inválidos. | code=INVALID_CREDENTIALS'],
    [
      'an answer without a session',
      () => service.switches.failNext('/api/desktop/auth/login', 200, { user: { id: 'u' } }),
      'Falha ao autenticar (status 200).',
    ],
  ])('login fails with %s', async (_label, arrange, text) => {
    arrange();
    const { client } = await fresh();
    await expect(client.loginWithPassword('ana@example.com', 'errada')).rejects.toThrow(text);
    expect(native.session).toBeNull();
  });

  it('registration answered 202 without a session asks for the e-mail confirmation', async () => {
    const { client } = await fresh();
    service.switches.confirmEmail = true;
    await expect(client.registerAccount('novo@example.com', 'segredo1')).rejects.toThrow(
      'Confirme o email enviado para concluir.',
    );
    service.switches.failNext('/api/desktop/auth/register', 202, { user: { id: 'u2' } });
    await expect(client.registerAccount('outro@example.com', 'segredo1')).rejects.toThrow(
      'Conta criada. Confirme o email para concluir o login.',
    );
    service.switches.confirmEmail = false;
    expect((await client.registerAccount('terceiro@example.com', 'segredo1')).email).toBe('terceiro@example.com');
    expect(native.session?.accessToken).toBe(client.getAccessToken());
  });

  it('a service that cannot be reached gives the connection failure', async () => {
    native.apiBaseUrl = 'http://127.0.0.1:9';
    const { client } = await fresh();
    const failure = client.loginWithPassword('ana@example.com', 'segredo1');
    await expect(failure).rejects.toThrow(/\S/);
    await expect(failure).rejects.not.toThrow('Email ou senha');
  });

  it('Google sign-in tries the second start endpoint after the first fails', async () => {
    const { client } = await fresh();
    service.switches.failNext('/api/auth/google/start', 500, { error: 'indisponível' });
    const url = await client.startGoogleSignIn();
    expect(url.startsWith(`${service.url}/google/authorize?state=`)).toBe(true);
    expect(service.log.map((r) => [r.path, r.status, bodyOf(r)])).toEqual([
      ['/api/auth/google/start', 500, { next: '/studio', desktop: true }],
      ['/api/desktop/auth/google/start', 200, { next: '/studio', desktop: false }],
    ]);
  });

  it('both Google start endpoints failing gives one text; an address that is not a web page is refused', async () => {
    const { client } = await fresh();
    service.switches.failNext('/api/auth/google/start', 500, { error: 'primeiro', code: 'A' });
    service.switches.failNext('/api/desktop/auth/google/start', 200, { url: 'file:///etc/passwd' });
    await expect(client.startGoogleSignIn()).rejects.toThrow(
      'primeiro | code=A | fallback=Falha ao iniciar OAuth com Google.',
    );
  });

  it('exchanges a Google code and a hand-over once each', async () => {
    const { client } = await fresh();
    const code = service.issueGoogleCode('gui@example.com', 'st');
    expect((await client.exchangeGoogleCode(code, 'st')).email).toBe('gui@example.com');
    await expect(client.exchangeGoogleCode(code, 'st')).rejects.toThrow(
      'Código OAuth inválido ou já usado. | code=INVALID_CODE',
    );
    const handoff = service.issueHandoff('web@example.com');
    expect((await client.exchangeWebHandoff(handoff)).email).toBe('web@example.com');
    expect(JSON.parse(native.session?.userJson ?? '{}').email).toBe('web@example.com');
  });
});

describe('the stored session', () => {
  it('moves legacy browser keys with both tokens into the protected store and removes them', async () => {
    localStorage.setItem('velkor_desktop_access_token', ' at-legado ');
    localStorage.setItem('velkor_desktop_refresh_token', 'rt-legado');
    localStorage.setItem('velkor_desktop_user', '{"id":"u1","email":"a@b.c"}');
    const { client } = await fresh();
    await Promise.all([client.ensureSessionLoaded(), client.ensureSessionLoaded()]);
    expect(native.calls.filter((c) => c.cmd === 'auth_secure_get_session')).toHaveLength(1);
    expect(native.session).toEqual({
      accessToken: 'at-legado',
      refreshToken: 'rt-legado',
      userJson: '{"id":"u1","email":"a@b.c"}',
    });
    expect(client.getCachedUser()).toEqual({ id: 'u1', email: 'a@b.c' });
    expect(localStorage.length).toBe(0);
  });

  it('removes legacy keys with only an access token without moving them', async () => {
    localStorage.setItem('velkor_desktop_access_token', 'at-so');
    localStorage.setItem('velkor_desktop_user', '{"id":"u1"}');
    const { client } = await fresh();
    await client.ensureSessionLoaded();
    expect(native.session).toBeNull();
    expect(client.getAccessToken()).toBe('');
    expect(localStorage.length).toBe(0);
  });

  it('a protected store that fails counts as no session', async () => {
    native.session = { accessToken: 'a', refreshToken: 'r', userJson: null };
    native.failures.set('auth_secure_get_session', 'DPAPI falhou: status exit code: 1');
    const { client } = await fresh();
    await client.ensureSessionLoaded();
    expect(client.getRefreshToken()).toBe('');
    expect(await client.fetchCurrentUser()).toBeNull();
  });
});

describe('requests with the session', () => {
  it('a 401 is answered by one refresh and one repeat of the same request', async () => {
    const { client, history } = await signedIn();
    const firstRefresh = client.getRefreshToken();
    service.expireAccessTokens();
    expect(await history.saveChatSession('Meu Mod', '1.21.1', 'Fabric')).toMatch(/[0-9a-f-]{36}/);
    expect(service.log.map((r) => [r.method, r.path, r.status])).toEqual([
      ['POST', '/api/desktop/chat/sessions', 401],
      ['POST', '/api/desktop/auth/refresh', 200],
      ['POST', '/api/desktop/chat/sessions', 201],
    ]);
    expect(service.log[0].body).toBe(service.log[2].body);
    expect(bodyOf(service.log[1])).toEqual({ refreshToken: firstRefresh });
    expect(service.log[2].headers.authorization).toBe(`Bearer ${client.getAccessToken()}`);
    expect(native.session?.refreshToken).toBe(client.getRefreshToken());
    expect(client.getRefreshToken()).not.toBe(firstRefresh);
  });

  it('requests that meet a 401 together share one refresh of the rotating token', async () => {
    const { client, history } = await signedIn();
    service.expireAccessTokens();
    const mod = { name: 'M', modid: 'm', description: '', files: [] };
    const results = await Promise.all([
      history.saveModHistory(mod, '1.21.1', 'Fabric', 'p'),
      history.saveChatSession('M', '1.21.1', 'Fabric'),
      client.fetchCurrentUser(),
    ]);
    expect(results[0]).toBe(true);
    expect(results[1]).toBeTruthy();
    expect(results[2]?.email).toBe('ana@example.com');
    expect(service.requests('/api/desktop/auth/refresh')).toHaveLength(1);
  });

  it('a profile request answered 401 twice clears the session and fails', async () => {
    const { client } = await signedIn();
    service.switches.failNext('/api/desktop/me', 401, { error: 'Sessão expirada.' }, 2);
    await expect(client.fetchCurrentUser()).rejects.toThrow('Sessão expirada.');
    expect(service.log.map((r) => r.path)).toEqual(['/api/desktop/me', '/api/desktop/auth/refresh', '/api/desktop/me']);
    expect(client.getAccessToken()).toBe('');
    expect(native.session).toBeNull();
  });

  it('a refused refresh clears the session; the cloud call answers the 401 and logs it', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { client, history } = await signedIn();
    service.expireAccessTokens();
    service.switches.failNext('/api/desktop/auth/refresh', 401, { error: 'Refresh token inválido.' });
    expect(await history.listChatSessions()).toEqual([]);
    expect(error).toHaveBeenCalledWith(
      'Erro ao buscar histórico de chats (desktop API):',
      'Sessão expirada ou inválida.',
    );
    expect(native.session).toBeNull();
    await expect(client.refreshSession()).rejects.toThrow('Refresh token ausente.');
    for (const call of error.mock.calls) expect(JSON.stringify(call)).not.toMatch(/at-|rt-/);
  });

  it('the cloud history calls send and read the service forms', async () => {
    const { history } = await signedIn('bia@example.com');
    const id = await history.saveChatSession('Meu Mod', '1.21.1', 'Fabric');
    expect(await history.saveChatMessage(id!, 'user', 'olá', 123)).toBe(true);
    expect(await history.listChatMessages(id!)).toEqual([
      { id: expect.any(String), role: 'user', text: 'olá', timestamp: 123 },
    ]);
    expect((await history.listChatSessions(5)).map((s) => s.mod_name)).toEqual(['Meu Mod']);
    const mod = { name: 'Meu Mod', modid: 'meu mod/1', description: 'd', files: [], timestamp: 77 };
    expect(await history.saveModHistory(mod, '1.21.1', 'Fabric', 'p')).toBe(true);
    expect(await history.listCloudProjects()).toEqual([
      {
        name: 'Meu Mod',
        modid: 'meu mod/1',
        description: 'd',
        files: [],
        timestamp: 77,
        version: '1.21.1',
        loader: 'Fabric',
      },
    ]);
    const versionId = await history.createProjectVersion('meu mod/1', '1.0.0', 'stable', 'primeira', []);
    expect(versionId).toBeTruthy();
    expect((await history.listProjectVersions('meu mod/1'))[0]).toMatchObject({
      id: versionId,
      version_number: '1.0.0',
    });
    expect(service.log.map((r) => `${r.method} ${r.path}${r.query}`)).toEqual([
      'POST /api/desktop/chat/sessions',
      `POST /api/desktop/chat/sessions/${id}/messages`,
      `GET /api/desktop/chat/sessions/${id}/messages`,
      'GET /api/desktop/chat/sessions?limit=5',
      'POST /api/desktop/projects',
      'GET /api/desktop/projects?limit=20',
      'POST /api/desktop/projects/meu%20mod%2F1/versions',
      'GET /api/desktop/projects/meu%20mod%2F1/versions',
    ]);
    expect(bodyOf(service.log[4])).toEqual({
      mod_name: 'Meu Mod',
      modid: 'meu mod/1',
      description: 'd',
      version: '1.21.1',
      loader: 'Fabric',
      files: [],
      prompt: 'p',
      timestamp: 77,
    });
  });

  it('sign-out tells the service and forgets the session, also when the request fails', async () => {
    const { client } = await signedIn();
    const { accessToken, refreshToken } = {
      accessToken: client.getAccessToken(),
      refreshToken: client.getRefreshToken(),
    };
    await client.logoutSession();
    const [logout] = service.requests('/api/desktop/auth/logout');
    expect(logout.headers.authorization).toBe(`Bearer ${accessToken}`);
    expect(bodyOf(logout)).toEqual({ refreshToken });
    expect(native.session).toBeNull();

    await client.loginWithPassword('ana@example.com', 'segredo1');
    const { setApiBaseOverride } = await import('../service/api');
    setApiBaseOverride('http://127.0.0.1:9');
    await expect(client.logoutSession()).rejects.toThrow();
    expect(client.getAccessToken()).toBe('');
    expect(native.session).toBeNull();
  });
});

describe('without the bridge', () => {
  it('cloud history is off and the session stays in memory', async () => {
    clearDesktopGlobals();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { client, history } = await fresh();
    expect(history.cloudHistoryEnabled()).toBe(false);
    expect(await history.listChatSessions()).toEqual([]);
    expect(await history.createProjectVersion('m', '1', 't', 'c', [])).toBeNull();
    expect(warn.mock.calls.map((c) => c[0])).toEqual([
      'Supabase não configurado. Histórico não disponível.',
      'Supabase não configurado. Não foi possível criar versão.',
    ]);
    localStorage.setItem('velkor_web_auth_mode', 'site-google');
    expect(history.cloudHistoryEnabled()).toBe(true);
    await client.storeSession({ access_token: 'a', refresh_token: 'r' }, { id: 'u' });
    expect(client.getAccessToken()).toBe('a');
    expect(localStorage.getItem('velkor_desktop_access_token')).toBeNull();
  });
});
