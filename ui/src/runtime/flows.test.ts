import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { clearDesktopGlobals, installTestBridge } from '../bridge/testing/globals';
import type { ShellReporting } from '../lib/reporting';

async function fresh() {
  vi.resetModules();
  return import('./flows');
}

function shell() {
  const log: string[] = [];
  const toasts: string[] = [];
  const advice: unknown[] = [];
  const reporting: ShellReporting = {
    pushToast: (text, kind = 'info') => toasts.push(`${kind}: ${text}`),
    appendActivity: (text) => log.push(`A ${text}`),
    appendRuntimeLine: (text) => log.push(`R ${text}`),
    replaceRuntimeLog: () => undefined,
    setActionAdvice: (a) => advice.push(a),
  };
  return { reporting, log, toasts, advice };
}

const status = (kind: 'ready' | 'invalid' | 'missing', inUse?: string) => ({
  status: kind,
  message: kind,
  managedRuntimeDir: '/m',
  buildCacheDir: '/c',
  detected: [],
  inUse: inUse ? { path: inUse } : null,
});

afterEach(() => clearDesktopGlobals());

describe('Java', () => {
  it.each([
    [{ status: null, loading: false }, false, 'Verificando runtime Java do desktop...'],
    [{ status: status('ready'), loading: true }, false, 'Verificando runtime Java do desktop...'],
    [{ status: status('ready'), loading: false }, true, ''],
    [
      { status: status('missing'), loading: false },
      false,
      "Java ausente. Abra Runtime Java e use 'Baixar Java 21' ou selecione um Java válido.",
    ],
    [
      {
        status: { ...status('invalid'), message: 'Java detectado, mas inválido para build (/j/java): versão 17' },
        loading: false,
      },
      false,
      'Java detectado, mas inválido para build (/j/java): versão 17',
    ],
    [
      { status: { ...status('invalid'), message: ' ' }, loading: false },
      false,
      'Java inválido para build. É necessário Java 21 x64 com assinatura válida.',
    ],
  ])('gate %#', async (state, available, reason) => {
    const flows = await fresh();
    expect(flows.javaBuildGate(state as never)).toEqual({ available, reason });
  });

  it('a download writes its runtime lines, and the status is refreshed after success and failure', async () => {
    const flows = await fresh();
    let emit: (e: unknown) => void = () => undefined;
    const java = {
      status: vi.fn(async () => status('ready', '/rt/java')),
      select: vi.fn(),
      onDownloadProgress: vi.fn((cb: (e: unknown) => void) => {
        emit = cb;
        return () => undefined;
      }),
      download: vi.fn(async () => {
        emit({ stage: 'downloading', message: 'Baixando', percent: 41.6, sourceUrl: 'https://mirror.example/jdk.zip' });
        emit({ stage: 'extracting', message: 'Extraindo', sourceUrl: 'não é url' });
        return status('ready', '/rt/java');
      }),
    };
    installTestBridge({ java });
    const s = shell();
    await flows.downloadJavaRuntime(s.reporting);
    expect(s.log).toEqual([
      'R 🧩 Java: iniciando download sob ação do usuário.',
      'R Java downloading: Baixando (42%) | host mirror.example',
      'R Java extracting: Extraindo',
      'A ✅ Java instalado. Em uso: /rt/java',
    ]);
    expect(s.toasts).toEqual(['success: Java 21 instalado e validado com sucesso.']);
    expect(java.status).toHaveBeenCalledTimes(1);

    java.download.mockImplementationOnce(() => Promise.reject('Host de download não permitido: evil.example'));
    const f = shell();
    await flows.downloadJavaRuntime(f.reporting);
    expect(f.advice.at(-1)).toEqual({
      message: 'Host de download não permitido: evil.example',
      hints: ['Não use URL custom de Java. Use apenas o botão `Baixar Java 21` do app.'],
    });
    expect(f.log.at(-1)).toBe('R ❌ Java download: Host de download não permitido: evil.example');
    // The status refreshed after the failure keeps the failure on show.
    expect(flows.javaStore.getState()).toMatchObject({
      downloading: false,
      loading: false,
      error: 'Host de download não permitido: evil.example',
      downloadError: 'Host de download não permitido: evil.example',
    });
    expect(java.status).toHaveBeenCalledTimes(2);
    await flows.refreshJavaStatus();
    expect(flows.javaStore.getState()).toMatchObject({
      error: '',
      downloadError: 'Host de download não permitido: evil.example',
    });
  });

  it('selecting a folder validates it and asks first from the Build tab', async () => {
    const flows = await fresh();
    const java = {
      status: vi.fn(async () => status('missing')),
      select: vi.fn(async () => status('ready', '/jdk/bin/java')),
    };
    installTestBridge({ java });
    const s = shell();
    await flows.selectJavaFolder(s.reporting, '   ');
    expect(s.toasts).toEqual(['error: Informe um caminho válido para o Java.']);
    const ask = vi.fn(async () => ' /jdk ');
    await flows.promptAndSelectJava(s.reporting, ask);
    expect(ask).toHaveBeenCalledWith('Informe a pasta do Java 21 (ou caminho completo do java.exe):', '');
    expect(java.select).toHaveBeenCalledWith('/jdk');
    expect(s.log).toEqual(['A ✅ Java manual selecionado: /jdk/bin/java', 'R Java manual selecionado: /jdk']);
    expect(java.status).toHaveBeenCalledTimes(1);
  });
});

