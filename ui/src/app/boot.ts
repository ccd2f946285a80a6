// The shell's start-up work, in the order the page needs it. Most steps are asynchronous, so later ones may
// finish first; each only writes the state it owns.
import { desktopBridge } from '../bridge/bridge';
import type { DesktopUpdaterBootStatus } from '../bridge/records';
import { fetchJavaStatus } from '../runtime/java';
import { setApiBaseOverride } from '../service/api';
import { normalizeChannel, type ProjectFlows } from '../projects/flows';
import type { ShellOperations } from './operations';
import type { SessionPort } from './session';
import type { ShellStore } from './state';

export interface BootServices {
  store: ShellStore;
  ops: ShellOperations;
  flows: ProjectFlows;
  session: SessionPort;
}

function reportBootStatus({ ops }: BootServices, status: DesktopUpdaterBootStatus | null): void {
  if (!status?.targetVersion) return;
  if (status.status === 'completed') {
    ops.appendActivity(`✅ Atualização confirmada após reinício: ${status.targetVersion}`);
    ops.pushToast('Atualização desktop concluída com sucesso.', 'success');
  } else if (status.status === 'not_completed') {
    ops.appendActivity(`⚠️ Atualização pendente não concluída: alvo=${status.targetVersion}`);
    ops.pushToast('A atualização não concluiu após reinício. Verifique o log do instalador.', 'error');
  }
}

/** The banner's text while the boot status is not "none". */
export function bootBannerText(status: DesktopUpdaterBootStatus): string {
  const text =
    status.status === 'completed'
      ? `Atualização confirmada: ${status.targetVersion || 'versão alvo'}`
      : `Atualização não concluída: alvo ${status.targetVersion || 'desconhecido'}.`;
  return status.logPath ? `${text} Log: ${status.logPath}` : text;
}

/**
 * Once the gate is "ready": the runtime configuration, the updater's boot status and the project lists are
 * asked for in that order without waiting on each other (every answer round-trips through the window), and
 * the home shows once the lists are in.
 */
export async function afterGateReady(services: BootServices): Promise<void> {
  const { store, flows } = services;
  const bridge = desktopBridge();
  const config = bridge
    ? bridge.getRuntimeConfig().then(
        (answer) => {
          const base = typeof answer?.apiBaseUrl === 'string' ? answer.apiBaseUrl : '';
          store.update({ runtimeChannel: normalizeChannel(answer?.channel), apiBaseOverride: base });
          setApiBaseOverride(base);
        },
        () => undefined, // The page keeps the service base it has.
      )
    : Promise.resolve();
  const bootStatus =
    typeof bridge?.updater?.getBootStatus === 'function'
      ? bridge.updater.getBootStatus().then(
          (status) => {
            store.update({ bootStatus: status });
            reportBootStatus(services, status);
          },
          () => undefined, // No banner without a boot status.
        )
      : Promise.resolve();
  await flows.loadProjectLists();
  store.update({ projectsHomeShown: true });
  await Promise.all([config, bootStatus]);
}

/**
 * Desktop mode: the session gate first, then the window's maximised state and the Java status, which runs
 * processes and so waits until the gate has its answer.
 */
export async function runDesktopBoot(services: BootServices): Promise<void> {
  const { store, ops, session } = services;
  // The autosave may run at once in the desktop program: nothing is restored from the address.
  store.update({ restored: true });
  const user = await session.check();
  void ops.refreshMaximized();
  void fetchJavaStatus()
    .then((javaStatus) => store.update({ javaStatus }))
    .catch(() => undefined);
  if (user) {
    store.update({ user, gate: 'ready', loginOpen: false });
    await afterGateReady(services);
  } else {
    store.update({ user: null, gate: 'locked' });
  }
}

/** Starts the desktop boot once per shell, also when a development render mounts effects twice. */
export function startDesktopBoot(services: BootServices): void {
  if (services.store.refs.bootStarted) return;
  services.store.refs.bootStarted = true;
  void runDesktopBoot(services);
}
