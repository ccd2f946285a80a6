// The shell's build action: where to save, the mapping auto-fix, the build itself with its progress, and
// every record of the outcome (history, telemetry, the project's build status, the doctor).
import { desktopBridge } from '../bridge/bridge';
import type { GeneratedModPayload } from '../bridge/records';
import { startBuildHistoryEntry, updateBuildHistoryEntry } from '../stores/buildHistory';
import { recordBuildFailure } from '../stores/buildTelemetry';
import { noteReportedLogPath } from '../bridge/logPaths';
import { readLastOutputDir, rememberOutputPath } from '../stores/lastOutputDir';
import {
  buildModJar,
  defaultJarFileName,
  JAR_BUILD_CODES,
  JarBuildUnavailableError,
  type BuildModJarResult,
  type JarBuildProgressUpdate,
  type JarBuildStage,
} from './buildClient';
import { buildNextSteps, extractBuildFailureContext, friendlyBuildError, logClientError } from './buildErrors';
import { dispatch } from '../lib/store';
import * as actions from './actions';
import { buildStore, idleBuildState, type BuildProgressState } from './state';
import { errorText, formatErrorText, normalizeError } from '../lib/errors';
import { fixMappingBeforeBuild } from './mapping';
import type { BuildAvailability, ShellReporting } from '../lib/reporting';

export { buildStore, idleBuildState, type BuildProgressState } from './state';

export interface BuildFlowContext extends ShellReporting {
  desktop: boolean;
  mod(): GeneratedModPayload | null;
  /** The shell keeps the selected file by path when the mod is replaced. */
  replaceMod(mod: GeneratedModPayload): void;
  /** The mod as it was before an automatic change: first in the history, and the one to go back to. */
  keepEarlierMod(mod: GeneratedModPayload): void;
  version(): string;
  loader(): string;
  availability(): BuildAvailability;
  openBuildPanel(): void;
  /** Whether a local project is open (the build's status is saved into it). */
  hasProject(): boolean;
  /** The open project's folder, where the first save dialog opens when no folder was remembered. */
  projectFolder(): string | null;
  /** The build made the mod's .jar. */
  jarBuilt(): void;
  /** Saves the current project with the build's status, through the shell's one save road. */
  saveProject(request: { lastBuildStatus: 'success' | 'failed' }): Promise<unknown>;
  openDoctor(mainCause: string): void;
}

function pendingText(n: number): string {
  return `${n} pendente${n === 1 ? '' : 's'}`;
}

async function saveBuildStatus(
  ctx: BuildFlowContext,
  status: 'success' | 'failed',
  failurePrefix: string,
): Promise<void> {
  if (!ctx.desktop || !ctx.hasProject()) return;
  try {
    await ctx.saveProject({ lastBuildStatus: status });
  } catch (error) {
    ctx.appendActivity(`${failurePrefix}${errorText(error)}`);
  }
}

/** Asks where to save; null when the user cancelled or the dialog failed (both already reported). */
async function pickOutputPath(ctx: BuildFlowContext, mod: GeneratedModPayload): Promise<string | null | undefined> {
  const bridge = desktopBridge();
  if (!ctx.desktop || typeof bridge?.buildPickOutputPath !== 'function') return undefined;
  const remembered = ((await readLastOutputDir().catch(() => null)) ?? '').trim();
  const lastDirectory = remembered || (ctx.projectFolder() ?? '').trim();
  const request = lastDirectory
    ? { suggestedFileName: defaultJarFileName(mod, ctx.version()), lastDirectory }
    : { suggestedFileName: defaultJarFileName(mod, ctx.version()) };
  try {
    const chosen = await bridge.buildPickOutputPath(request);
    if (!chosen || !chosen.trim()) {
      ctx.appendActivity('ℹ️ Build cancelado: nenhum destino de saída selecionado para o .jar.');
      ctx.pushToast('Build cancelado. Selecione um destino para o .jar para continuar.', 'info');
      return null;
    }
    return chosen;
  } catch (error) {
    ctx.appendActivity(`⚠️ Falha ao selecionar destino do .jar: ${errorText(error)}`);
    ctx.pushToast('Não foi possível escolher o destino do .jar.', 'error');
    return null;
  }
}

