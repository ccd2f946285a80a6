import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { GeneratedModPayload } from '../bridge/records';
import { desktopBridge } from '../bridge/bridge';
import { clearDesktopGlobals } from '../bridge/testing/globals';
import { installFakeNative, type FakeNative } from '../stores/testing/fakeNative';
import type { BuildFlowContext } from './startJarBuild';

// The stores keep module-wide copies, so each test loads the flow and the stores afresh.
async function fresh() {
  vi.resetModules();
  return {
    flow: await import('./startJarBuild'),
    history: await import('../stores/buildHistory'),
    telemetry: await import('../stores/buildTelemetry'),
    logPaths: await import('../bridge/logPaths'),
  };
}

const settle = async () => {
  for (let i = 0; i < 30; i += 1) await Promise.resolve();
};

const mod: GeneratedModPayload = {
  name: 'Ruby',
  modid: 'ruby',
  description: '',
  files: [{ path: 'src/main/resources/fabric.mod.json', content: '{}' }],
};

interface Recorder {
  ctx: BuildFlowContext;
  log: string[];
  toasts: string[];
  advice: unknown[];
  doctor: string[];
  built: number;
}

function recorder(overrides: Partial<BuildFlowContext> = {}): Recorder {
  const r: Recorder = { log: [], toasts: [], advice: [], doctor: [], built: 0, ctx: undefined as never };
  r.ctx = {
    desktop: true,
    pushToast: (text, kind = 'info') => r.toasts.push(`${kind}: ${text}`),
    appendActivity: (text) => r.log.push(`A ${text}`),
    appendRuntimeLine: (text) => r.log.push(`R ${text}`),
    replaceRuntimeLog: (lines) => r.log.push(`R= ${lines.join('/')}`),
    setActionAdvice: (advice) => r.advice.push(advice),
    mod: () => mod,
    replaceMod: () => undefined,
    keepEarlierMod: () => undefined,
    version: () => '1.21.1',
    loader: () => 'Fabric',
    availability: () => ({ available: true, reason: '' }),
    openBuildPanel: () => r.log.push('panel'),
    hasProject: () => true,
    projectFolder: () => '/home/ana/mods/ruby',
    jarBuilt: () => (r.built += 1),
    saveProject: async (request) => {
      saves.push(request);
    },
    openDoctor: (cause) => r.doctor.push(cause),
    ...overrides,
  };
  return r;
}

let native: FakeNative;
let saves: unknown[];

function wire(buildAnswer: () => Promise<unknown>, picked: string | null = '/out/mods/ruby-1.21.1.jar') {
  const bridge = desktopBridge()!;
  saves = [];
  bridge.buildPickOutputPath = vi.fn(async () => picked);
  bridge.buildJar = vi.fn(async () => {
    native.emit('velkor://build-progress', {
      phase: 'queue',
      message: 'Aguardando',
      progressPercent: 5,
      queuePending: 2,
      jobId: 'abcdef1234567',
    });
    native.emit('velkor://build-progress', {
      phase: 'compiling',
      message: 'Compilando',
      progressPercent: 40,
      jobId: 'abcdef1234567',
    });
    return buildAnswer() as never;
  });
}

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  native = installFakeNative();
});

afterEach(() => {
  clearDesktopGlobals();
  vi.restoreAllMocks();
});

