// The shell's start-up work, in the order the page needs it. Most steps are asynchronous, so later ones may
// finish first; each only writes the state it owns.
import { desktopBridge } from '../bridge/bridge';
import type { DesktopUpdaterBootStatus } from '../bridge/records';
import { listRecentLocalProjects } from '../projects/localProjects';
import { fetchJavaStatus } from '../runtime/java';
import { setApiBaseOverride } from '../service/api';
import { normalizeChannel, type ProjectFlows } from '../projects/flows';
import type { ShellOperations } from './operations';
import type { ShellStore } from './state';

export interface BootServices {
  store: ShellStore;
  ops: ShellOperations;
  flows: ProjectFlows;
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
  // The first time, the answers asked for while the session was being checked.
  const prefetched = store.refs.prefetched;
  store.refs.prefetched = undefined;
  const config = bridge
    ? (prefetched?.config ?? bridge.getRuntimeConfig()).then(
        (answer) => {
          const base = typeof answer?.apiBaseUrl === 'string' ? answer.apiBaseUrl : '';
          store.update({ runtimeChannel: normalizeChannel(answer?.channel), apiBaseOverride: base });
          setApiBaseOverride(base);
        },
        () => undefined, // The page keeps the service base it has.
      )
    : Promise.resolve();
  // The boot status is reported once in the page's life, not again after every sign-in.
  const firstReady = !store.refs.bootStatusRead;
  store.refs.bootStatusRead = true;
  const bootStatus =
    firstReady && typeof bridge?.updater?.getBootStatus === 'function'
      ? bridge.updater.getBootStatus().then(
          (status) => {
            store.update({ bootStatus: status });
            reportBootStatus(services, status);
          },
          () => undefined, // No banner without a boot status.
        )
      : Promise.resolve();
  await flows.loadProjectLists(prefetched?.lists);
  store.update({ projectsHomeShown: true });
  await Promise.all([config, bootStatus]);
}

/**
 * Desktop mode, once the session gate has its first answer: the window's maximised state and the Java status
 * (which runs processes, so it waits until the gate's own requests are out).
 */
export function runDesktopBoot({ store, ops }: BootServices): void {
  // The autosave may run at once in the desktop program: nothing is restored from the address.
  store.update({ restored: true });
  void ops.refreshMaximized();
  void fetchJavaStatus()
    .then((javaStatus) => store.update({ javaStatus }))
    .catch(() => undefined);
}

/**
 * Asks at once for what the "ready" steps show (the runtime configuration and the local project lists: both
 * local, neither shown before the gate opens), so the home does not wait for two more round trips after the
 * session check.
 */
export function prefetchReadyAnswers({ store }: BootServices): void {
  const bridge = desktopBridge();
  if (!bridge || store.refs.prefetched !== undefined || store.refs.bootStarted) return;
  const quiet = <T>(promise: Promise<T>) => {
    promise.catch(() => undefined); // read (and reported) by the "ready" steps
    return promise;
  };
  store.refs.prefetched = {
    config: quiet(bridge.getRuntimeConfig()),
    lists: quiet(listRecentLocalProjects()),
  };
}

/** Starts the desktop boot once per shell, also when a development render mounts effects twice. */
export function startDesktopBoot(services: BootServices): void {
  if (services.store.refs.bootStarted) return;
  services.store.refs.bootStarted = true;
  runDesktopBoot(services);
}
