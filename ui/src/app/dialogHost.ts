// The shell's dialog host: one dialog open at a time, the rest queued. A dialog the page opens by itself
// (the doctor after a failed build, the Java panel a build asks for) waits its turn behind the open one and
// shows when that one closes; a dialog the user opens on purpose (from a button, from a menu or from inside
// another dialog) shows at once in place of the open one, which closes. Beside it, the ids of the dialogs and
// the ones that belong to one project and close when another becomes current.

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
  'doctor',
  'buildHistory',
  'dependencies',
  'versionDiff',
  'telemetry',
  'migration',
  'projectHealth',
  'testClient',
  'feedback',
  'folderConflicts',
  'update',
  'signIn',
  'generationError',
] as const;
export type DialogId = (typeof DIALOG_IDS)[number];

/** The dialog on screen and the ones waiting for it to close, first come first shown. */
export interface DialogHost {
  current: DialogId | null;
  queue: readonly DialogId[];
}

export const NO_DIALOG: DialogHost = { current: null, queue: [] };

export function isDialogOpen(host: DialogHost, id: DialogId): boolean {
  return host.current === id;
}

/** Opens `id`, or queues it behind the open dialog; a dialog open or waiting already stays where it is. */
export function withDialogOpened(host: DialogHost, id: DialogId): DialogHost {
  if (host.current === id || host.queue.includes(id)) return host;
  if (host.current === null) return { current: id, queue: host.queue };
  return { current: host.current, queue: [...host.queue, id] };
}

/** Shows `id` at once: the open dialog closes in its favour, the waiting ones keep waiting. */
export function withDialogShown(host: DialogHost, id: DialogId): DialogHost {
  if (host.current === id) return host;
  return { current: id, queue: host.queue.filter((queued) => queued !== id) };
}

/** Closes the given dialogs, open or waiting; when the open one closes, the first waiting one shows. */
export function withDialogsClosed(host: DialogHost, ids: readonly DialogId[]): DialogHost {
  const closing = new Set(ids);
  const queue = host.queue.filter((id) => !closing.has(id));
  const currentStays = host.current !== null && !closing.has(host.current);
  if (currentStays && queue.length === host.queue.length) return host;
  if (currentStays) return { current: host.current, queue };
  if (host.current === null && queue.length === host.queue.length) return host;
  return { current: queue[0] ?? null, queue: queue.slice(1) };
}

/** The dialogs that stay open across a change of project: the build guide, the Java panel, the update offer, the sign-in. */
const SHELL_DIALOGS: readonly DialogId[] = ['compileGuide', 'buildJavaPanel', 'update', 'signIn'];

/** The dialogs that belong to one project and close when another becomes current. */
export const PROJECT_SCOPED_DIALOGS: readonly DialogId[] = DIALOG_IDS.filter((id) => !SHELL_DIALOGS.includes(id));
