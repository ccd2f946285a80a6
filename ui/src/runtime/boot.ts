// What the shell starts once at boot in the desktop program: the Java status, the test-client log that
// follows the native events for the page's life, the result of an update installed at the last exit and
// the update check. Returns the release of the test-client subscription.
import { isDesktopRuntime } from '../bridge/detection';
import type { ShellReporting } from '../lib/reporting';
import { checkForUpdate, followTestClientProgress, refreshJavaStatus, reportBootStatus } from './flows';

/** What the runtime's boot flows ask of the shell's dialogs: the update offer shows when its turn comes. */
export interface RuntimeBootDialogs {
  offerUpdate(): void;
}

export function startRuntimeFlows(shell: ShellReporting, dialogs: RuntimeBootDialogs): () => void {
  if (!isDesktopRuntime()) return () => undefined;
  const release = followTestClientProgress();
  void refreshJavaStatus();
  void reportBootStatus(shell).then(() => checkForUpdate(shell, dialogs.offerUpdate));
  return release;
}
