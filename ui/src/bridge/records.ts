// JSON forms of the records that travel between the page and the native side.
// Optional values arrive as null from the native side and may be left out when the page sends them.

export interface ModFilePayload {
  path: string;
  content: string;
}

export interface GeneratedModPayload {
  name: string;
  modid: string;
  description: string;
  files: ModFilePayload[];
  /** Kept on the page's copy only; the native side ignores it. */
  timestamp?: number;
}

export interface BuildJarPayload {
  mod: GeneratedModPayload;
  version: string;
  loader: string;
  outputPath?: string | null;
}

export interface BuildPickOutputPathPayload {
  suggestedFileName: string;
  lastDirectory?: string | null;
}

export interface DesktopJavaInstallation {
  source: string;
  path: string;
  javaHome: string;
  version: string;
  major: number;
  arch: string;
  signature: string;
  valid: boolean;
  message?: string | null;
}

export interface DesktopBuildJarError {
  code: string;
  message: string;
  details: string;
  mainCause?: string | null;
  logPath?: string | null;
}

export interface DesktopBuildJarResult {
  success: boolean;
  fileName?: string | null;
  jarBase64?: string | null;
  outputPath?: string | null;
  javaInUse?: DesktopJavaInstallation | null;
  error?: DesktopBuildJarError | null;
}

export type DesktopBuildPhase = 'queue' | 'compiling' | 'packaging' | 'completed';

export interface DesktopBuildProgressEvent {
  phase: DesktopBuildPhase;
  message: string;
  progressPercent: number;
  etaSeconds?: number | null;
  jobId?: string | null;
  queuePending?: number | null;
  javaInUse?: DesktopJavaInstallation | null;
}

/** What the test client needs: the mod and the game it runs in. */
export interface DesktopTestClientPayload {
  mod: GeneratedModPayload;
  version: string;
  loader: string;
}

export interface DesktopTestClientResult {
  success: boolean;
  jobId: string;
  message: string;
  logPath?: string | null;
  details?: string | null;
}

export interface DesktopTestClientProgressEvent {
  stage: string;
  message: string;
  jobId?: string | null;
  logPath?: string | null;
}

export type DesktopJavaStatusKind = 'ready' | 'invalid' | 'missing';

export interface DesktopJavaStatus {
  status: DesktopJavaStatusKind;
  message: string;
  managedRuntimeDir: string;
  buildCacheDir: string;
  selectedPath?: string | null;
  inUse?: DesktopJavaInstallation | null;
  detected: DesktopJavaInstallation[];
}

export interface DesktopJavaDownloadProgressEvent {
  stage: string;
  message: string;
  sourceUrl?: string | null;
  destinationPath?: string | null;
  downloadedBytes?: number | null;
  totalBytes?: number | null;
  percent?: number | null;
}

export interface DesktopUpdaterCheckResult {
  currentVersion: string;
  latestVersion?: string | null;
  hasUpdate: boolean;
  downloaded: boolean;
  channel: string;
  notes?: string | null;
}

export type DesktopUpdaterBootStatusKind = 'none' | 'completed' | 'not_completed';

export interface DesktopUpdaterBootStatus {
  status: DesktopUpdaterBootStatusKind;
  targetVersion?: string | null;
  mode?: string | null;
  logPath?: string | null;
}

export type DesktopUpdaterInstallMode = 'update' | 'reinstall';

export interface DesktopUpdaterInstallOnQuitResult {
  mode: DesktopUpdaterInstallMode;
  scheduled: boolean;
}

export type DesktopApiChannel = 'stable' | 'beta' | 'dev';

export interface DesktopRuntimeConfig {
  channel: DesktopApiChannel;
  apiBaseUrl: string;
  updateFeedUrl: string;
  /** GitHub's REST API and web site (the program's own, or the ones the environment names). */
  githubApiBaseUrl?: string;
  githubWebBaseUrl?: string;
}

export interface DesktopRuntimeConfigSetPayload {
  channel?: string | null;
  apiBaseUrlOverride?: string | null;
}

export interface DesktopStateStoreWritePayload {
  key: string;
  value: string;
}

export interface DesktopSecureSessionState {
  accessToken: string;
  refreshToken: string;
  userJson?: string | null;
}

export interface DesktopCapabilities {
  localBuild: boolean;
  platform: string;
  updater: boolean;
}

export type DesktopProjectNameMode = 'linked' | 'independent';

export interface DesktopProjectCreatePayload {
  mode: 'exact' | 'workspace';
  basePath: string;
  folderName?: string;
  projectName: string;
  projectNameMode: DesktopProjectNameMode;
  version: string;
  loader: string;
  prompt: string;
  mod: GeneratedModPayload;
}

