// The Java runtime through the bridge. Without the bridge's java member (the web variant) every call
// fails with the Portuguese text that the Java flow shows.
import { desktopBridge } from '../bridge/bridge';
import type { Unsubscribe } from '../bridge/events';
import type { DesktopJavaDownloadProgressEvent, DesktopJavaStatus } from '../bridge/records';

export const JAVA_BRIDGE_UNAVAILABLE_TEXT = 'Bridge Java do desktop não está disponível neste ambiente.';

function java() {
  return desktopBridge()?.java;
}

export async function fetchJavaStatus(): Promise<DesktopJavaStatus> {
  const bridgeJava = java();
  if (!bridgeJava) throw new Error(JAVA_BRIDGE_UNAVAILABLE_TEXT);
  return bridgeJava.status();
}

export async function selectJavaRuntime(path: string): Promise<DesktopJavaStatus> {
  const bridgeJava = java();
  if (!bridgeJava) throw new Error(JAVA_BRIDGE_UNAVAILABLE_TEXT);
  return bridgeJava.select(path);
}

export async function downloadJavaWithProgress(
  onProgress?: (event: DesktopJavaDownloadProgressEvent) => void,
): Promise<DesktopJavaStatus> {
  const bridgeJava = java();
  if (!bridgeJava) throw new Error(JAVA_BRIDGE_UNAVAILABLE_TEXT);
  let unsubscribe: Unsubscribe | undefined;
  if (onProgress) {
    unsubscribe = bridgeJava.onDownloadProgress((event) => {
      try {
        onProgress(event);
      } catch {
        // Progress display problems never stop the download.
      }
    });
  }
  try {
    return await bridgeJava.download();
  } finally {
    unsubscribe?.();
  }
}
