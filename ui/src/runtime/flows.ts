// The page side of the Java runtime, the test client and the program's own updates. Each flow changes its
// slice of the runtime's state (runtime/state.ts) through the named actions of runtime/actions.ts, and
// reports through the shell's reporting operations.
import { desktopBridge } from '../bridge/bridge';
import type {
  DesktopJavaDownloadProgressEvent,
  DesktopUpdaterBootStatus,
  DesktopUpdaterInstallMode,
  GeneratedModPayload,
} from '../bridge/records';
import { dispatch } from '../lib/store';
import { errorText, normalizeError } from '../lib/errors';
import type { ShellReporting } from '../lib/reporting';
import { noteReportedLogPath } from '../bridge/logPaths';
import type { BuildAvailability } from '../lib/reporting';
import { javaFailureHints } from './format';
import { downloadJavaWithProgress, fetchJavaStatus, selectJavaRuntime } from './java';
import { invokeTestClient, subscribeTestClientProgress } from './testClient';
import * as actions from './actions';
import { javaStore, testClientStore, updateStore, type JavaState } from './state';

export {
  TEST_CLIENT_LOG_LIMIT,
  javaStore,
  testClientStore,
  updateStore,
  type JavaState,
  type TestClientState,
  type UpdateState,
} from './state';

// ---------------------------------------------------------------------------------------------- Java

export const JAVA_GATE_CHECKING = 'Verificando runtime Java do desktop...';
export const JAVA_GATE_MISSING = "Java ausente. Abra Runtime Java e use 'Baixar Java 21' ou selecione um Java válido.";
export const JAVA_GATE_INVALID = 'Java inválido para build. É necessário Java 21 x64 com assinatura válida.';

/**
 * The desktop program's build availability, which follows the Java status. An invalid status gives the
 * native side's own account (which runtime, and whether its version, architecture or signature is wrong),
 * since a signature is not examined everywhere.
 */
export function javaBuildGate(state: Pick<JavaState, 'status' | 'loading'>): BuildAvailability {
  if (state.loading || !state.status) return { available: false, reason: JAVA_GATE_CHECKING };
  if (state.status.status === 'ready') return { available: true, reason: '' };
  if (state.status.status === 'missing') return { available: false, reason: JAVA_GATE_MISSING };
  return { available: false, reason: state.status.message?.trim() || JAVA_GATE_INVALID };
}

/**
 * Asks the native side for the Java status. A failed download or selection refreshes the status right after
 * it, keeping its own error on show: only the user's next refresh clears it.
 */
export async function refreshJavaStatus(options: { keepError?: boolean } = {}): Promise<void> {
  if (!desktopBridge()?.java) return;
  dispatch(javaStore, actions.javaCheckStarted, options.keepError === true);
  try {
    const status = await fetchJavaStatus();
    dispatch(javaStore, actions.javaStatusArrived, status);
  } catch (error) {
    dispatch(javaStore, actions.javaFailed, normalizeError(error).message || 'Não foi possível consultar Java.');
  } finally {
    dispatch(javaStore, actions.javaCheckEnded);
  }
}

function hostOf(url: string | null | undefined): string | null {
  if (!url) return null;
  try {
    return new URL(url).host || null;
  } catch {
    return null;
  }
}

export function javaDownloadLine(event: DesktopJavaDownloadProgressEvent): string {
  let line = `Java ${event.stage}: ${event.message}`;
  if (typeof event.percent === 'number' && Number.isFinite(event.percent)) line += ` (${Math.round(event.percent)}%)`;
  const host = hostOf(event.sourceUrl);
  if (host) line += ` | host ${host}`;
  return line;
}

function failureMessage(error: unknown, fallback: string): string {
  const normalized = normalizeError(error);
  return normalized.message && normalized.message !== 'erro desconhecido' ? normalized.message : fallback;
}

export async function downloadJavaRuntime(shell: ShellReporting): Promise<void> {
  if (!desktopBridge()?.java || javaStore.getState().downloading) return;
  dispatch(javaStore, actions.javaDownloadStarted);
  shell.setActionAdvice(null);
  shell.appendRuntimeLine('🧩 Java: iniciando download sob ação do usuário.');
  try {
    const status = await downloadJavaWithProgress((event) => {
      dispatch(javaStore, actions.javaDownloadProgressed, event);
      shell.appendRuntimeLine(javaDownloadLine(event));
    });
    dispatch(javaStore, actions.javaStatusArrived, status);
    shell.setActionAdvice(null);
    shell.pushToast('Java 21 instalado e validado com sucesso.', 'success');
    shell.appendActivity(`✅ Java instalado. Em uso: ${status?.inUse?.path || 'não definido'}`);
  } catch (error) {
    const message = failureMessage(error, 'Falha ao baixar Java 21.');
    dispatch(javaStore, actions.javaDownloadFailed, message);
    shell.setActionAdvice({ message, hints: javaFailureHints(error) });
    shell.pushToast(message, 'error');
    shell.appendActivity(`❌ ${message}`);
    shell.appendRuntimeLine(`❌ Java download: ${message}`);
  } finally {
    dispatch(javaStore, actions.javaDownloadEnded);
    await refreshJavaStatus({ keepError: true });
  }
}

