import { invokeCommand, type DesktopCommandAnswer, type DesktopCommandArgs, type DesktopCommandName } from './commands';
import {
  BUILD_PROGRESS_EVENT,
  JAVA_DOWNLOAD_PROGRESS_EVENT,
  OAUTH_CALLBACK_EVENT,
  PROJECT_FOLDER_CHANGED_EVENT,
  WINDOW_CLOSE_REQUESTED_EVENT,
  TEST_CLIENT_PROGRESS_EVENT,
  subscribeDesktopEvent,
  type Unsubscribe,
} from './events';
import type {
  BuildJarPayload,
  BuildPickOutputPathPayload,
  DesktopBuildJarResult,
  DesktopBuildProgressEvent,
  DesktopCapabilities,
  DesktopJavaDownloadProgressEvent,
  DesktopJavaStatus,
  DesktopFolderReport,
  DesktopProjectFolderChangedEvent,
  DesktopProjectAdoptPayload,
  DesktopProjectFolderChangesPayload,
  DesktopProjectOpened,
  DesktopLocalProjectSnapshot,
  DesktopProjectCreatePayload,
  DesktopProjectOpenPayload,
  DesktopProjectSavePayload,
  DesktopProjectSnapshotList,
  DesktopProjectSnapshotReadPayload,
  DesktopRecentProjectsStore,
  DesktopRevealPathPayload,
  DesktopRuntimeConfig,
  DesktopRuntimeConfigSetPayload,
  DesktopSecureSessionState,
  DesktopStateStoreWritePayload,
  DesktopTestClientPayload,
  DesktopTestClientProgressEvent,
  DesktopTestClientResult,
  DesktopUpdaterBootStatus,
  DesktopUpdaterCheckResult,
  DesktopUpdaterInstallMode,
  DesktopUpdaterInstallOnQuitResult,
  DesktopWrittenProject,
} from './records';
import { currentTransport, TRANSPORT_MISSING_TEXT, type VelkorIpc } from './transport';
import { answeredWithFiles, sentModFiles } from './writtenProject';

export interface VelkorDesktopStorage {
  read(key: string): Promise<string | null>;
  write(payload: DesktopStateStoreWritePayload): Promise<boolean>;
  clear(key: string): Promise<boolean>;
}

export interface VelkorDesktopAuth {
  openExternal(url: string): Promise<boolean>;
  consumePendingOAuthCallback(): Promise<string | null>;
  onOAuthCallback(callback: (url: string) => void): Unsubscribe;
  secureSetSession(session: DesktopSecureSessionState): Promise<boolean>;
  secureGetSession(): Promise<DesktopSecureSessionState | null>;
  secureClearSession(): Promise<boolean>;
  secureSetGithubToken(token: string): Promise<boolean>;
  secureGetGithubToken(): Promise<string | null>;
  secureClearGithubToken(): Promise<boolean>;
}

export interface VelkorDesktopUpdater {
  check(): Promise<DesktopUpdaterCheckResult>;
  download(): Promise<DesktopUpdaterCheckResult>;
  installOnQuit(mode?: DesktopUpdaterInstallMode): Promise<DesktopUpdaterInstallOnQuitResult>;
  getBootStatus(): Promise<DesktopUpdaterBootStatus>;
}

export interface VelkorDesktopWorkspace {
  pickFolder(): Promise<string | null>;
  pickWorkspace(): Promise<string | null>;
  listRecent(): Promise<DesktopRecentProjectsStore>;
  open(payload: DesktopProjectOpenPayload): Promise<DesktopProjectOpened>;
  create(payload: DesktopProjectCreatePayload): Promise<DesktopWrittenProject>;
  save(payload: DesktopProjectSavePayload): Promise<DesktopWrittenProject>;
  adoptFolder(payload: DesktopProjectAdoptPayload): Promise<DesktopProjectOpened>;
  readFolderChanges(payload: DesktopProjectFolderChangesPayload): Promise<DesktopFolderReport>;
  /** Watches the project folder for changes made outside (a blank path stops watching). */
  watchFolder(payload: DesktopProjectOpenPayload): Promise<boolean>;
  onFolderChanged(callback: (event: DesktopProjectFolderChangedEvent) => void): Unsubscribe;
  listSnapshots(payload: DesktopProjectOpenPayload): Promise<DesktopProjectSnapshotList>;
  readSnapshot(payload: DesktopProjectSnapshotReadPayload): Promise<DesktopLocalProjectSnapshot | null>;
  revealInExplorer(payload: DesktopRevealPathPayload): Promise<boolean>;
}