export interface DesktopProjectSavePayload {
  path: string;
  version: string;
  loader: string;
  prompt: string;
  remoteProjectId?: string | null;
  lastBuildStatus?: 'success' | 'failed' | null;
  projectName: string;
  projectNameMode: DesktopProjectNameMode;
  mod: GeneratedModPayload;
  /**
   * Each file's base, by path: the digest of what the folder held there when the page last had it from the
   * program. A file is written only where the folder still holds its base.
   */
  fileBases?: Record<string, string>;
  /** The files the user removed in the program, each with its base: removed only while the folder holds it. */
  removedFiles?: Record<string, string>;
}

/** What the folder holds at a path: its content and digest, both null when it holds no file there. */
export interface DesktopFolderFile {
  path: string;
  content: string | null;
  base: string | null;
}

export interface DesktopUnreadableFile {
  path: string;
  reason: string;
}

/**
 * What an open, a save or a look at the folder tells of the folder: the base of every settled file, the files to
 * take in from the folder (changed or removed there only), the files changed in both places (the folder's side;
 * nothing of them was written) and the files that could not be read.
 */
export interface DesktopFolderReport {
  bases: Record<string, string>;
  changes: DesktopFolderFile[];
  conflicts: DesktopFolderFile[];
  unreadable: DesktopUnreadableFile[];
}

/** A mod folder this program did not create, made a project: `version` and `loader` where its files say none. */
export interface DesktopProjectAdoptPayload {
  path: string;
  version: string;
  loader: string;
  projectName?: string | null;
  projectNameMode?: DesktopProjectNameMode | null;
}

export interface DesktopProjectFolderChangesPayload {
  path: string;
  fileBases: Record<string, string>;
  /** Only these entries (files, or folders with what they hold); the whole folder when absent. */
  paths?: string[] | null;
}

/** The watch's event: the project folder, the entries that changed below it, and whether events were lost. */
export interface DesktopProjectFolderChangedEvent {
  path: string;
  paths: string[];
  overflow: boolean;
}

export interface DesktopProjectOpenPayload {
  path: string;
}

export interface DesktopRevealPathPayload {
  path: string;
}

export interface DesktopProjectSnapshotReadPayload {
  path: string;
  snapshotId: string;
}

export interface DesktopLocalProjectManifest {
  projectPath: string;
  name: string;
  description: string;
  projectNameMode: DesktopProjectNameMode;
  remoteProjectId?: string | null;
  lastBuildStatus?: 'success' | 'failed' | null;
  prompt?: string | null;
  version: string;
  loader: string;
  /** When the project was last written (ms). */
  lastSavedAt?: number;
  mod: GeneratedModPayload;
}

/**
 * What `project_create` and `project_save` answer: the manifest with its mod's files left out. They store the
 * mod exactly as it was sent, so the bridge puts the sent files back in (see `withSentFiles`).
 */
export interface DesktopWrittenProjectAnswer extends Omit<DesktopLocalProjectManifest, 'mod'> {
  mod: Omit<GeneratedModPayload, 'files'>;
  folder?: DesktopFolderReport | null;
}

/** A created or saved project with its files put back in, and the folder report when the native side gave one. */
export interface DesktopWrittenProject extends DesktopLocalProjectManifest {
  folder?: DesktopFolderReport | null;
}

/**
 * What opening a project answers: its manifest with the files as the folder holds them, the folder report (their
 * bases, what could not be read), and a line for the console when the open had to say something.
 */
export interface DesktopProjectOpened extends DesktopLocalProjectManifest {
  openNotice?: string | null;
  folder?: DesktopFolderReport | null;
}

export interface DesktopLocalProjectSummary {
  name: string;
  modid: string;
  loader: string;
  version: string;
  path: string;
  lastSavedAt: number;
}

export interface DesktopRecentProjectsStore {
  recentProjects: DesktopLocalProjectSummary[];
  recentWorkspaces: string[];
}

export interface DesktopLocalProjectSnapshot {
  id: string;
  createdAt: number;
  version: string;
  loader: string;
  source: 'create' | 'autosave';
  mod: GeneratedModPayload;
}

/** What the snapshot list shows of a snapshot: all but its mod (`readSnapshot` reads one whole). */
export type DesktopProjectSnapshotSummary = Omit<DesktopLocalProjectSnapshot, 'mod'>;

export interface DesktopProjectSnapshotList {
  snapshots: DesktopProjectSnapshotSummary[];
}
