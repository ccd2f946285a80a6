// The runtime area's changes of its state, each a named action: the Java status and its download, the test
// client's run and the program's update.
import type {
  DesktopJavaDownloadProgressEvent,
  DesktopJavaStatus,
  DesktopUpdaterBootStatus,
  DesktopUpdaterCheckResult,
  DesktopUpdaterInstallMode,
} from '../bridge/records';
import { action } from '../lib/store';
import { TEST_CLIENT_LOG_LIMIT, type JavaState, type TestClientState, type UpdateState } from './state';

// ---------------------------------------------------------------------------------------------- Java

/** A status check starts; a refresh clears the last error, a refresh after a failure keeps it on show. */
export const javaCheckStarted = action('javaCheckStarted', (_state: JavaState, keepError: boolean) =>
  keepError ? { loading: true } : { loading: true, error: '' },
);
export const javaStatusArrived = action('javaStatusArrived', (_state: JavaState, status: DesktopJavaStatus) => ({
  status,
}));
export const javaFailed = action('javaFailed', (_state: JavaState, error: string) => ({ error }));
export const javaCheckEnded = action('javaCheckEnded', () => ({ loading: false }));
export const javaDownloadStarted = action('javaDownloadStarted', (): Partial<JavaState> => ({
  downloading: true,
  lastDownloadEvent: null,
  error: '',
  downloadError: '',
}));
export const javaDownloadProgressed = action(
  'javaDownloadProgressed',
  (_state: JavaState, event: DesktopJavaDownloadProgressEvent) => ({ lastDownloadEvent: event }),
);
export const javaDownloadFailed = action('javaDownloadFailed', (_state: JavaState, message: string) => ({
  error: message,
  downloadError: message,
}));
export const javaDownloadEnded = action('javaDownloadEnded', () => ({ downloading: false }));

// --------------------------------------------------------------------------------------- Test client

/** One more line of the run's log; the last lines are kept. */
export const testClientLine = action('testClientLine', (state: TestClientState, line: string) => ({
  lines: [...state.lines, line].slice(-TEST_CLIENT_LOG_LIMIT),
}));
export const testClientLogPath = action('testClientLogPath', (_state: TestClientState, logPath: string) => ({
  logPath,
}));
/** A run starts with a fresh log. */
export const testClientStarted = action('testClientStarted', (): Partial<TestClientState> => ({
  running: true,
  logPath: null,
  lines: ['[queue] Iniciando Run Test Client...'],
}));
export const testClientEnded = action('testClientEnded', () => ({ running: false }));

// ------------------------------------------------------------------------------------------- Updates

export const bootStatusArrived = action('bootStatusArrived', (_state: UpdateState, boot: DesktopUpdaterBootStatus) => ({
  bootStatus: boot,
}));
/** A newer version is published: the offer starts in the recommended mode. */
export const updateFound = action(
  'updateFound',
  (_state: UpdateState, result: DesktopUpdaterCheckResult): Partial<UpdateState> => ({
    result,
    mode: 'update',
    errorText: '',
    statusText: '',
  }),
);
export const updateDismissed = action('updateDismissed', (): Partial<UpdateState> => ({
  errorText: '',
  statusText: '',
  mode: 'update',
}));
export const updateModeChosen = action('updateModeChosen', (_state: UpdateState, mode: DesktopUpdaterInstallMode) => ({
  mode,
}));
export const installStarted = action('installStarted', () => ({ errorText: '', installing: true }));
export const installProgressed = action('installProgressed', (_state: UpdateState, statusText: string) => ({
  statusText,
}));
export const installerDownloaded = action(
  'installerDownloaded',
  (_state: UpdateState, result: DesktopUpdaterCheckResult) => ({ result }),
);
export const installFailed = action('installFailed', (_state: UpdateState, errorText: string) => ({
  errorText,
  statusText: '',
}));
export const installEnded = action('installEnded', () => ({ installing: false }));
