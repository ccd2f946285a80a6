import type { VelkorIpc } from './transport';

export const BUILD_PROGRESS_EVENT = 'velkor://build-progress';
export const TEST_CLIENT_PROGRESS_EVENT = 'velkor://test-client-progress';
export const JAVA_DOWNLOAD_PROGRESS_EVENT = 'velkor://java-download-progress';
export const OAUTH_CALLBACK_EVENT = 'velkor://oauth-callback';
export const WINDOW_CLOSE_REQUESTED_EVENT = 'velkor://close-requested';
/** A watched project folder changed outside the program: its path, the entries named, and whether events were lost. */
export const PROJECT_FOLDER_CHANGED_EVENT = 'velkor://project-folder-changed';

export type Unsubscribe = () => void;

/**
 * Listens to a native event and hands each payload to `callback`.
 *
 * The unsubscribe function is returned at once, before the native side has registered the
 * listener. Once it has been called no payload reaches the callback, and a registration that
 * completes afterwards is removed as soon as its id is known. Exceptions thrown by the callback
 * are swallowed so that one bad handler never stops later events.
 */
export function subscribeDesktopEvent<T>(
  transport: VelkorIpc,
  event: string,
  callback: (payload: T) => void,
): Unsubscribe {
  let active = true;
  let listenerId: number | null = null;

  const release = (id: number) => {
    transport.unlisten(event, id).catch(() => undefined);
  };

  const handler = (payload: unknown) => {
    if (!active) return;
    try {
      callback(payload as T);
    } catch {
      // A failing subscriber must not break the event channel.
    }
  };

  let registration: Promise<number>;
  try {
    registration = transport.listen(event, handler);
  } catch (error) {
    registration = Promise.reject(error);
  }
  registration.then(
    (id) => {
      if (active) listenerId = id;
      else release(id);
    },
    () => undefined,
  );

  return () => {
    if (!active) return;
    active = false;
    if (listenerId !== null) {
      const id = listenerId;
      listenerId = null;
      release(id);
    }
  };
}
