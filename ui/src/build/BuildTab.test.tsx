import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DesktopJavaStatus, GeneratedModPayload } from '../bridge/records';
import { clearDesktopGlobals, installTestBridge } from '../bridge/testing/globals';
import { javaState, updateState } from '../runtime/flows';
import { RuntimePanel } from '../runtime/RuntimePanel';
import { BootStatusBanner, UpdateDialog } from '../runtime/UpdateDialog';
import { BuildTab, type BuildTabProps } from './BuildTab';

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
const ready: DesktopJavaStatus = {
  status: 'ready',
  message: 'Java 21 pronto.',
  managedRuntimeDir: '/m',
  buildCacheDir: '/c',
  detected: [
    {
      source: 'manual',
      path: '/jdk/bin/java',
      javaHome: '/jdk',
      version: '21.0.5',
      major: 21,
      arch: 'x64',
      signature: 'valid',
      valid: true,
    },
  ],
  selectedPath: '/jdk',
  inUse: {
    source: 'manual',
    path: '/jdk/bin/java',
    javaHome: '/jdk',
    version: '21.0.5',
    major: 21,
    arch: 'x64',
    signature: 'valid',
    valid: true,
  },
};

const noop = () => undefined;
function props(overrides: Partial<BuildTabProps> = {}): BuildTabProps {
  return {
    mod: fabricMod,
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
}

afterEach(() => {
  cleanup();
  javaState.reset();
  updateState.reset();
  clearDesktopGlobals();
});

describe('Build tab', () => {
  it('enables the build only when available and every check passes, with the matching title', () => {
    act(() => javaState.set({ ...javaState.get(), status: ready }));
    const p = props();
    const { rerender } = render(<BuildTab {...p} />);
    const button = screen.getByTestId('build-jar-button');
    expect(button).toHaveProperty('disabled', false);
    expect(button.getAttribute('title')).toBe('Compilar e baixar .jar');
    fireEvent.click(button);
    expect(p.onBuild).toHaveBeenCalledTimes(1);

    rerender(<BuildTab {...p} mod={{ ...fabricMod, files }} />);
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

describe('runtime panel', () => {
  it('shows the Java tab from missing to a selected runtime', () => {
    installTestBridge({});
    const onSelectJava = vi.fn();
    render(
      <RuntimePanel
        open
        desktop
        initialTab="java"
        runtimeLog={[]}
        actionAdvice={null}
        onClose={noop}
        onRefreshJava={noop}
        onDownloadJava={noop}
        onSelectJava={onSelectJava}
      />,
    );
    expect(screen.getByTestId('java-status-chip').textContent).toBe('Java ausente');
    expect(screen.getByText('Nenhum Java detectado até agora.')).toBeTruthy();
    expect(screen.getByText('%LOCALAPPDATA%\\VelkorAI\\runtime\\java\\')).toBeTruthy();
    fireEvent.change(screen.getByTestId('java-path-input'), { target: { value: '/jdk' } });
    fireEvent.click(screen.getByText('Selecionar pasta do Java'));
    expect(onSelectJava).toHaveBeenCalledWith('/jdk');

    act(() =>
      javaState.set({
        ...javaState.get(),
        status: ready,
        lastDownloadEvent: {
          stage: 'downloading',
          message: 'Baixando',
          downloadedBytes: 1_572_864,
          totalBytes: 3_145_728,
        },
      }),
    );
    expect(screen.getByTestId('java-status-chip').textContent).toBe('Java pronto');
    expect(screen.getByText('MANUAL • 21.0.5 • x64')).toBeTruthy();
    expect(screen.getByText('Java pronto para build local.')).toBeTruthy();
    expect(screen.getByText('Progresso: -- • 1.5 MB / 3.0 MB')).toBeTruthy();
    fireEvent.click(screen.getByText('Build'));
    expect(screen.getByText('Sem logs de build ainda.')).toBeTruthy();
  });

  it('says the Java tab needs the desktop program', () => {
    render(
      <RuntimePanel
        open
        desktop={false}
        initialTab="java"
        runtimeLog={[]}
        actionAdvice={null}
        onClose={noop}
        onRefreshJava={noop}
        onDownloadJava={noop}
        onSelectJava={noop}
      />,
    );
    expect(screen.getByText('Esta tela só funciona no aplicativo desktop.')).toBeTruthy();
  });
});

describe('update dialog and banner', () => {
  it('offers the update, switches the mode and closes on "Agora não"', () => {
    const onInstall = vi.fn();
    act(() =>
      updateState.set({
        ...updateState.get(),
        dialogOpen: true,
        result: {
          currentVersion: '1.0.0',
          latestVersion: '1.1.0',
          hasUpdate: true,
          downloaded: true,
          channel: 'stable',
        },
        bootStatus: { status: 'completed', targetVersion: '1.0.0', logPath: '/l/u.log' },
      }),
    );
    render(
      <>
        <BootStatusBanner />
        <UpdateDialog onInstall={onInstall} />
      </>,
    );
    expect(screen.getByTestId('boot-status-banner').textContent).toBe('Atualização confirmada: 1.0.0 Log: /l/u.log');
    expect(screen.getByText(/já está baixado neste PC/)).toBeTruthy();
    fireEvent.click(screen.getByText('Desinstalar e instalar de novo'));
    expect(updateState.get().mode).toBe('reinstall');
    fireEvent.click(screen.getByText('Atualizar agora'));
    expect(onInstall).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByText('Agora não'));
    expect(screen.queryByTestId('update-dialog')).toBeNull();
    expect(updateState.get()).toMatchObject({ mode: 'update', dialogOpen: false });
  });
});
