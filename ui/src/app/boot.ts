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

/** Once the gate is "ready": the runtime configuration, the updater's boot status, the lists, the home. */
export async function afterGateReady(services: BootServices): Promise<void> {
  const { store, flows } = services;
  const bridge = desktopBridge();
  if (bridge) {
    try {
      const config = await bridge.getRuntimeConfig();
      const base = typeof config?.apiBaseUrl === 'string' ? config.apiBaseUrl : '';
      store.update({ runtimeChannel: normalizeChannel(config?.channel), apiBaseOverride: base });
      setApiBaseOverride(base);
    } catch {
      // The page keeps the service base it has.
    }
    if (typeof bridge.updater?.getBootStatus === 'function') {
      try {
        const bootStatus = await bridge.updater.getBootStatus();
        store.update({ bootStatus });
        reportBootStatus(services, bootStatus);
      } catch {
        // No banner without a boot status.
      }
    }
  }
  await flows.loadProjectLists();
  store.update({ projectsHomeShown: true });
}

/** Desktop mode: the session gate, the window's maximised state and the Java status. */
export async function runDesktopBoot(services: BootServices): Promise<void> {
  const { store, ops, session } = services;
  void ops.refreshMaximized();
  void fetchJavaStatus()
    .then((javaStatus) => store.update({ javaStatus }))
    .catch(() => undefined);
  // The autosave may run at once in the desktop program: nothing is restored from the address.
  store.update({ restored: true });
  const user = await session.check();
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
