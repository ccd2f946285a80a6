import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { GeneratedModPayload } from '../bridge/records';
import { clearDesktopGlobals } from '../bridge/testing/globals';
import { BuildTab, type BuildTabProps } from './BuildTab';
import { computeBuildChecklist } from './checklist';
import { readyJavaStatus } from '../bridge/testing/javaStatus';

const files = [
  { path: 'build.gradle', content: '' },
  { path: 'settings.gradle', content: '' },
  { path: 'gradle.properties', content: '' },
];
const fabricMod: GeneratedModPayload = {
  name: 'Ruby',
  modid: 'ruby',
  description: '',
  files: [...files, { path: 'src/main/resources/fabric.mod.json', content: '{}' }],
};
const ready = readyJavaStatus;

const noop = () => undefined;
/** The tab's props; the checklist is the one its mod, Java, version and loader give. */
function props(overrides: Partial<Omit<BuildTabProps, 'checklist'>> = {}): BuildTabProps {
  const given = {
    mod: fabricMod,
    java: { status: null, downloading: false },
    testClientRunning: false,
    version: '1.21.1',
    loader: 'Fabric',
    availability: { available: true, reason: '' },
    healthScore: 72,
    runtimeLog: [],
    actionAdvice: null,
    offlinePending: 0,
    tools: {
      openDoctor: noop,
      openHistory: noop,
      openDependencies: noop,
      openTelemetry: noop,
      openVersionDiff: noop,
      openProjectHealth: noop,
      openMigration: noop,
      resendOfflineQueue: noop,
      clearOfflineQueue: noop,
    },
    onBuild: vi.fn(),
    onOpenRuntime: noop,
    onDownloadJava: noop,
    onSelectJava: noop,
    onRunTestClient: noop,
    ...overrides,
  };
  return { ...given, checklist: computeBuildChecklist(given.mod, given.java.status, given.version, given.loader) };
}

afterEach(() => {
  cleanup();
  clearDesktopGlobals();
});

describe('Build tab', () => {
  it('enables the build only when available and every check passes, with the matching title', () => {
    const p = props({ java: { status: ready, downloading: false } });
    const { rerender } = render(<BuildTab {...p} />);
    const button = screen.getByTestId('build-jar-button');
    expect(button).toHaveProperty('disabled', false);
    expect(button.getAttribute('title')).toBe('Compilar e baixar .jar');
    fireEvent.click(button);
    expect(p.onBuild).toHaveBeenCalledTimes(1);

    rerender(<BuildTab {...props({ ...p, mod: { ...fabricMod, files } })} />);
    expect(button).toHaveProperty('disabled', true);
    expect(button.getAttribute('title')).toBe('Resolva os itens pendentes do checklist antes de compilar.');
    expect(screen.getByText('Adicione fabric.mod.json em src/main/resources.')).toBeTruthy();

    rerender(<BuildTab {...p} availability={{ available: false, reason: 'Java ausente.' }} />);
    expect(button.getAttribute('title')).toBe('Java ausente.');
    expect(screen.getByTestId('build-unavailable').textContent).toBe('Java ausente.');
  });

  it('shows the quick status, the logs placeholder and the advice', () => {
    render(
      <BuildTab
        {...props({
          loader: 'NeoForge',
          healthScore: 90,
          actionAdvice: { message: 'Falhou', hints: ['Tente novamente.'] },
        })}
      />,
    );
    expect(screen.getByText('ausente')).toBeTruthy();
    expect(screen.getByText('Validação de Java pendente.')).toBeTruthy();
    expect(screen.getByTestId('build-health-score').className).toBe('build-green');
    expect(screen.getByText('Sem logs de build no momento.')).toBeTruthy();
    expect(screen.getByText('Aguardando build.')).toBeTruthy();
    expect(screen.getByText('O que fazer agora:')).toBeTruthy();
    expect(screen.getByTestId('run-test-client-button')).toHaveProperty('disabled', true);
    expect(screen.queryByText('Reenviar fila')).toBeNull();
  });
});