export async function startJarBuild(ctx: BuildFlowContext): Promise<void> {
  const initialMod = ctx.mod();
  if (!initialMod || buildStore.getState().building) return;

  const availability = ctx.availability();
  if (!availability.available) {
    ctx.appendActivity(`⚠️ ${availability.reason || 'Build .jar indisponível neste ambiente.'}`);
    if (ctx.desktop) {
      ctx.setActionAdvice({
        message: availability.reason || 'Java ausente ou inválido para build local.',
        hints: [
          'Abra Runtime Java.',
          'Clique em `Baixar Java 21` ou use `Selecionar pasta do Java`.',
          'Depois volte e tente o Build novamente.',
        ],
      });
      ctx.pushToast('Configure o Java 21 na aba Runtime Java antes de compilar.', 'info');
      ctx.openBuildPanel();
    } else {
      ctx.setActionAdvice({
        message: availability.reason || 'Build .jar indisponível neste ambiente.',
        hints: ['Tente novamente em alguns instantes.', 'Confirme se o serviço de build está ativo.'],
      });
      ctx.pushToast('Build .jar indisponível neste ambiente no momento.', 'error');
    }
    return;
  }

  // Claimed before the first wait, so a second click during the save dialog does nothing.
  const before = buildStore.getState();
  dispatch(buildStore, actions.buildStarted);
  let end: BuildProgressState | null = null;
  try {
    end = await runBuild(ctx, initialMod);
  } finally {
    // The strip keeps showing how the last build ended; a build that never started leaves it as it was.
    dispatch(buildStore, actions.buildEnded, end ?? { ...before, building: false });
  }
}

/** How the strip shows a finished build: its end, at 100 % when it made the .jar. */
function endedBuildState(ok: boolean, text: string): BuildProgressState {
  const last = buildStore.getState();
  return {
    ...idleBuildState(),
    statusText: text,
    percent: ok ? 100 : last.percent,
    phaseLabel: ok ? 'Concluído' : 'Falhou',
  };
}

/** The build's end for the strip, or null when it never started (the save dialog cancelled). */
async function runBuild(ctx: BuildFlowContext, initialMod: GeneratedModPayload): Promise<BuildProgressState | null> {
  const version = ctx.version();
  const loader = ctx.loader();
  const outputPath = await pickOutputPath(ctx, initialMod);
  if (outputPath === null) return null;

  let mod = initialMod;
  const fix = fixMappingBeforeBuild(mod, version, loader);
  if (fix.changedFiles.length > 0) {
    ctx.keepEarlierMod(mod);
    mod = fix.mod;
    ctx.replaceMod(mod);
    ctx.appendActivity(
      `🩺 Auto-fix aplicado em ${fix.changedFiles.length} arquivo(s) Java (${fix.mappingProfile}): ${fix.changedFiles.join(', ')}.`,
    );
    ctx.appendActivity("↺ Para desfazer, restaure a versão anterior em 'Histórico'.");
    ctx.pushToast(
      "Auto-fix aplicado para compatibilidade Java antes do build. Para desfazer, use 'Histórico'.",
      'info',
    );
  }
  for (const path of fix.leftFiles) {
    ctx.appendActivity(
      `⚠️ Auto-fix não aplicado em ${path}: o arquivo usa nomes do mapeamento ${fix.mappingProfile === 'yarn' ? 'Mojang' : 'Yarn'} que o auto-fix não converte e ficou como estava.`,
    );
  }

  dispatch(buildStore, actions.buildStarted);
  ctx.appendActivity('🔨 Iniciando compilação Gradle para gerar .jar...');
  ctx.replaceRuntimeLog(['Build iniciado pelo usuário.']);
  ctx.setActionAdvice(null);

  const entry = await startBuildHistoryEntry({
    version,
    loader,
    modid: mod.modid,
    modName: mod.name,
    message: 'Build iniciado pelo usuário.',
  }).catch(() => null);

  const seenStages = new Set<JarBuildStage>();
  let lastJobId: string | undefined;
  let lastQueueReported: number | null = null;
  const onProgress = (update: JarBuildProgressUpdate) => {
    if (update.jobId) lastJobId = update.jobId;
    dispatch(buildStore, actions.buildProgressed, update);
    if (entry) {
      void updateBuildHistoryEntry(entry.id, {
        phase: update.phase,
        message: update.message,
        ...(lastJobId ? { jobId: lastJobId } : {}),
        status: update.phase === 'completed' ? 'success' : 'running',
      }).catch(() => null);
    }
    if (!seenStages.has(update.stage)) {
      seenStages.add(update.stage);
      const job = update.jobId ? ` | job ${update.jobId.slice(0, 8)}` : '';
      ctx.appendActivity(`⏱️ ${update.message}${job}`);
      ctx.appendRuntimeLine(`${update.phase}: ${update.message}${job}`);
      const java = update.javaInUse;
      if (java?.path) {
        const described = `${java.source} ${java.version} (${java.arch}) -> ${java.path}`;
        ctx.appendActivity(`☕ Java em uso: ${described}`);
        ctx.appendRuntimeLine(`java em uso: ${described}`);
      }
    }
    if (
      update.stage === 'queued' &&
      typeof update.queuePending === 'number' &&
      update.queuePending !== lastQueueReported
    ) {
      lastQueueReported = update.queuePending;
      ctx.appendActivity(`📋 Fila de build: ${pendingText(update.queuePending)}.`);
      ctx.appendRuntimeLine(`fila: ${pendingText(update.queuePending)}`);
    }
  };

  let result: BuildModJarResult;
  try {
    result = await buildModJar(mod, version, loader, null, onProgress, { desktopOutputPath: outputPath });
  } catch (error) {
    const friendly = await reportFailure(ctx, mod, error, entry?.id ?? null);
    return endedBuildState(false, friendly);
  }

  const savedPath = result.outputPath;
  const text = savedPath
    ? `Build concluído! .jar salvo em ${savedPath}`
    : 'Build concluído! Download do .jar iniciado.';
  ctx.appendActivity(`✅ ${text}`);
  ctx.appendRuntimeLine(`completed: ${text}`);
  ctx.pushToast(text, 'success');
  ctx.jarBuilt();
  if (ctx.desktop && savedPath) rememberOutputPath(savedPath);
  if (entry) {
    await updateBuildHistoryEntry(entry.id, {
      status: 'success',
      phase: 'completed',
      message: savedPath
        ? `Build concluído. .jar salvo em ${savedPath}.`
        : 'Build concluído. Download do .jar iniciado.',
      ...(lastJobId ? { jobId: lastJobId } : {}),
    }).catch(() => null);
  }
  const end = endedBuildState(true, text);
  await saveBuildStatus(ctx, 'success', '⚠️ Build ok, mas falhou ao salvar status local: ');
  return end;
}