export interface VelkorDesktopJava {
  status(): Promise<DesktopJavaStatus>;
  select(path: string): Promise<DesktopJavaStatus>;
  download(): Promise<DesktopJavaStatus>;
  onDownloadProgress(callback: (event: DesktopJavaDownloadProgressEvent) => void): Unsubscribe;
}

export interface VelkorDesktopWindow {
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  close(): Promise<void>;
  isMaximized(): Promise<boolean>;
  /**
   * The window manager asked to close the window: while a page listens, the window waits for it to call
   * close() itself (after its last save), for a limited time.
   */
  onCloseRequested(callback: () => void): Unsubscribe;
}

export interface VelkorDesktopBridge {
  getCapabilities(): Promise<DesktopCapabilities>;
  getRuntimeConfig(): Promise<DesktopRuntimeConfig>;
  setRuntimeConfig(config: DesktopRuntimeConfigSetPayload): Promise<DesktopRuntimeConfig>;
  storage: VelkorDesktopStorage;
  buildJar(payload: BuildJarPayload): Promise<DesktopBuildJarResult>;
  buildPickOutputPath(payload: BuildPickOutputPathPayload): Promise<string | null>;
  runTestClient(payload: DesktopTestClientPayload): Promise<DesktopTestClientResult>;
  onBuildProgress(callback: (event: DesktopBuildProgressEvent) => void): Unsubscribe;
  onTestClientProgress(callback: (event: DesktopTestClientProgressEvent) => void): Unsubscribe;
  auth: VelkorDesktopAuth;
  updater: VelkorDesktopUpdater;
  workspace: VelkorDesktopWorkspace;
  java: VelkorDesktopJava;
  window: VelkorDesktopWindow;
}

declare global {
  interface Window {
    velkorDesktop?: VelkorDesktopBridge;
    __VELKOR_IPC__?: VelkorIpc;
    __VELKOR_SHELL__?: import('./transport').VelkorShellInfo;
  }
}

/**
 * Builds the bridge over a transport. The transport is looked up on every call, so the bridge
 * can be installed before the shell's globals are readable and fails clearly without them.
 */
