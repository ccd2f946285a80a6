import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { createFakeTransport, flush, type FakeTransport } from '../bridge/testing/fakeTransport';
import { clearDesktopGlobals, installTestTransport } from '../bridge/testing/globals';
import { installVelkorDesktop } from '../bridge/bridge';
import { createShellServices } from './AppShell';
import { ShellProvider } from './context';
import { canGenerate } from '../generation/GenerationSettingsPanel';
import { startServiceStandIn, type ServiceStandIn } from '../session/testing/standIn';
import { chatBadge, ProjectTab } from './ProjectTab';
import * as modActions from '../mod/actions';
import { dispatch } from '../lib/store';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let fake: FakeTransport;
let root: Root | null = null;
let service: ServiceStandIn;

beforeAll(async () => {
  service = await startServiceStandIn();
  service.addUser('ana@example.com', 'segredo1');
});

afterAll(async () => {
  await service.close();
});

beforeEach(() => {
  service.log.length = 0;
  fake = createFakeTransport();
  installTestTransport(fake);
});

afterEach(() => {
  if (root) act(() => root?.unmount());
  root = null;
  document.body.innerHTML = '';
  clearDesktopGlobals();
});

const byTestId = (id: string) => document.querySelector<HTMLElement>(`[data-testid="${id}"]`);
function need(id: string): HTMLElement {
  const found = byTestId(id);
  if (!found) throw new Error(`no element ${id}`);
  return found;
}

/** The native side's answers for a boot: the service is the loopback stand-in; the session store starts empty. */
function answerBoot(session: unknown = null) {
  let stored: unknown = session;
  let maximized = false;
  fake.windowAnswer = async (op) => {
    if (op === 'toggleMaximize') maximized = !maximized;
    return op === 'isMaximized' ? maximized : null;
  };
  fake.answer = async (cmd, args) => {
    switch (cmd) {
      case 'auth_secure_get_session':
        return stored;
      case 'auth_secure_set_session':
        stored = (args as { payload: unknown }).payload;
        return true;
      case 'runtime_config_get':
        return { channel: 'beta', apiBaseUrl: service.url, updateFeedUrl: '' };
      case 'updater_get_boot_status':
        return { status: 'none', targetVersion: null, mode: null, logPath: null };
      case 'project_list_recent':
        return {
          recentProjects: [
            { name: '', modid: 'rubymod', loader: 'Fabric', version: '1.21.1', path: '/p/ruby', lastSavedAt: 0 },
          ],
          recentWorkspaces: ['/p'],
        };
      case 'java_status':
        return Promise.reject('java indisponível');
      default:
        return null;
    }
  };
}

async function settle() {
  await act(async () => {
    for (let i = 0; i < 5; i += 1) await flush();
  });
}

/** Mounts the page as the program does, with fresh modules (the session client keeps its session in one). */
async function mount() {
  vi.resetModules();
  const { mountDesktopApp } = await import('./mount');
  document.body.innerHTML = '<div id="root"></div>';
  root = await act(async () => mountDesktopApp());
  await settle();
}