describe('startJarBuild', () => {
  it('cancelling the save dialog ends the build without any record', async () => {
    const { flow, history, telemetry } = await fresh();
    wire(async () => ({ success: true, outputPath: '/x.jar' }), null);
    const r = recorder();
    await flow.startJarBuild(r.ctx);
    expect(r.toasts).toEqual(['info: Build cancelado. Selecione um destino para o .jar para continuar.']);
    expect(r.log).toEqual(['A ℹ️ Build cancelado: nenhum destino de saída selecionado para o .jar.']);
    expect(await history.listBuildHistory()).toEqual([]);
    expect(await telemetry.listTelemetryEvents()).toEqual([]);
    expect(desktopBridge()!.buildJar).not.toHaveBeenCalled();
    expect(flow.buildStore.getState().building).toBe(false);
  });

  it.each([
    ['the remembered folder', '/out/old', '/home/ana/mods/ruby', { lastDirectory: '/out/old' }],
    [
      'the project’s folder when none is remembered',
      null,
      '/home/ana/mods/ruby',
      { lastDirectory: '/home/ana/mods/ruby' },
    ],
    ['no folder without either (the native side picks Downloads)', null, null, {}],
  ])('the save dialog opens in %s', async (_case, remembered, project, folder) => {
    const { flow } = await fresh();
    if (remembered) native.state.set('desktop.jar.last_output_dir', remembered);
    wire(async () => ({ success: true, outputPath: '/x/ruby-1.21.1.jar' }), null);
    await flow.startJarBuild(recorder({ projectFolder: () => project }).ctx);
    expect(desktopBridge()!.buildPickOutputPath).toHaveBeenCalledWith({
      suggestedFileName: 'ruby-1.21.1.jar',
      ...folder,
    });
  });

  it('reports an automatic rewrite with its files and the way back, and names a file it left alone', async () => {
    const { flow } = await fresh();
    wire(async () => ({ success: true, outputPath: '/out/mods/ruby-1.21.1.jar' }));
    const yarn = {
      ...mod,
      files: [
        { path: 'build.gradle', content: 'mappings "net.fabricmc:yarn:${yarn_mappings}:v2"' },
        { path: 'gradle.properties', content: 'minecraft_version=1.21.1\nyarn_mappings=1.21.1+build.3' },
        {
          path: 'src/main/java/ruby/Items.java',
          content: 'import net.minecraft.world.item.Item;\nnew Item.Properties();\n',
        },
        {
          path: 'src/main/java/ruby/Player.java',
          content: 'import net.minecraft.world.item.Item;\nimport net.minecraft.world.entity.player.Player;\n',
        },
      ],
    };
    const kept: unknown[] = [];
    const replaced: Array<{ files: Array<{ path: string; content: string }> }> = [];
    const r = recorder({ mod: () => yarn, keepEarlierMod: (m) => kept.push(m), replaceMod: (m) => replaced.push(m) });
    await flow.startJarBuild(r.ctx);
    await settle();
    expect(kept).toEqual([yarn]);
    expect(replaced[0].files.map((file) => file.content)).toEqual([
      yarn.files[0].content,
      yarn.files[1].content,
      'import net.minecraft.item.Item;\nnew Item.Settings();\n',
      yarn.files[3].content,
    ]);
    expect(r.log.slice(0, 3)).toEqual([
      'A 🩺 Auto-fix aplicado em 1 arquivo(s) Java (yarn): src/main/java/ruby/Items.java.',
      "A ↺ Para desfazer, restaure a versão anterior em 'Histórico'.",
      'A ⚠️ Auto-fix não aplicado em src/main/java/ruby/Player.java: o arquivo usa nomes do mapeamento Mojang que o auto-fix não converte e ficou como estava.',
    ]);
  });

  it('a successful build reports progress once per stage, remembers the folder and saves the project', async () => {
    const { flow, history } = await fresh();
    native.state.set('desktop.jar.last_output_dir', '/out/old');
    wire(async () => ({ success: true, outputPath: '/out/mods/ruby-1.21.1.jar' }));
    const r = recorder();
    await flow.startJarBuild(r.ctx);
    await settle();
    expect(desktopBridge()!.buildPickOutputPath).toHaveBeenCalledWith({
      suggestedFileName: 'ruby-1.21.1.jar',
      lastDirectory: '/out/old',
    });
    expect(r.log).toEqual([
      'A 🔨 Iniciando compilação Gradle para gerar .jar...',
      'R= Build iniciado pelo usuário.',
      'A ⏱️ Fila: preparando arquivos do projeto...',
      'R queue: Fila: preparando arquivos do projeto...',
      'A ⏱️ Fila: iniciando build local no desktop...',
      'R queue: Fila: iniciando build local no desktop...',
      'A ⏱️ Aguardando | job abcdef12',
      'R queue: Aguardando | job abcdef12',
      'A 📋 Fila de build: 2 pendentes.',
      'R fila: 2 pendentes',
      'A ⏱️ Compilando | job abcdef12',
      'R compiling: Compilando | job abcdef12',
      'A ⏱️ Build local concluído. Arquivo salvo em /out/mods/ruby-1.21.1.jar',
      'R completed: Build local concluído. Arquivo salvo em /out/mods/ruby-1.21.1.jar',
      'A ✅ Build concluído! .jar salvo em /out/mods/ruby-1.21.1.jar',
      'R completed: Build concluído! .jar salvo em /out/mods/ruby-1.21.1.jar',
    ]);
    expect(r.toasts).toEqual(['success: Build concluído! .jar salvo em /out/mods/ruby-1.21.1.jar']);
    const [entry] = await history.listBuildHistory();
    expect(entry).toMatchObject({
      status: 'success',
      phase: 'completed',
      jobId: 'abcdef1234567',
      message: 'Build concluído. .jar salvo em /out/mods/ruby-1.21.1.jar.',
    });
    expect(native.state.get('desktop.jar.last_output_dir')).toBe('/out/mods');
    // The project is saved with the build's status through the shell's one save road.
    expect(saves).toEqual([{ lastBuildStatus: 'success' }]);
    expect(r.built).toBe(1);
    // The strip shows how the build ended until the next one starts; a cancelled next one leaves it so.
    const ended = {
      ...flow.idleBuildState(),
      statusText: 'Build concluído! .jar salvo em /out/mods/ruby-1.21.1.jar',
      percent: 100,
      phaseLabel: 'Concluído',
    };
    expect(flow.buildStore.getState()).toEqual(ended);
    wire(async () => ({ success: true, outputPath: '/x.jar' }), null);
    await flow.startJarBuild(r.ctx);
    expect(flow.buildStore.getState()).toEqual(ended);
  });

  it('a failed build explains itself, records history and telemetry, opens the doctor and saves "failed"', async () => {
    const { flow, history, telemetry, logPaths } = await fresh();
    wire(async () => ({
      success: false,
      error: {
        code: 'JAR_BUILD_GRADLE_FAILED',
        message: 'Falha ao compilar com Gradle | Causa principal: cannot find symbol | Log completo: /data/logs/b.log',
        details: '',
      },
    }));
    const r = recorder();
    await flow.startJarBuild(r.ctx);
    await settle();
    const friendly = 'A compilação Gradle falhou para este mod. Revise os arquivos e tente novamente.';
    expect(r.advice.at(-1)).toEqual({
      message: friendly,
      hints: [
        'Causa principal: cannot find symbol',
        'Log completo: /data/logs/b.log',
        'Revise o log técnico para identificar o arquivo que falhou.',
        'Corrija o arquivo inválido (JSON/Java/Gradle) e gere novamente.',
      ],
    });
    expect(r.log).toContain(`A ❌ ${friendly}`);
    expect(r.log).toContain(
      'R detalhe técnico: Falha ao compilar com Gradle | Causa principal: cannot find symbol | Log completo: /data/logs/b.log | code=JAR_BUILD_GRADLE_FAILED | name=JarBuildUnavailableError',
    );
    expect(r.toasts).toEqual([`error: ${friendly}`]);
    expect(r.doctor).toEqual(['cannot find symbol']);
    const [entry] = await history.listBuildHistory();
    expect(entry).toMatchObject({
      status: 'failed',
      code: 'JAR_BUILD_GRADLE_FAILED',
      mainCause: 'cannot find symbol',
      logPath: '/data/logs/b.log',
    });
    const [event] = await telemetry.listTelemetryEvents();
    expect(event).toMatchObject({
      code: 'JAR_BUILD_GRADLE_FAILED',
      mainCause: 'cannot find symbol',
      message: friendly,
    });
    expect(saves).toEqual([{ lastBuildStatus: 'failed' }]);
    expect(r.built).toBe(0);
    expect(flow.buildStore.getState()).toMatchObject({ building: false, phaseLabel: 'Falhou', statusText: friendly });
    expect(flow.buildStore.getState().percent).toBeGreaterThan(0);

    // The reported log path opens; any other path is only copied.
    const clipboard = { writeText: vi.fn(async () => undefined) };
    await logPaths.openLogPath(r.ctx, '/data/logs/b.log', clipboard);
    await logPaths.openLogPath(r.ctx, '/etc/passwd', clipboard);
    expect(native.openedUrls).toEqual(['file:///data/logs/b.log']);
    expect(clipboard.writeText).toHaveBeenCalledWith('/etc/passwd');
  });

  it('an unavailable build advises and opens the panel in the desktop program', async () => {
    const { flow } = await fresh();
    wire(async () => ({ success: true }));
    const r = recorder({ availability: () => ({ available: false, reason: 'Java ausente. Abra Runtime Java.' }) });
    await flow.startJarBuild(r.ctx);
    expect(r.log).toEqual(['A ⚠️ Java ausente. Abra Runtime Java.', 'panel']);
    expect(r.toasts).toEqual(['info: Configure o Java 21 na aba Runtime Java antes de compilar.']);
    expect(desktopBridge()!.buildPickOutputPath).not.toHaveBeenCalled();
  });

  it('a second click while a build runs does nothing', async () => {
    const { flow } = await fresh();
    let finish: (v: unknown) => void = () => undefined;
    wire(() => new Promise((resolve) => (finish = resolve)));
    const r = recorder();
    const first = flow.startJarBuild(r.ctx);
    await settle();
    await flow.startJarBuild(r.ctx);
    expect(desktopBridge()!.buildPickOutputPath).toHaveBeenCalledTimes(1);
    finish({ success: true, outputPath: '/o/r.jar' });
    await first;
  });
});
