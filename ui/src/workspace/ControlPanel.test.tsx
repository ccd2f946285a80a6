import { act, type ComponentProps } from 'react';
import { cleanup, render as renderInPage } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { formatEta } from '../lib/format';
import { ControlPanel, type WorkspaceBuildState } from './ControlPanel';

afterEach(() => {
  cleanup();
  document.body.innerHTML = '';
});

const MOD = { name: 'Ruby Mod', modid: 'rubymod', description: '', files: [{ path: 'src/A.java', content: 'x' }] };
const IDLE: WorkspaceBuildState = {
  building: false,
  phaseLabel: 'Fila',
  statusLabel: '',
  percent: 0,
  etaSeconds: null,
  jobId: null,
  queuePosition: null,
  canBuild: true,
  unavailableReason: '',
};

function render(overrides: Partial<ComponentProps<typeof ControlPanel>> = {}) {
  const props: ComponentProps<typeof ControlPanel> = {
    mod: MOD,
    previousMod: null,
    selectedFile: null,
    onSelectFile: vi.fn(),
    onFileChange: vi.fn(),
    version: '1.21.11',
    loader: 'Fabric',
    askFirstTry: false,
    feedbackGiven: false,
    onPositiveFeedback: vi.fn(),
    onOpenFeedback: vi.fn(),
    onFileContextMenu: vi.fn(),
    onAskAboutSelection: vi.fn(),
    narrow: false,
    view: 'files',
    onViewChange: vi.fn(),
    ...overrides,
  };
  renderInPage(<ControlPanel {...props} />);
  return props;
}

const q = (selector: string) => document.querySelector<HTMLElement>(selector);

describe('controlPanel', () => {
  it.each<[number | null, string]>([
    [65, '1:05'],
    [0, '0:00'],
    [-3, '0:00'],
    [59.6, '1:00'],
    [null, '--:--'],
    [Number.POSITIVE_INFINITY, '--:--'],
  ])('shows %s seconds left as %s', (seconds, text) => {
    expect(formatEta(seconds)).toBe(text);
  });

  it('without a mod shows the empty state', () => {
    render({ mod: null });
    expect(q('[data-testid="workspace-empty"]')?.textContent).toContain('Pronto para Construir');
  });

  it('labels the build button by state and draws the progress strip while building', () => {
    render({ build: IDLE, onStartBuild: vi.fn(), onCompileHelp: vi.fn() });
    expect(q('[data-testid="workspace-build"]')?.textContent?.trim()).toBe('Build (.jar)');
    expect(q('[data-testid="workspace-build"]')?.title).toBe('Compilar e baixar .jar');
    cleanup();
    render({
      build: {
        ...IDLE,
        building: true,
        phaseLabel: 'Gradle',
        percent: 142.4,
        etaSeconds: 65,
        jobId: 'abcdef123456',
        queuePosition: 2,
      },
      onStartBuild: vi.fn(),
      onCompileHelp: vi.fn(),
    });
    const button = q('[data-testid="workspace-build"]') as HTMLButtonElement;
    expect(button.textContent?.trim()).toBe('Gradle (100%)');
    expect(button.disabled).toBe(true);
    const strip = q('[data-testid="workspace-progress"]')?.textContent;
    expect(strip).toContain('Compilando...');
    expect(strip).toContain('ETA: 1:05');
    expect(strip).toContain('job abcdef12');
    expect(strip).toContain('fila: 2');
    cleanup();
    render({
      build: { ...IDLE, canBuild: false, unavailableReason: 'Sem Java' },
      onStartBuild: vi.fn(),
      onCompileHelp: vi.fn(),
      showBuildToolbarActions: false,
    });
    expect(q('[data-testid="workspace-build"]')).toBeNull();
  });

  it('on a narrow window shows the tree or the viewer, with a way back', () => {
    const props = render({ narrow: true, view: 'files', askFirstTry: true });
    expect(q('[data-testid="code-viewer"]')).toBeNull();
    expect(q('[data-testid="first-try-feedback"]')?.textContent).toContain('O mod funcionou de primeira?');
    act(() => q('[data-path="src/A.java"]')!.click());
    expect(props.onSelectFile).toHaveBeenCalledWith({ path: 'src/A.java', content: 'x' });
    cleanup();
    const editor = render({ narrow: true, view: 'editor', selectedFile: MOD.files[0] });
    expect(q('[data-testid="file-tree"]')).toBeNull();
    act(() => q('[title="Voltar para arquivos"]')!.click());
    expect(editor.onViewChange).toHaveBeenCalledWith('files');
  });
});