async function reportFailure(
  ctx: BuildFlowContext,
  mod: GeneratedModPayload,
  error: unknown,
  entryId: string | null,
): Promise<string> {
  const version = ctx.version();
  const loader = ctx.loader();
  const normalized = normalizeError(error);
  const code = normalized.code ?? (error instanceof JarBuildUnavailableError ? error.code : JAR_BUILD_CODES.error);
  const technical = formatErrorText(normalized);
  const friendly = friendlyBuildError(error);
  const context = extractBuildFailureContext(error);
  const hints: string[] = [];
  const addHint = (hint: string | undefined) => {
    if (hint && hint.trim() && !hints.includes(hint)) hints.push(hint);
  };
  if (context.mainCause) addHint(`Causa principal: ${context.mainCause}`);
  if (context.logPath) addHint(`Log completo: ${context.logPath}`);
  noteReportedLogPath(context.logPath);
  for (const step of buildNextSteps(error, { version, desktop: ctx.desktop })) addHint(step);

  logClientError('jar-build-failed', error, {
    version,
    loader,
    modid: mod.modid,
    fileCount: Array.isArray(mod.files) ? mod.files.length : 0,
  });
  ctx.setActionAdvice({ message: friendly, hints });
  if (error instanceof JarBuildUnavailableError && error.canFallbackToZip) {
    ctx.appendActivity(`⚠️ ${friendly}`);
    ctx.appendRuntimeLine(`fallback desabilitado: ${friendly}`);
  }
  ctx.appendActivity(`❌ ${friendly}`);
  ctx.appendRuntimeLine(`erro: ${friendly}`);
  if (technical !== friendly) {
    ctx.appendActivity(`ℹ️ Detalhe técnico: ${technical}`);
    ctx.appendRuntimeLine(`detalhe técnico: ${technical}`);
  }
  ctx.pushToast(friendly, 'error');
  if (entryId) {
    await updateBuildHistoryEntry(entryId, {
      status: 'failed',
      phase: 'compiling',
      message: friendly,
      code,
      details: technical,
      ...(context.mainCause ? { mainCause: context.mainCause } : {}),
      ...(context.logPath ? { logPath: context.logPath } : {}),
    }).catch(() => null);
  }
  await recordBuildFailure({ version, loader, message: friendly, code, mainCause: context.mainCause ?? null }).catch(
    () => null,
  );
  if (code === JAR_BUILD_CODES.mappingMismatch || context.mainCause) {
    ctx.openDoctor(context.mainCause ?? friendly);
  }
  await saveBuildStatus(ctx, 'failed', '⚠️ Falhou ao registrar status de build local: ');
  return friendly;
}