export function createVelkorDesktop(
  resolveTransport: () => VelkorIpc | undefined = currentTransport,
): VelkorDesktopBridge {
  const transport = (): VelkorIpc => {
    const found = resolveTransport();
    if (!found) throw TRANSPORT_MISSING_TEXT;
    return found;
  };

  // A missing transport rejects like a native failure instead of throwing out of the member.
  function call<K extends DesktopCommandName>(
    cmd: K,
    ...args: DesktopCommandArgs<K>
  ): Promise<DesktopCommandAnswer<K>> {
    try {
      return invokeCommand(transport(), cmd, ...args);
    } catch (error) {
      return Promise.reject(error);
    }
  }

  function windowOp(op: 'minimize' | 'toggleMaximize' | 'close'): Promise<void> {
    try {
      return transport()
        .window(op)
        .then(() => undefined);
    } catch (error) {
      return Promise.reject(error);
    }
  }

  function subscribe<T>(event: string, callback: (payload: T) => void): Unsubscribe {
    const ipc = resolveTransport();
    if (!ipc) return () => undefined;
    return subscribeDesktopEvent<T>(ipc, event, callback);
  }

  return {
    getCapabilities: () => call('get_capabilities'),
    getRuntimeConfig: () => call('runtime_config_get'),
    setRuntimeConfig: (config) =>
      call('runtime_config_set', {
        payload: { channel: config.channel, apiBaseUrlOverride: config.apiBaseUrlOverride },
      }),
    storage: {
      read: (key) => call('state_store_read', { key }),
      write: (payload) => call('state_store_write', { payload }),
      clear: (key) => call('state_store_clear', { key }),
    },
    buildJar: (payload) => call('build_jar', { payload }),
    buildPickOutputPath: (payload) => call('build_pick_output_path', { payload }),
    runTestClient: (payload) => call('run_test_client', { payload }),
    onBuildProgress: (callback) => subscribe(BUILD_PROGRESS_EVENT, callback),
    onTestClientProgress: (callback) => subscribe(TEST_CLIENT_PROGRESS_EVENT, callback),
    auth: {
      openExternal: (url) => call('auth_open_external', { url }),
      consumePendingOAuthCallback: () => call('auth_consume_pending_oauth_callback'),
      onOAuthCallback: (callback) => subscribe(OAUTH_CALLBACK_EVENT, callback),
      secureSetSession: (session) => call('auth_secure_set_session', { payload: session }),
      secureGetSession: () => call('auth_secure_get_session'),
      secureClearSession: () => call('auth_secure_clear_session'),
      secureSetGithubToken: (token) => call('auth_secure_set_github_token', { token }),
      secureGetGithubToken: () => call('auth_secure_get_github_token'),
      secureClearGithubToken: () => call('auth_secure_clear_github_token'),
    },
    updater: {
      check: () => call('updater_check'),
      download: () => call('updater_download'),
      installOnQuit: (mode) =>
        mode === undefined ? call('updater_install_on_quit') : call('updater_install_on_quit', { mode }),
      getBootStatus: () => call('updater_get_boot_status'),
    },
    workspace: {
      pickFolder: () => call('project_pick_folder'),
      pickWorkspace: () => call('project_pick_workspace'),
      listRecent: () => call('project_list_recent'),
      open: (payload) => call('project_open', { payload }),
      create: (payload) => answeredWithFiles(call('project_create', { payload }), sentModFiles(payload)),
      save: (payload) => answeredWithFiles(call('project_save', { payload }), sentModFiles(payload)),
      adoptFolder: (payload) => call('project_adopt_folder', { payload }),
      readFolderChanges: (payload) => call('project_read_folder_changes', { payload }),
      watchFolder: (payload) => call('project_watch_folder', { payload }),
      onFolderChanged: (callback) => subscribe(PROJECT_FOLDER_CHANGED_EVENT, callback),
      listSnapshots: (payload) => call('project_list_snapshots', { payload }),
      readSnapshot: (payload) => call('project_read_snapshot', { payload }),
      revealInExplorer: (payload) => call('project_reveal_in_explorer', { payload }),
    },
    java: {
      status: () => call('java_status'),
      select: (path) => call('java_select', { path }),
      download: () => call('java_download'),
      onDownloadProgress: (callback) => subscribe(JAVA_DOWNLOAD_PROGRESS_EVENT, callback),
    },
    window: {
      minimize: () => windowOp('minimize'),
      toggleMaximize: () => windowOp('toggleMaximize'),
      close: () => windowOp('close'),
      onCloseRequested: (callback) => subscribe(WINDOW_CLOSE_REQUESTED_EVENT, () => callback()),
      isMaximized: () => {
        try {
          return transport()
            .window('isMaximized')
            .then((answer) => answer === true);
        } catch (error) {
          return Promise.reject(error);
        }
      },
    },
  };
}

/** Puts the bridge on the global window, where every other part of the page looks for it. */
export function installVelkorDesktop(): VelkorDesktopBridge {
  const bridge = createVelkorDesktop();
  window.velkorDesktop = bridge;
  return bridge;
}

/**
 * The installed bridge, or undefined in the web variant. The rest of the page goes through this
 * rather than the global, so the bridge stays the one module that knows where it lives; the global
 * is read on every call because tests (and the bootstrap) install it after modules load.
 */
export function desktopBridge(): VelkorDesktopBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.velkorDesktop;
}