function typeInto(id: string, value: string) {
  const input = need(id) as HTMLInputElement;
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')?.set?.call(input, value);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

describe('mountDesktopApp', () => {
  it('stops with the Portuguese text when the root element is missing', async () => {
    const { mountDesktopApp } = await import('./mount');
    expect(() => mountDesktopApp()).toThrow('Elemento root não encontrado para montar o app desktop.');
  });
});

describe('the desktop boot', () => {
  it('locks without a session: the sign-in dialog is required and the tabs and buttons are disabled', async () => {
    answerBoot();
    await mount();
    await vi.waitFor(() => need('session-locked'));
    expect(need('session-locked').textContent).toContain('Faça login para continuar');
    expect(need('login-dialog').querySelector('[title="Fechar"]')).toBeNull();
    for (const id of [
      'tab-project',
      'tab-build',
      'tab-learn',
      'tab-integrations',
      'titlebar-projects',
      'titlebar-builder',
      'titlebar-runtime',
    ]) {
      expect((need(id) as HTMLButtonElement).disabled, id).toBe(true);
    }
    expect(need('session-account-button').textContent).toBe('Entrar');
    expect(service.log).toEqual([]);
    expect(need('session-account-button').title).toBe('Entrar no desktop');
    // Nothing of the projects shows before the gate opens.
    expect(byTestId('projects-home')).toBeNull();
  });

  it('starts on the home with a session the service accepts, and on the locked card without the projects otherwise', async () => {
    const login = await fetch(`${service.url}/api/desktop/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: 'ana@example.com', password: 'segredo1' }),
    });
    const { session, user } = (await login.json()) as {
      session: { access_token: string; refresh_token: string };
      user: unknown;
    };
    const stored = {
      accessToken: session.access_token,
      refreshToken: session.refresh_token,
      userJson: JSON.stringify(user),
    };
    const screens = () => {
      const seen = new Set<string>();
      const observer = new MutationObserver(() => {
        for (const id of ['session-checking', 'session-locked', 'projects-home', 'project-tab']) {
          if (byTestId(id)) seen.add(id);
        }
      });
      observer.observe(document.body, { childList: true, subtree: true });
      return { seen, stop: () => observer.disconnect() };
    };

    answerBoot(stored);
    let watch = screens();
    await mount();
    await vi.waitFor(() => need('projects-home'));
    watch.stop();
    // The check answered before the first render: no checking screen, no workspace built and thrown away.
    expect([...watch.seen]).toEqual(['projects-home']);
    expect(need('home-recent-entry').textContent).toContain('rubymod');
    act(() => root?.unmount());
    root = null;

    // A stored session the service no longer knows: the first screen is the locked card, and no project shows.
    answerBoot({ ...stored, accessToken: 'revogado', refreshToken: 'revogado' });
    watch = screens();
    await mount();
    await vi.waitFor(() => need('session-locked'));
    await settle();
    watch.stop();
    expect(watch.seen.has('projects-home')).toBe(false);
    expect(watch.seen.has('project-tab')).toBe(false);
  });

  it('opens the projects home after a sign-in through the stand-in, with the configuration and the lists', async () => {
    answerBoot();
    await mount();
    await vi.waitFor(() => need('login-dialog'));
    await act(async () => {
      typeInto('login-email', 'ana@example.com');
      typeInto('login-password', 'segredo1');
    });
    await act(async () => need('login-submit').click());
    await vi.waitFor(() => need('projects-home'), { timeout: 5_000 });
    await settle();
    expect(service.requests('/api/desktop/auth/login')).toHaveLength(1);
    const commands = fake.invocations.map((call) => call[0]);
    expect(commands.indexOf('runtime_config_get')).toBeLessThan(commands.indexOf('project_list_recent'));
    expect(need('projects-home')).toBeTruthy();
    expect(need('titlebar-launcher').textContent).toBe('Launcher de Projetos');
    expect(byTestId('tab-project')).toBeNull();
    expect(byTestId('titlebar-projects')).toBeNull();
    expect(need('session-account-button').textContent).toBe('ana');
    expect(need('session-account-button').title).toBe('ana@example.com');
    expect(need('session-sign-out').title).toBe('Sair da sessão desktop');
    expect((need('home-runtime-channel') as HTMLSelectElement).value).toBe('beta');
    // An entry without a name shows its mod id, and a missing save time "N/A".
    const entry = need('home-recent-entry');
    expect(entry.textContent).toContain('rubymod | Fabric 1.21.1');
    expect(entry.textContent?.startsWith('rubymod')).toBe(true);
    expect(entry.textContent).toContain('Salvo: N/A');
  });

  it('marks the drag regions and wires the window buttons', async () => {
    answerBoot();
    await mount();
    for (const id of ['titlebar-brand', 'titlebar-drag']) {
      expect(need(id).hasAttribute('data-velkor-drag-region'), id).toBe(true);
    }
    for (const id of ['titlebar-minimize', 'titlebar-maximize', 'titlebar-close']) {
      expect(need(id).closest('[data-velkor-drag-region]'), id).toBeNull();
    }
    const maximize = need('titlebar-maximize');
    expect(maximize.title).toBe('Maximizar');
    fake.windowOps.length = 0;
    await act(async () => {
      maximize.click();
      await flush();
    });
    expect(fake.windowOps).toEqual(['toggleMaximize', 'isMaximized']);
    expect(maximize.title).toBe('Restaurar');
    await act(async () => {
      need('titlebar-minimize').click();
      need('titlebar-close').click();
      await flush();
    });
    expect(fake.windowOps.slice(2)).toEqual(['minimize', 'close']);
  });

  it('keeps the window buttons working when an operation fails', async () => {
    answerBoot();
    fake.windowAnswer = async () => {
      throw 'janela indisponível';
    };
    await mount();
    await act(async () => {
      need('titlebar-maximize').click();
      await flush();
    });
    expect(need('titlebar-maximize').title).toBe('Maximizar');
  });
});

describe('the project tab', () => {
  async function renderProjectTab(patch: Parameters<ReturnType<typeof createShellServices>['store']['update']>[0]) {
    installVelkorDesktop();
    const services = createShellServices();
    services.store.update(patch);
    document.body.innerHTML = '<div id="root"></div>';
    root = createRoot(document.getElementById('root') as HTMLElement);
    await act(async () =>
      root?.render(
        <ShellProvider services={services}>
          <ProjectTab />
        </ShellProvider>,
      ),
    );
    return services;
  }

  it.each<[number, string | null]>([
    [12, '9+'],
    [10, '9+'],
    [9, '9'],
    [3, '3'],
    [0, null],
  ])('shows %i chat messages as %s on the closed chat button', (count, badge) => {
    expect(chatBadge(count)).toBe(badge);
  });

  it('carries the counter only while the drawer is closed', async () => {
    const messages = Array.from({ length: 12 }, (_, i) => ({
      id: `m${i}`,
      role: 'user' as const,
      text: `m${i}`,
      timestamp: i,
    }));
    const services = await renderProjectTab({ chatMessages: messages });
    expect(need('chat-badge').textContent).toBe('9+');
    expect(need('chat-button').title).toBe('Abrir Chat IA');
    await act(async () => need('chat-button').click());
    expect(byTestId('chat-badge')).toBeNull();
    expect(need('chat-button').title).toBe('Fechar Chat IA');
    expect(services.store.getState().chatOpen).toBe(true);
  });

  it('keeps "Gerar Mod" disabled below ten characters and says why', async () => {
    expect(canGenerate('123456789', false)).toBe(false);
    expect(canGenerate('1234567890', false)).toBe(true);
    expect(canGenerate('1234567890', true)).toBe(false);
    const services = await renderProjectTab({ prompt: 'picaretas' });
    expect((need('gen-submit') as HTMLButtonElement).disabled).toBe(true);
    expect(need('gen-submit').textContent).toBe('Gerar Mod');
    expect(need('gen-counter').textContent).toBe('9/10');
    expect(need('gen-hint').textContent).toBe('Descreva pelo menos 10 caracteres para continuar.');
    await act(async () => services.store.update({ prompt: 'picaretas!' }));
    expect((need('gen-submit') as HTMLButtonElement).disabled).toBe(false);
    expect(byTestId('gen-hint')).toBeNull();
  });

  it('puts each key of the editor into the shell at once, and shows a mod that changes from elsewhere', async () => {
    const JAVA = 'src/main/java/m/Ruby.java';
    const files = [
      { path: 'README.md', content: '# Ruby\n' },
      { path: JAVA, content: 'class Ruby {}\n' },
    ];
    const services = await renderProjectTab({
      mod: { name: 'Ruby', modid: 'ruby', description: '', files, timestamp: 1 },
      selectedFile: files[1],
    });
    const area = () => need('code-editor') as HTMLTextAreaElement;
    const row = (path: string) => document.querySelector<HTMLElement>(`.control-panel__file[data-path="${path}"]`)!;
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')?.set?.call(
        area(),
        'class Ruby { int a; }\n',
      );
      area().dispatchEvent(new Event('input', { bubbles: true }));
      // What a save, a build or an AI action reads, in the same turn as the key.
      const state = services.store.getState();
      expect(state.mod?.files.find((file) => file.path === JAVA)?.content).toBe('class Ruby { int a; }\n');
      expect(state.selectedFile?.content).toBe('class Ruby { int a; }\n');
      // A click on the open file's row, whose tree was not drawn again for the key, keeps the edit.
      row(JAVA).click();
    });
    expect(services.store.getState().selectedFile?.content).toBe('class Ruby { int a; }\n');
    expect(area().value).toBe('class Ruby { int a; }\n');
    await act(async () => row('README.md').click());
    expect(services.store.getState().selectedFile?.path).toBe('README.md');
    await act(async () => row(JAVA).click());
    expect(services.store.getState().selectedFile?.content).toBe('class Ruby { int a; }\n');
    expect(area().value).toBe('class Ruby { int a; }\n');

    const changed = { name: 'Ruby', modid: 'ruby', description: '', timestamp: 5 };
    await act(async () =>
      dispatch(services.store, modActions.replaceMod, {
        ...changed,
        files: [files[0], { path: JAVA, content: 'class Ruby {\n  int b = 2\n}\n' }],
      }),
    );
    expect(area().value).toBe('class Ruby {\n  int b = 2\n}\n');
    expect(need('diagnostics-toggle').textContent).toBe('+1');
  });

  it('expands and collapses the console strip', async () => {
    await renderProjectTab({});
    expect(need('console-toggle').textContent).toBe('Expandir');
    expect(byTestId('generation-log')).toBeNull();
    await act(async () => need('console-toggle').click());
    expect(need('console-toggle').textContent).toBe('Recolher');
    expect(need('generation-log').textContent).toContain('Aguardando início do processo...');
  });
});
