// The runtime area's state: the Java status, the test client's run and the program's updates, each a slice
// in a small store of its own that runtime/actions.ts changes and the shell's parts read through the hooks
// below with a selector.
import type {
  DesktopJavaDownloadProgressEvent,
  DesktopJavaStatus,
  DesktopUpdaterBootStatus,
  DesktopUpdaterCheckResult,
  DesktopUpdaterInstallMode,
} from '../bridge/records';
import { createStore } from '../lib/store';
import { useStoreSelect } from '../lib/useStore';

export interface JavaState {
  status: DesktopJavaStatus | null;
  loading: boolean;
  error: string;
  lastDownloadEvent: DesktopJavaDownloadProgressEvent | null;
  downloading: boolean;
  /** Why the last download failed ('' when it ended well): kept until the next download starts. */
  downloadError: string;
}

export function initialJavaState(): JavaState {
  return { status: null, loading: false, error: '', lastDownloadEvent: null, downloading: false, downloadError: '' };
}

export const TEST_CLIENT_LOG_LIMIT = 160;

/** The test client's run; whether its panel shows is the shell's dialog host's to say. */
export interface TestClientState {
  running: boolean;
  lines: string[];
  logPath: string | null;
}

export function initialTestClientState(): TestClientState {
  return { running: false, lines: [], logPath: null };
}

/** The offered update and its install; whether the offer shows is the shell's dialog host's to say. */
export interface UpdateState {
  result: DesktopUpdaterCheckResult | null;
  installing: boolean;
  mode: DesktopUpdaterInstallMode;
  statusText: string;
  errorText: string;
  bootStatus: DesktopUpdaterBootStatus | null;
}

export function initialUpdateState(): UpdateState {
  return {
    result: null,
    installing: false,
    mode: 'update',
    statusText: '',
    errorText: '',
    bootStatus: null,
  };
}

export const javaStore = createStore<JavaState>(initialJavaState());
export const testClientStore = createStore<TestClientState>(initialTestClientState());
export const updateStore = createStore<UpdateState>(initialUpdateState());

export function useJava<T>(select: (state: JavaState) => T): T {
  return useStoreSelect(javaStore, select);
}

export function useTestClient<T>(select: (state: TestClientState) => T): T {
  return useStoreSelect(testClientStore, select);
}

export function useUpdate<T>(select: (state: UpdateState) => T): T {
  return useStoreSelect(updateStore, select);
}
