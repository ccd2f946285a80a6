import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { StrictMode, useMemo, useState } from 'react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { clearDesktopGlobals } from '../bridge/testing/globals';
import { installFakeNative, type FakeNative } from '../stores/testing/fakeNative';
import { startServiceStandIn, type ServiceStandIn } from './testing/standIn';

type Gate = typeof import('./SessionGate');

const OAUTH_EVENT = 'velkor://oauth-callback';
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
  native.apiBaseUrl = service.url;
});

afterEach(() => {
  cleanup();
  clearDesktopGlobals();
});

async function mountGate(props: Partial<Parameters<Gate['SessionGate']>[0]> = {}) {
  vi.resetModules();
  const gate: Gate = await import('./SessionGate');
  const onNotice = vi.fn();
  const onAuthenticated = vi.fn();
  // The sign-in dialog's open state, as the shell's dialog host keeps it.
  function Host() {
    const [open, setOpen] = useState(false);
    const login = useMemo(() => ({ open, show: () => setOpen(true), close: () => setOpen(false) }), [open]);
    return (
      <gate.SessionGate onNotice={onNotice} onAuthenticated={onAuthenticated} login={login} {...props}>
        <gate.SessionAccount />
        <p data-testid="conteudo">Bem-vindo</p>
      </gate.SessionGate>
    );
  }
  render(
    <StrictMode>
      <Host />
    </StrictMode>,
  );
  return { onNotice, onAuthenticated };
}

const typeInto = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });

const notice = () => screen.queryByTestId('login-notice')?.textContent ?? '';

describe('the session gate', () => {
  it('locks without a session, forcing the dialog, and opens after a password sign-in', async () => {
    const { onNotice, onAuthenticated } = await mountGate();
    expect(screen.getByTestId('session-checking').textContent).toContain('Verificando sessão desktop...');
    await screen.findByTestId('session-locked');
    expect(screen.getByTestId('login-dialog').textContent).toContain('Entrar no Velkor Desktop');
    expect(screen.queryByTitle('Fechar')).toBeNull();
    expect(service.log).toEqual([]);

    fireEvent.click(screen.getByTestId('login-submit'));
    expect(notice()).toBe('Informe email e senha para continuar.');
    typeInto('login-email', ' ana@example.com ');
    typeInto('login-password', 'errada');
    fireEvent.click(screen.getByTestId('login-submit'));
    await waitFor(() => expect(notice()).toBe('Email ou senha inválidos. | code=INVALID_CREDENTIALS'));

    typeInto('login-password', 'segredo1');
    fireEvent.click(screen.getByTestId('login-submit'));
    await screen.findByTestId('conteudo');
    expect(screen.queryByTestId('login-dialog')).toBeNull();
    expect(onAuthenticated).toHaveBeenCalledWith(expect.objectContaining({ email: 'ana@example.com' }));
    expect(onNotice).toHaveBeenCalledWith({ kind: 'success', text: 'Autenticado no desktop como ana@example.com' });
    expect(screen.getByTestId('session-account-button').textContent).toContain('ana');

    // After "Sair" the form is empty: neither the email nor the password was kept.
    fireEvent.click(screen.getByTestId('session-sign-out'));
    await screen.findByTestId('session-locked');
    expect((screen.getByTestId('login-email') as HTMLInputElement).value).toBe('');
    expect((screen.getByTestId('login-password') as HTMLInputElement).value).toBe('');
  });

  it('is ready at once with a stored session the service accepts, and locks again on sign-out', async () => {
    await (await import('./sessionClient')).loginWithPassword('ana@example.com', 'segredo1');
    const { onNotice } = await mountGate();
    await screen.findByTestId('conteudo');
    expect(service.requests('/api/desktop/me')).toHaveLength(1);
    fireEvent.click(screen.getByTestId('session-sign-out'));
    await screen.findByTestId('session-locked');
    expect(native.session).toBeNull();
    expect(service.requests('/api/desktop/auth/logout')).toHaveLength(1);
    expect(onNotice).toHaveBeenLastCalledWith({ kind: 'info', text: 'Sessão desktop encerrada.' });
  });

  it('keeps a stored user when the service cannot be reached; a failed sign-out still locks', async () => {
    native.session = { accessToken: 'at-x', refreshToken: 'rt-x', userJson: '{"id":"u9","email":"off@example.com"}' };
    native.apiBaseUrl = 'http://127.0.0.1:9';
    const { onNotice } = await mountGate();
    await screen.findByTestId('conteudo');
    fireEvent.click(screen.getByTestId('session-sign-out'));
    await screen.findByTestId('session-locked');
    expect(native.session).toBeNull();
    expect(onNotice).toHaveBeenLastCalledWith({
      kind: 'warning',
      text: 'Sessão desktop encerrada neste computador, mas o servidor não confirmou o encerramento.',
    });
  });

  it('locks when the stored session is refused twice', async () => {
    native.session = { accessToken: 'at-velho', refreshToken: 'rt-velho', userJson: '{"id":"u1"}' };
    await mountGate();
    await screen.findByTestId('session-locked');
    expect(service.log.map((r) => r.path)).toEqual(['/api/desktop/me', '/api/desktop/auth/refresh']);
    expect(native.session).toBeNull();
  });
});

