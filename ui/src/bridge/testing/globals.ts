// Test-only access to the globals the shell injects and the bridge installs. Tests of other areas
// arrange the desktop runtime through these, so the bridge stays the only code that names the globals.
import type { VelkorDesktopBridge } from '../bridge';
import type { VelkorIpc, VelkorShellInfo } from '../transport';

/** Installs a hand-made (usually partial) bridge object, as a test of a wrapper needs it. */
export function installTestBridge(parts: Record<string, unknown>): VelkorDesktopBridge {
  const bridge = parts as unknown as VelkorDesktopBridge;
  window.velkorDesktop = bridge;
  return bridge;
}

/** Puts a transport where the shell would inject it. */
export function installTestTransport(transport: VelkorIpc): void {
  window.__VELKOR_IPC__ = transport;
}

export function installTestShellInfo(info: VelkorShellInfo): void {
  window.__VELKOR_SHELL__ = info;
}

/** Removes the bridge and both injected globals, for the clean-up after each test. */
export function clearDesktopGlobals(): void {
  delete window.velkorDesktop;
  delete window.__VELKOR_IPC__;
  delete window.__VELKOR_SHELL__;
}