describe('test client', () => {
  it.each([
    [null, 'fabric', 'error: Gere ou carregue um mod antes de executar runClient.'],
    [{}, ' NeoForge ', 'error: Run Test Client está disponível apenas para Fabric nesta versão.'],
  ])('refuses %j / %s', async (mod, loader, toast) => {
    const flows = await fresh();
    const runTestClient = vi.fn();
    installTestBridge({ runTestClient });
    const s = shell();
    const showPanel = vi.fn();
    await flows.startTestClient(s.reporting, { mod: mod as never, version: '1.21.1', loader }, showPanel);
    expect(s.toasts).toEqual([toast]);
    expect(runTestClient).not.toHaveBeenCalled();
    expect(showPanel).not.toHaveBeenCalled();
  });

  it('runs, keeps the log path and reports a failure without message with the default text', async () => {
    const flows = await fresh();
    installTestBridge({
      runTestClient: vi.fn(async () => ({
        success: false,
        jobId: 'j',
        message: '',
        details: 'exit 1',
        logPath: '/l/run.log',
      })),
    });
    const s = shell();
    const showPanel = vi.fn();
    await flows.startTestClient(
      s.reporting,
      { mod: { name: 'R', modid: 'r', description: '', files: [] }, version: '1.21.1', loader: 'fabric' },
      showPanel,
    );
    expect(showPanel).toHaveBeenCalled();
    expect(s.log).toEqual(['A ⚠️ Falha no Run Test Client. | exit 1']);
    expect(s.toasts).toEqual(['error: Falha ao executar Run Test Client.']);
    expect(flows.testClientStore.getState()).toEqual({
      running: false,
      logPath: '/l/run.log',
      lines: ['[queue] Iniciando Run Test Client...'],
    });
  });
});

describe('updates', () => {
  let close: ReturnType<typeof vi.fn>;
  beforeEach(() => {
    close = vi.fn(async () => undefined);
  });

  it.each([
    ['Falha ao consultar updates (status 404 Not Found).', false],
    ['DESKTOP_UPDATE_NOT_FOUND: nada publicado', false],
    ['Falha ao consultar updates (status 500 Internal Server Error).', true],
    ['Falha ao consultar updates (status 4040).', true],
  ])('a failed check "%s" logs: %s', async (failure, logged) => {
    const flows = await fresh();
    installTestBridge({ updater: { check: vi.fn(() => Promise.reject(failure)) } });
    const s = shell();
    const offer = vi.fn();
    await flows.checkForUpdate(s.reporting, offer);
    expect(s.log.length > 0).toBe(logged);
    expect(s.toasts).toEqual([]);
    expect(offer).not.toHaveBeenCalled();
  });

  it('an offered update opens the dialog; a downloaded installer is scheduled without a new download', async () => {
    const flows = await fresh();
    const updater = {
      check: vi.fn(async () => ({
        currentVersion: '1.0.0',
        latestVersion: '1.1.0',
        hasUpdate: true,
        downloaded: true,
        channel: 'stable',
      })),
      download: vi.fn(),
      installOnQuit: vi.fn(async (mode: string) => ({ mode, scheduled: true })),
    };
    installTestBridge({ updater, window: { close } });
    const s = shell();
    const offer = vi.fn();
    await flows.checkForUpdate(s.reporting, offer);
    expect(offer).toHaveBeenCalled();
    expect(flows.updateStore.getState()).toMatchObject({ mode: 'update' });
    expect(s.toasts).toEqual(['info: Atualização 1.1.0 disponível no desktop.']);
    flows.chooseUpdateMode('reinstall');
    await flows.installUpdate(s.reporting);
    expect(updater.download).not.toHaveBeenCalled();
    expect(updater.installOnQuit).toHaveBeenCalledWith('reinstall');
    expect(close).toHaveBeenCalledTimes(1);
    expect(flows.updateStore.getState()).toMatchObject({
      installing: false,
      statusText: 'Fechando o app para iniciar o instalador...',
    });
  });

  it('a refused install leaves the dialog with the error', async () => {
    const flows = await fresh();
    const updater = {
      check: vi.fn(async () => ({
        currentVersion: '1.0.0',
        latestVersion: '1.1.0',
        hasUpdate: true,
        downloaded: false,
        channel: 'stable',
      })),
      download: vi.fn(async () => ({
        currentVersion: '1.0.0',
        latestVersion: '1.1.0',
        hasUpdate: true,
        downloaded: true,
        channel: 'stable',
      })),
      installOnQuit: vi.fn(() => Promise.reject('Nenhum instalador baixado.')),
    };
    installTestBridge({ updater, window: { close } });
    const s = shell();
    const offer = vi.fn();
    await flows.checkForUpdate(s.reporting, offer);
    expect(offer).toHaveBeenCalled();
    await flows.installUpdate(s.reporting);
    expect(updater.download).toHaveBeenCalledTimes(1);
    expect(close).not.toHaveBeenCalled();
    expect(flows.updateStore.getState()).toMatchObject({
      installing: false,
      statusText: '',
      errorText: 'Nenhum instalador baixado. | name=Error',
    });
    expect(s.toasts.at(-1)).toBe('error: Falha ao instalar atualização desktop.');
  });

  it('reports the boot status', async () => {
    const flows = await fresh();
    installTestBridge({
      updater: {
        getBootStatus: vi.fn(async () => ({ status: 'not_completed', targetVersion: '1.1.0', logPath: '/l' })),
      },
    });
    const s = shell();
    await flows.reportBootStatus(s.reporting);
    expect(s.log).toEqual(['A ⚠️ Atualização pendente não concluída: alvo=1.1.0']);
    expect(s.toasts).toEqual(['error: A atualização não concluiu após reinício. Verifique o log do instalador.']);
  });
});
