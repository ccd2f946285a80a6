import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DesktopLocalProjectManifest } from '../bridge/records';
import { formatSavedAt } from './formatSavedAt';
import { ProjectsHome, type ProjectsHomeProps } from './ProjectsHome';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;

afterEach(() => {
  if (root) act(() => root?.unmount());
  root = null;
  document.body.innerHTML = '';
});

const project = { projectPath: '/p/ruby', name: 'Ruby' } as DesktopLocalProjectManifest;

function props(overrides: Partial<ProjectsHomeProps> = {}): ProjectsHomeProps {
  return {
    currentProject: null,
    snapshotCount: 0,
    recentProjects: [],
    recentWorkspaces: [],
    cloudProjects: [],
    runtimeChannel: 'stable',
    runtimeOverride: '',
    busy: false,
    onRefresh: vi.fn(),
    onCreateInFolder: vi.fn(),
    onCreateInWorkspace: vi.fn(),
    onOpenFolder: vi.fn(),
    onOpenRecent: vi.fn(),
    onCloneCloud: vi.fn(),
    onContinue: vi.fn(),
    onRevealCurrent: vi.fn(),
    onSaveRuntime: vi.fn(),
    ...overrides,
  };
}

async function render(p: ProjectsHomeProps) {
  if (!root) {
    document.body.innerHTML = '<div id="root"></div>';
    root = createRoot(document.getElementById('root') as HTMLElement);
  }
  await act(async () => root?.render(<ProjectsHome {...p} />));
}

const q = <T extends Element = HTMLElement>(selector: string) => document.querySelector<T>(selector);
const buttons = () => Array.from(document.querySelectorAll<HTMLButtonElement>('button'));

function type(element: HTMLInputElement | HTMLSelectElement, value: string) {
  const proto = element instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, 'value')?.set?.call(element, value);
  element.dispatchEvent(new Event(element instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true }));
}

describe('ProjectsHome', () => {
  it('shows three actions and no current line without a project, five and the line with one', async () => {
    await render(props());
    const actions = () => Array.from(document.querySelectorAll('.projects-home__actions button'), (b) => b.textContent);
    expect(actions()).toEqual(['Novo projeto (pasta exata)', 'Novo projeto (workspace)', 'Abrir pasta de projeto']);
    expect(q('[data-testid=home-current]')).toBeNull();
    expect(q('[data-testid=home-recent]')?.textContent).toContain('Nenhum projeto local recente.');
    expect(q('[data-testid=home-cloud]')?.textContent).toContain('Nenhum projeto remoto encontrado.');
    expect(q('[data-testid=home-workspaces]')).toBeNull();

    await render(props({ currentProject: project, snapshotCount: 3 }));
    expect(actions()).toHaveLength(5);
    expect(q('[data-testid=home-current]')?.textContent).toBe('Projeto atual: /p/ruby | snapshots locais: 3');
  });

  it('disables every button, entry and clone button while a flow runs', async () => {
    await render(
      props({
        busy: true,
        currentProject: project,
        recentProjects: [
          { name: 'Ruby', modid: 'ruby', loader: 'Fabric', version: '1.21.1', path: '/p/ruby', lastSavedAt: 1 },
        ],
        cloudProjects: [{ name: 'Nuvem', modid: 'nuvem', description: '', files: [] }],
      }),
    );
    expect(buttons().length).toBeGreaterThanOrEqual(9);
    expect(buttons().filter((b) => !b.disabled)).toEqual([]);
    expect(q<HTMLSelectElement>('[data-testid=home-runtime-channel]')?.disabled).toBe(true);
  });

  it('passes the edited channel and override to "Salvar runtime" and follows new values passed in', async () => {
    const p = props({ runtimeChannel: 'stable', runtimeOverride: '' });
    await render(p);
    expect(q<HTMLInputElement>('[data-testid=home-runtime-override]')?.placeholder).toBe('https://api.velkor.ai');
    await act(async () => {
      type(q<HTMLSelectElement>('[data-testid=home-runtime-channel]') as HTMLSelectElement, 'dev');
      type(q<HTMLInputElement>('[data-testid=home-runtime-override]') as HTMLInputElement, ' http://127.0.0.1:9 ');
    });
    await act(async () => q<HTMLButtonElement>('[data-testid=home-runtime-save]')?.click());
    expect(p.onSaveRuntime).toHaveBeenCalledWith({ channel: 'dev', apiBaseUrlOverride: ' http://127.0.0.1:9 ' });

    await render({ ...p, runtimeChannel: 'beta', runtimeOverride: 'https://beta.example.com' });
    expect(q<HTMLSelectElement>('[data-testid=home-runtime-channel]')?.value).toBe('beta');
    expect(q<HTMLInputElement>('[data-testid=home-runtime-override]')?.value).toBe('https://beta.example.com');
  });

  it('forgets an unsaved channel when the screen goes away', async () => {
    const p = props();
    await render(p);
    await act(async () => type(q<HTMLSelectElement>('[data-testid=home-runtime-channel]') as HTMLSelectElement, 'dev'));
    act(() => root?.unmount());
    root = null;
    await render(p);
    expect(q<HTMLSelectElement>('[data-testid=home-runtime-channel]')?.value).toBe('stable');
    expect(p.onSaveRuntime).not.toHaveBeenCalled();
  });

  it('opens a recent entry and clones a cloud project through the flows', async () => {
    const cloud = { name: '', modid: 'nuvem', description: '', files: [] };
    const p = props({
      recentProjects: [
        { name: 'Ruby', modid: 'ruby', loader: 'Fabric', version: '1.21.1', path: '/p/ruby', lastSavedAt: 0 },
      ],
      cloudProjects: [cloud],
      recentWorkspaces: ['/p'],
    });
    await render(p);
    await act(async () => q<HTMLButtonElement>('[data-testid=home-recent-entry]')?.click());
    expect(p.onOpenRecent).toHaveBeenCalledWith('/p/ruby');
    expect(q('[data-testid=home-cloud]')?.textContent).toContain('nuvem');
    await act(async () =>
      buttons()
        .find((b) => b.textContent === 'Clonar para pasta local')
        ?.click(),
    );
    expect(p.onCloneCloud).toHaveBeenCalledWith(cloud);
    expect(q('[data-testid=home-workspaces]')?.textContent).toBe('Workspaces recentes:/p');
  });
});

describe('formatSavedAt', () => {
  it.each<[unknown, string]>([
    [0, 'N/A'],
    [null, 'N/A'],
    [undefined, 'N/A'],
    [Number.NaN, 'N/A'],
    [Number.POSITIVE_INFINITY, 'N/A'],
  ])('%s gives N/A', (value, expected) => {
    expect(formatSavedAt(value as number)).toBe(expected);
  });

  it('writes a time in the pt-BR locale', () => {
    const at = Date.UTC(2026, 11, 16, 13, 5, 9);
    expect(formatSavedAt(at)).toBe(new Date(at).toLocaleString('pt-BR'));
    expect(formatSavedAt(at)).toMatch(/^16\/12\/2026/);
  });
});