export async function selectJavaFolder(shell: ShellReporting, rawPath: string): Promise<void> {
  const path = (rawPath ?? '').trim();
  if (!path) {
    shell.pushToast('Informe um caminho válido para o Java.', 'error');
    return;
  }
  dispatch(javaStore, actions.javaFailed, '');
  shell.setActionAdvice(null);
  try {
    const status = await selectJavaRuntime(path);
    dispatch(javaStore, actions.javaStatusArrived, status);
    shell.setActionAdvice(null);
    shell.pushToast('Java selecionado e validado.', 'success');
    shell.appendActivity(`✅ Java manual selecionado: ${status?.inUse?.path || path}`);
    shell.appendRuntimeLine(`Java manual selecionado: ${path}`);
  } catch (error) {
    const message = failureMessage(error, 'Falha ao selecionar Java.');
    dispatch(javaStore, actions.javaFailed, message);
    shell.setActionAdvice({ message, hints: javaFailureHints(error) });
    shell.pushToast(message, 'error');
    shell.appendActivity(`❌ ${message}`);
    shell.appendRuntimeLine(`❌ Java manual inválido: ${path}`);
  } finally {
    await refreshJavaStatus({ keepError: true });
  }
}

export const JAVA_FOLDER_PROMPT = 'Informe a pasta do Java 21 (ou caminho completo do java.exe):';

/** The Build tab's "Selecionar Java": asks for the folder first, with the known path as default. */
export async function promptAndSelectJava(
  shell: ShellReporting,
  ask: (question: string, defaultValue: string) => Promise<string | null> | string | null,
): Promise<void> {
  const status = javaStore.getState().status;
  const answer = await ask(JAVA_FOLDER_PROMPT, status?.selectedPath || status?.inUse?.path || '');
  if (!answer || !answer.trim()) return;
  await selectJavaFolder(shell, answer);
}

// --------------------------------------------------------------------------------------- Test client

export function appendTestClientLine(line: string): void {
  dispatch(testClientStore, actions.testClientLine, line);
}

/** Follows the native test-client events for the page's life; returns the release. */
export function followTestClientProgress(): () => void {
  return subscribeTestClientProgress((event) => {
    appendTestClientLine(`[${event.stage}] ${event.message}`);
    if (event.logPath) {
      noteReportedLogPath(event.logPath);
      dispatch(testClientStore, actions.testClientLogPath, event.logPath);
    }
  });
}

export interface TestClientRequest {
  mod: GeneratedModPayload | null;
  version: string;
  loader: string;
}

/** Runs the test client; a run that starts shows its panel (`showPanel`) with its log. */
export async function startTestClient(
  shell: ShellReporting,
  request: TestClientRequest,
  showPanel: () => void,
): Promise<void> {
  if (!desktopBridge()) return;
  if (!request.mod) {
    shell.pushToast('Gere ou carregue um mod antes de executar runClient.', 'error');
    return;
  }
  if ((request.loader ?? '').trim().toLowerCase() !== 'fabric') {
    shell.pushToast('Run Test Client está disponível apenas para Fabric nesta versão.', 'error');
    return;
  }
  if (testClientStore.getState().running) return;
  dispatch(testClientStore, actions.testClientStarted);
  showPanel();
  try {
    const answer = await invokeTestClient({ mod: request.mod, version: request.version, loader: request.loader });
    if (answer?.logPath) {
      noteReportedLogPath(answer.logPath);
      dispatch(testClientStore, actions.testClientLogPath, answer.logPath);
    }
    if (answer?.success) {
      shell.appendActivity(`🧪 Run Test Client concluído. job=${answer.jobId}`);
      shell.pushToast('Run Test Client concluído com sucesso.', 'success');
    } else {
      shell.appendActivity(`⚠️ Falha no Run Test Client.${answer?.details ? ` | ${answer.details}` : ''}`);
      shell.pushToast(answer?.message || 'Falha ao executar Run Test Client.', 'error');
    }
  } catch (error) {
    shell.appendActivity(`⚠️ Falha ao executar Run Test Client: ${errorText(error)}`);
    shell.pushToast('Não foi possível iniciar Run Test Client.', 'error');
  } finally {
    dispatch(testClientStore, actions.testClientEnded);
  }
}

