// The test client through the bridge. Without the bridge (the web variant) a run fails with the
// Portuguese text the flow shows, and a progress subscription does nothing.
import { desktopBridge } from '../bridge/bridge';
import type { Unsubscribe } from '../bridge/events';
import type {
  DesktopTestClientPayload,
  DesktopTestClientProgressEvent,
  DesktopTestClientResult,
} from '../bridge/records';

export const TEST_CLIENT_UNAVAILABLE_TEXT = 'Run Test Client indisponível fora do runtime desktop.';

export async function invokeTestClient(payload: DesktopTestClientPayload): Promise<DesktopTestClientResult> {
  const desktop = desktopBridge();
  if (typeof desktop?.runTestClient !== 'function') throw new Error(TEST_CLIENT_UNAVAILABLE_TEXT);
  return desktop.runTestClient(payload);
}

export function subscribeTestClientProgress(callback: (event: DesktopTestClientProgressEvent) => void): Unsubscribe {
  const desktop = desktopBridge();
  if (typeof desktop?.onTestClientProgress !== 'function') return () => undefined;
  return desktop.onTestClientProgress(callback);
}
