// The shell's dialogs: their ids, and the ones that belong to one project and close when another becomes
// current.

export const DIALOG_IDS = [
  'compileGuide',
  'referenceCode',
  'learnGuide',
  'versions',
  'githubExport',
  'testReport',
  'preview3d',
  'builderChooser',
  'buildJavaPanel',
  'riziz',
  'buildHistory',
  'dependencies',
  'versionDiff',
  'telemetry',
  'migration',
  'projectHealth',
  'testClient',
  'feedback',
  'update',
] as const;
export type DialogId = (typeof DIALOG_IDS)[number];
export type DialogFlags = Record<DialogId, boolean>;

export function closedDialogs(): DialogFlags {
  return Object.fromEntries(DIALOG_IDS.map((id) => [id, false])) as DialogFlags;
}

/** The dialogs that belong to one project and close when another becomes current. */
export const PROJECT_SCOPED_DIALOGS: readonly DialogId[] = [
  'builderChooser',
  'versions',
  'githubExport',
  'testReport',
  'preview3d',
  'riziz',
  'buildHistory',
  'dependencies',
  'versionDiff',
  'telemetry',
  'migration',
  'projectHealth',
  'testClient',
  'referenceCode',
  'learnGuide',
  'feedback',
];
