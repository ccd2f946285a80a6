// The outcomes of the dialogs that belong to the build: the doctor's patches, and the build history's
// and telemetry's actions.
import type { GeneratedModPayload } from '../bridge/records';
import { clearBuildHistory } from '../stores/buildHistory';
import { clearTelemetry } from '../stores/buildTelemetry';
import type { ShellReporting } from '../lib/reporting';

export interface DoctorResultTarget extends Pick<ShellReporting, 'appendActivity' | 'pushToast'> {
  /** The shell keeps the selected file by path, else selects the first file. */
  replaceMod(mod: GeneratedModPayload): void;
  closeDoctor(): void;
}

export function applyDoctorResult(
  target: DoctorResultTarget,
  mod: GeneratedModPayload,
  counts: { applied: number; skipped: number },
): void {
  target.replaceMod(mod);
  target.closeDoctor();
  target.appendActivity(`🩺 Riziz Arudez aplicou ${counts.applied} correção(ões). Ignoradas: ${counts.skipped}.`);
  target.pushToast(`Riziz Arudez aplicou ${counts.applied} correção(ões).`, counts.applied > 0 ? 'success' : 'info');
}

export async function copyMainCause(
  shell: Pick<ShellReporting, 'pushToast'>,
  mainCause: string | null | undefined,
  clipboard: { writeText(text: string): Promise<void> } | undefined = typeof navigator !== 'undefined'
    ? navigator.clipboard
    : undefined,
): Promise<void> {
  try {
    if (!mainCause || !clipboard) throw new Error('nothing to copy');
    await clipboard.writeText(mainCause);
    shell.pushToast('Causa principal copiada.', 'success');
  } catch {
    shell.pushToast('Não foi possível copiar a causa principal.', 'error');
  }
}

export async function clearBuildHistoryAction(shell: Pick<ShellReporting, 'pushToast'>): Promise<void> {
  await clearBuildHistory();
  shell.pushToast('Histórico de build limpo.', 'info');
}

export async function clearTelemetryAction(
  shell: Pick<ShellReporting, 'pushToast'>,
  emptyList: () => void,
): Promise<void> {
  await clearTelemetry();
  emptyList();
  shell.pushToast('Telemetria local removida.', 'info');
}