// ------------------------------------------------------------------------------------------- Updates

export async function reportBootStatus(shell: ShellReporting): Promise<void> {
  const updater = desktopBridge()?.updater;
  if (typeof updater?.getBootStatus !== 'function') return;
  let boot: DesktopUpdaterBootStatus;
  try {
    boot = await updater.getBootStatus();
  } catch {
    return;
  }
  if (!boot) return;
  dispatch(updateStore, actions.bootStatusArrived, boot);
  if (boot.status === 'completed' && boot.targetVersion) {
    shell.appendActivity(`✅ Atualização confirmada após reinício: ${boot.targetVersion}`);
    shell.pushToast('Atualização desktop concluída com sucesso.', 'success');
  } else if (boot.status === 'not_completed' && boot.targetVersion) {
    shell.appendActivity(`⚠️ Atualização pendente não concluída: alvo=${boot.targetVersion}`);
    shell.pushToast('A atualização não concluiu após reinício. Verifique o log do instalador.', 'error');
  }
}

/** A missing feed answers 404; that is "no update published", not a failure worth a line. */
export function isUpdateNotFound(text: string): boolean {
  return /\bstatus\b\D*\b404\b/i.test(text) || /desktop_update_not_found/i.test(text);
}

/** Asks for a newer version; one found is offered (`offer` shows the offer's dialog). */
export async function checkForUpdate(shell: ShellReporting, offer: () => void): Promise<void> {
  const updater = desktopBridge()?.updater;
  if (typeof updater?.check !== 'function') return;
  try {
    const result = await updater.check();
    if (!result?.hasUpdate || !result.latestVersion) return;
    dispatch(updateStore, actions.updateFound, result);
    offer();
    shell.appendActivity(`⬆️ Atualização desktop disponível: ${result.latestVersion}`);
    shell.pushToast(`Atualização ${result.latestVersion} disponível no desktop.`, 'info');
  } catch (error) {
    const text = errorText(error);
    if (!isUpdateNotFound(text)) shell.appendActivity(`⚠️ Falha ao checar update desktop: ${text}`);
  }
}

export function dismissUpdateDialog(): void {
  dispatch(updateStore, actions.updateDismissed);
}

export function chooseUpdateMode(mode: DesktopUpdaterInstallMode): void {
  dispatch(updateStore, actions.updateModeChosen, mode);
}

export async function installUpdate(shell: ShellReporting): Promise<void> {
  const bridge = desktopBridge();
  const updater = bridge?.updater;
  if (!updater || updateStore.getState().installing) return;
  dispatch(updateStore, actions.installStarted);
  try {
    const mode = updateStore.getState().mode;
    if (updateStore.getState().result?.downloaded) {
      dispatch(updateStore, actions.installProgressed, 'Instalador desta versão já está baixado. Pulando download...');
    } else {
      dispatch(updateStore, actions.installProgressed, 'Baixando instalador da atualização...');
      const downloaded = await updater.download();
      dispatch(updateStore, actions.installerDownloaded, downloaded);
    }
    dispatch(
      updateStore,
      actions.installProgressed,
      mode === 'reinstall' ? 'Agendando reinstalação completa...' : 'Agendando atualização...',
    );
    await updater.installOnQuit(mode);
    if (mode === 'reinstall') {
      shell.appendActivity('⬆️ Reinstalação autorizada. O app será fechado para executar desinstalação + instalação.');
      shell.pushToast('Reinstalação agendada. O app será fechado para aplicar.', 'info');
    } else {
      shell.appendActivity('⬆️ Atualização autorizada. O app será fechado para instalar a nova versão.');
      shell.pushToast('Atualização pronta. O app será fechado para instalar.', 'info');
    }
    dispatch(updateStore, actions.installProgressed, 'Fechando o app para iniciar o instalador...');
    await bridge.window.close();
  } catch (error) {
    const text = errorText(error);
    dispatch(updateStore, actions.installFailed, text);
    shell.appendActivity(`⚠️ Falha ao atualizar desktop: ${text}`);
    shell.pushToast('Falha ao instalar atualização desktop.', 'error');
  } finally {
    dispatch(updateStore, actions.installEnded);
  }
}