describe('sign-in callbacks in the dialog', () => {
  it('exchanges a hand-over once, whether it comes as pending, as an event or twice', async () => {
    const handoff = service.issueHandoff('web@example.com');
    const url = `velkor://auth/callback?desktop_handoff=${handoff}`;
    native.pendingCallback = url;
    // The held callback is answered only after the same link came twice as an event.
    native.hold('auth_consume_pending_oauth_callback');
    await mountGate();
    await screen.findByTestId('session-locked');
    await act(async () => {
      native.emit(OAUTH_EVENT, url);
      native.emit(OAUTH_EVENT, url);
    });
    while (native.held('auth_consume_pending_oauth_callback') > 0) {
      await act(() => native.release('auth_consume_pending_oauth_callback'));
    }
    await screen.findByTestId('conteudo');
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    expect(service.requests('/api/desktop/auth/handoff/exchange')).toHaveLength(1);
    expect(JSON.parse(native.session?.userJson ?? '{}').email).toBe('web@example.com');
  });

  it('ignores a Google callback that no sign-in of the dialog waits for', async () => {
    const code = service.issueGoogleCode('gui@example.com', 'st');
    native.pendingCallback = `velkor://auth/callback?code=${code}&state=st`;
    await mountGate();
    await screen.findByTestId('session-locked');
    await waitFor(() => expect(native.pendingCallback).toBeNull());
    await act(async () => native.emit(OAUTH_EVENT, `velkor://auth/callback?code=${code}&state=st`));
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    expect(service.requests('/api/desktop/auth/google/exchange')).toEqual([]);
    expect(notice()).toBe('');
  });

  it('opens the browser for Google and exchanges the code that comes back', async () => {
    await mountGate();
    await screen.findByTestId('session-locked');
    service.switches.failNext('/api/auth/google/start', 502, { error: 'fora' });
    fireEvent.click(screen.getByTestId('login-google'));
    await waitFor(() =>
      expect(notice()).toBe('Navegador aberto. Finalize o login no Google para voltar ao app automaticamente.'),
    );
    expect(native.openedUrls).toHaveLength(1);
    expect(native.openedUrls[0].startsWith(`${service.url}/google/authorize?`)).toBe(true);
    expect(screen.getByTestId('login-google').textContent).toContain('Aguardando retorno do Google...');

    const state = new URL(native.openedUrls[0]).searchParams.get('state') ?? '';
    const code = service.issueGoogleCode('gui@example.com', state);
    const url = `velkor://auth/callback?code=${code}&state=${state}`;
    await act(async () => {
      native.emit(OAUTH_EVENT, url);
      native.emit(OAUTH_EVENT, url);
    });
    await screen.findByTestId('conteudo');
    expect(service.requests('/api/desktop/auth/google/exchange')).toHaveLength(1);
  });

  it.each([
    [
      'velkor://auth/callback?error=access_denied&error_description=cancelado',
      'Google OAuth retornou erro: access_denied (cancelado)',
    ],
    ['velkor://auth/callback?state=s', 'Não recebemos o código do Google. Tente novamente.'],
    ['abc', 'Retorno OAuth inválido (state ausente). Clique em Google novamente.'],
  ])('a Google callback %s shows its text', async (url, text) => {
    await mountGate();
    await screen.findByTestId('session-locked');
    fireEvent.click(screen.getByTestId('login-google'));
    await waitFor(() => expect(native.openedUrls).toHaveLength(1));
    await act(async () => native.emit(OAUTH_EVENT, url));
    expect(notice()).toBe(text);
    expect(screen.getByTestId('login-google').textContent).toBe('Entrar com Google');
  });

  it('says so when the browser cannot be opened', async () => {
    native.failures.set('auth_open_external', 'Falha ao abrir navegador: sem xdg-open');
    await mountGate();
    await screen.findByTestId('session-locked');
    fireEvent.click(screen.getByTestId('login-google'));
    await waitFor(() => expect(notice()).toBe('Falha ao abrir navegador: sem xdg-open'));
  });
});
