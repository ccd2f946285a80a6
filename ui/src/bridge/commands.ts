// Every native command the shell answers, with the argument object it takes and the answer it gives.
// The bridge calls commands only through `invokeCommand`, so a misspelt name, a missing or wrong
// argument, or an answer read as the wrong record is a compile error rather than a native failure.
import type {
  BuildJarPayload,
  BuildPickOutputPathPayload,
  DesktopBuildJarResult,
  DesktopCapabilities,
  DesktopJavaStatus,
  DesktopProjectOpened,
  DesktopLocalProjectSnapshot,
  DesktopProjectCreatePayload,
  DesktopFolderReport,
  DesktopProjectAdoptPayload,
  DesktopProjectFolderChangesPayload,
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
  DesktopTestClientResult,
  DesktopUpdaterBootStatus,
  DesktopUpdaterCheckResult,
  DesktopUpdaterInstallMode,
  DesktopUpdaterInstallOnQuitResult,
  DesktopWrittenProjectAnswer,
} from './records';
import type { VelkorIpc } from './transport';

/**
 * One command: `args` is the argument list of `invokeCommand` after the name. An empty list means the
 * command is sent with no argument object at all, which the native side tells apart from `{}`.
 */
interface Command<Args extends [] | [Record<string, unknown>], Answer> {
  args: Args;
  answer: Answer;
}

type None = [];
type With<T extends Record<string, unknown>> = [T];

export interface DesktopCommandMap {
  build_jar: Command<With<{ payload: BuildJarPayload }>, DesktopBuildJarResult>;
  run_test_client: Command<With<{ payload: DesktopTestClientPayload }>, DesktopTestClientResult>;
  build_pick_output_path: Command<With<{ payload: BuildPickOutputPathPayload }>, string | null>;
  java_status: Command<None, DesktopJavaStatus>;
  java_select: Command<With<{ path: string }>, DesktopJavaStatus>;
  java_download: Command<None, DesktopJavaStatus>;
  project_create: Command<With<{ payload: DesktopProjectCreatePayload }>, DesktopWrittenProjectAnswer>;
  project_save: Command<With<{ payload: DesktopProjectSavePayload }>, DesktopWrittenProjectAnswer>;
  project_open: Command<With<{ payload: DesktopProjectOpenPayload }>, DesktopProjectOpened>;
  /** Makes a mod folder this program did not create a project as it is (its files are read, never written). */
  project_adopt_folder: Command<With<{ payload: DesktopProjectAdoptPayload }>, DesktopProjectOpened>;
  project_read_folder_changes: Command<With<{ payload: DesktopProjectFolderChangesPayload }>, DesktopFolderReport>;
  /** Watches the project folder (a blank path stops the watch). */
  project_watch_folder: Command<With<{ payload: DesktopProjectOpenPayload }>, boolean>;
  project_list_snapshots: Command<With<{ payload: DesktopProjectOpenPayload }>, DesktopProjectSnapshotList>;
  project_read_snapshot: Command<
    With<{ payload: DesktopProjectSnapshotReadPayload }>,
    DesktopLocalProjectSnapshot | null
  >;
  project_list_recent: Command<None, DesktopRecentProjectsStore>;
  project_pick_folder: Command<None, string | null>;
  project_pick_workspace: Command<None, string | null>;
  project_reveal_in_explorer: Command<With<{ payload: DesktopRevealPathPayload }>, boolean>;
  updater_check: Command<None, DesktopUpdaterCheckResult>;
  updater_download: Command<None, DesktopUpdaterCheckResult>;
  /** Sent without an argument object unless the page names a mode. */
  updater_install_on_quit: Command<None | With<{ mode: DesktopUpdaterInstallMode }>, DesktopUpdaterInstallOnQuitResult>;
  updater_get_boot_status: Command<None, DesktopUpdaterBootStatus>;
  state_store_read: Command<With<{ key: string }>, string | null>;
  state_store_write: Command<With<{ payload: DesktopStateStoreWritePayload }>, boolean>;
  state_store_clear: Command<With<{ key: string }>, boolean>;
  runtime_config_get: Command<None, DesktopRuntimeConfig>;
  /** The same answer as runtime_config_get; no bridge member calls it. */
  runtime_config: Command<None, DesktopRuntimeConfig>;
  runtime_config_set: Command<With<{ payload: DesktopRuntimeConfigSetPayload }>, DesktopRuntimeConfig>;
  get_capabilities: Command<None, DesktopCapabilities>;
  auth_secure_set_session: Command<With<{ payload: DesktopSecureSessionState }>, boolean>;
  auth_secure_get_session: Command<None, DesktopSecureSessionState | null>;
  auth_secure_clear_session: Command<None, boolean>;
  auth_open_external: Command<With<{ url: string }>, boolean>;
  auth_consume_pending_oauth_callback: Command<None, string | null>;
  auth_secure_set_github_token: Command<With<{ token: string }>, boolean>;
  auth_secure_get_github_token: Command<None, string | null>;
  auth_secure_clear_github_token: Command<None, boolean>;
}

export type DesktopCommandName = keyof DesktopCommandMap;
export type DesktopCommandArgs<K extends DesktopCommandName> = DesktopCommandMap[K]['args'];
export type DesktopCommandAnswer<K extends DesktopCommandName> = DesktopCommandMap[K]['answer'];

// A record over the names must list each one exactly once, so this list cannot drift from the map.
const COMMAND_NAMES: Record<DesktopCommandName, true> = {
  build_jar: true,
  run_test_client: true,
  build_pick_output_path: true,
  java_status: true,
  java_select: true,
  java_download: true,
  project_create: true,
  project_save: true,
  project_open: true,
  project_adopt_folder: true,
  project_read_folder_changes: true,
  project_watch_folder: true,
  project_list_snapshots: true,
  project_read_snapshot: true,
  project_list_recent: true,
  project_pick_folder: true,
  project_pick_workspace: true,
  project_reveal_in_explorer: true,
  updater_check: true,
  updater_download: true,
  updater_install_on_quit: true,
  updater_get_boot_status: true,
  state_store_read: true,
  state_store_write: true,
  state_store_clear: true,
  runtime_config_get: true,
  runtime_config: true,
  runtime_config_set: true,
  get_capabilities: true,
  auth_secure_set_session: true,
  auth_secure_get_session: true,
  auth_secure_clear_session: true,
  auth_open_external: true,
  auth_consume_pending_oauth_callback: true,
  auth_secure_set_github_token: true,
  auth_secure_get_github_token: true,
  auth_secure_clear_github_token: true,
};

/** The names of the map at run time, for the check against the native command table. */
export const DESKTOP_COMMAND_NAMES = Object.keys(COMMAND_NAMES) as DesktopCommandName[];

/**
 * Calls a native command over the transport. Without arguments the transport's invoke gets the name
 * alone, so the native side sees no argument object; the answer is handed back as the native side
 * sent it (the map only names its type, nothing is checked at run time).
 */
export function invokeCommand<K extends DesktopCommandName>(
  transport: VelkorIpc,
  cmd: K,
  ...args: DesktopCommandArgs<K>
): Promise<DesktopCommandAnswer<K>> {
  const pending = args.length === 0 ? transport.invoke(cmd) : transport.invoke(cmd, args[0]);
  return pending as Promise<DesktopCommandAnswer<K>>;
}
