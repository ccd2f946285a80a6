import { useState } from 'react';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { clearDesktopGlobals, installTestBridge, installTestShellInfo } from '../bridge/testing/globals';
import { initialJavaState, initialUpdateState, javaStore, updateStore } from './state';
import { RuntimePanel } from './RuntimePanel';
import { BootStatusBanner, UpdateDialog } from './UpdateDialog';
import { readyJavaStatus } from '../bridge/testing/javaStatus';

const ready = readyJavaStatus;

const noop = () => undefined;

/** The Java tab of the desktop panel with every action a no-op. */
const javaPanel = (
  <RuntimePanel
    open
    desktop
    initialTab="java"
    runtimeLog={[]}
    onClose={noop}
    onRefreshJava={noop}
    onDownloadJava={noop}
    onSelectJava={noop}
  />
);

afterEach(() => {
  cleanup();
  javaStore.update(initialJavaState());
  updateStore.update(initialUpdateState());
  clearDesktopGlobals();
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
      javaStore.update({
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

  it('names its paths in the form of the system it runs on', () => {
    installTestBridge({});
    installTestShellInfo({ name: 'VelkorShell', platform: 'linux', version: '0.0.0' });
    const { rerender } = render(javaPanel);
    expect(screen.getByTestId('java-path-input').getAttribute('placeholder')).toBe(
      '/usr/lib/jvm/java-21-openjdk-amd64 (ou .../bin/java)',
    );
    expect(screen.getByText('~/.local/share/VelkorAI/runtime/java/')).toBeTruthy();
    installTestShellInfo({ name: 'VelkorShell', platform: 'windows', version: '0.0.0' });
    rerender(<div key="windows">{javaPanel}</div>);
    expect(screen.getByTestId('java-path-input').getAttribute('placeholder')).toBe(
      'C:\\Program Files\\Eclipse Adoptium\\jdk-21.0.5.11-hotspot (ou ...\\bin\\java.exe)',
    );
  });

  it('says how the last download ended once it is over', () => {
    installTestBridge({});
    const event = { stage: 'downloading', message: 'Baixando', downloadedBytes: 1, totalBytes: 2 };
    render(javaPanel);
    const heading = () => screen.getByTestId('java-download-box').querySelector('strong')?.textContent;
    act(() => javaStore.update({ downloading: true, lastDownloadEvent: event }));
    expect(heading()).toBe('Download/instalação em andamento');
    const failed = 'Falha no download do Java.';
    act(() => javaStore.update({ downloading: false, error: failed, downloadError: failed }));
    expect(heading()).toBe('Download/instalação falhou');
    // A status refresh clears the panel's error line, never how the download ended.
    act(() => javaStore.update({ error: '' }));
    expect(heading()).toBe('Download/instalação falhou');
    act(() => javaStore.update({ downloadError: '' }));
    expect(heading()).toBe('Download/instalação concluído');
  });

  it('says the Java tab needs the desktop program', () => {
    render(
      <RuntimePanel
        open
        desktop={false}
        initialTab="java"
        runtimeLog={[]}
        onClose={noop}
        onRefreshJava={noop}
        onDownloadJava={noop}
        onSelectJava={noop}
      />,
    );
    expect(screen.getByText('Esta tela só funciona no aplicativo desktop.')).toBeTruthy();
  });
});

/** The update offer as the shell's dialog host holds it: open until it is turned down. */
function OfferHost({ onInstall }: { onInstall(): void }) {
  const [open, setOpen] = useState(true);
  return open ? <UpdateDialog onInstall={onInstall} onClose={() => setOpen(false)} /> : null;
}

describe('update dialog and banner', () => {
  it('offers the update, switches the mode and closes on "Agora não"', () => {
    const onInstall = vi.fn();
    act(() =>
      updateStore.update({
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
        <OfferHost onInstall={onInstall} />
      </>,
    );
    expect(screen.getByTestId('boot-status-banner').textContent).toBe('Atualização confirmada: 1.0.0 Log: /l/u.log');
    expect(screen.getByText(/já está baixado neste PC/)).toBeTruthy();
    fireEvent.click(screen.getByText('Desinstalar e instalar de novo'));
    expect(updateStore.getState().mode).toBe('reinstall');
    fireEvent.click(screen.getByText('Atualizar agora'));
    expect(onInstall).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByText('Agora não'));
    expect(screen.queryByTestId('update-dialog')).toBeNull();
    expect(updateStore.getState()).toMatchObject({ mode: 'update' });
  });
});
