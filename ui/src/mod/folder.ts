// The project folder is the truth, and the page's mod a view of it. Each file the page has from the folder
// carries its base: the digest the native side gave for what the folder held, with the content the page got with
// it. A file whose content is still its base's is unchanged in the program; the save writes only the others, and
// only where the folder still holds their base. What changed in the folder alone is taken in; what changed in
// both places is a conflict, which waits for the user's choice.
import type { DesktopFolderFile, DesktopFolderReport, ModFilePayload } from '../bridge/records';
import type { PageMod } from './types';

export interface FolderBase {
  digest: string;
  /** The content the page had with this digest (the same string, so comparing is cheap while it is unchanged). */
  content: string;
}

/** A file changed both in the program and in the folder: the folder's side (null when it removed the file). */
export interface FolderConflict {
  path: string;
  folder: { content: string; digest: string } | null;
}

export interface FolderState {
  bases: ReadonlyMap<string, FolderBase>;
  conflicts: FolderConflict[];
  /** The mod as the folder holds it, when nothing has changed in the program since: there is nothing to save. */
  syncedMod: PageMod | null;
}

export const NO_FOLDER: FolderState = { bases: new Map(), conflicts: [], syncedMod: null };

/** What the save sends of the bases: each file's base, and each file removed in the program with its base. */
export function savedBases(
  mod: Pick<PageMod, 'files'>,
  folder: FolderState,
): { fileBases: Record<string, string>; removedFiles: Record<string, string> } {
  const fileBases: Record<string, string> = Object.create(null);
  const removedFiles: Record<string, string> = Object.create(null);
  const present = new Set<string>();
  for (const file of mod.files) {
    present.add(file.path);
    const base = folder.bases.get(file.path);
    if (base) fileBases[file.path] = base.digest;
  }
  for (const [path, base] of folder.bases) {
    if (!present.has(path)) removedFiles[path] = base.digest;
  }
  return { fileBases: { ...fileBases }, removedFiles: { ...removedFiles } };
}

/** The folder state of a project just opened or created: the bases of the files it holds. */
export function loadedFolder(mod: PageMod | null, report: DesktopFolderReport | null | undefined): FolderState {
  const bases = new Map<string, FolderBase>();
  const given = report?.bases ?? {};
  for (const file of mod?.files ?? []) {
    const digest = Object.prototype.hasOwnProperty.call(given, file.path) ? given[file.path] : undefined;
    if (typeof digest === 'string') bases.set(file.path, { digest, content: file.content });
  }
  return { bases, conflicts: [], syncedMod: mod };
}

interface Working {
  files: ModFilePayload[];
  index: Map<string, number>;
  bases: Map<string, FolderBase>;
  conflicts: Map<string, FolderConflict>;
  changedMod: boolean;
}

function working(mod: PageMod, folder: FolderState): Working {
  const files = mod.files.slice();
  return {
    files,
    index: new Map(files.map((file, i) => [file.path, i])),
    bases: new Map(folder.bases),
    conflicts: new Map(folder.conflicts.map((conflict) => [conflict.path, conflict])),
    changedMod: false,
  };
}

function setContent(w: Working, path: string, content: string): void {
  const at = w.index.get(path);
  if (at === undefined) {
    w.index.set(path, w.files.length);
    w.files.push({ path, content });
  } else {
    w.files[at] = { ...w.files[at], content };
  }
  w.changedMod = true;
}

function dropFile(w: Working, path: string): void {
  if (!w.index.has(path)) return;
  w.files = w.files.filter((file) => file.path !== path);
  w.index = new Map(w.files.map((file, i) => [file.path, i]));
  w.changedMod = true;
}

function conflictOf(change: DesktopFolderFile): FolderConflict {
  return {
    path: change.path,
    folder: change.content !== null && change.base !== null ? { content: change.content, digest: change.base } : null,
  };
}

/**
 * Takes in one change the folder made (a file changed, added or removed there), against the page's file as it is
 * now: unchanged in the program since its base (`unchanged`), the folder's version becomes the page's; the same
 * content in both places only moves the base; anything else is a conflict.
 */
function takeChange(w: Working, change: DesktopFolderFile, unchanged: (path: string, content: string) => boolean) {
  const at = w.index.get(change.path);
  const current = at === undefined ? undefined : w.files[at].content;
  if (change.content === null || change.base === null) {
    if (current === undefined) {
      w.bases.delete(change.path);
      w.conflicts.delete(change.path);
    } else if (unchanged(change.path, current)) {
      dropFile(w, change.path);
      w.bases.delete(change.path);
      w.conflicts.delete(change.path);
    } else {
      w.conflicts.set(change.path, conflictOf(change));
    }
    return;
  }
  if (current === undefined) {
    if (w.bases.has(change.path)) {
      // Removed in the program while the folder changed it.
      w.conflicts.set(change.path, conflictOf(change));
      return;
    }
    setContent(w, change.path, change.content);
  } else if (current === change.content) {
    // The same in both places.
  } else if (unchanged(change.path, current)) {
    setContent(w, change.path, change.content);
  } else {
    w.conflicts.set(change.path, conflictOf(change));
    return;
  }
  const final = w.files[w.index.get(change.path)!].content;
  w.bases.set(change.path, { digest: change.base, content: final });
  w.conflicts.delete(change.path);
}

export interface FolderApplied {
  mod: PageMod;
  folder: FolderState;
  /** True when the folder's files changed the mod. */
  changedMod: boolean;
}

function finish(mod: PageMod, w: Working, folder: FolderState): FolderApplied {
  const next = w.changedMod ? { ...mod, files: w.files } : mod;
  const synced = w.changedMod && folder.syncedMod === mod ? next : folder.syncedMod;
  return {
    mod: next,
    folder: { bases: w.bases, conflicts: [...w.conflicts.values()], syncedMod: synced },
    changedMod: w.changedMod,
  };
}

/** A look at the folder taken in: each change against the page's file and its base. */
export function applyFolderChanges(mod: PageMod, folder: FolderState, changes: DesktopFolderFile[]): FolderApplied {
  const w = working(mod, folder);
  const unchanged = (path: string, content: string) => folder.bases.get(path)?.content === content;
  for (const change of changes) takeChange(w, change, unchanged);
  return finish(mod, w, folder);
}

/**
 * A save's answer taken in. `sent` are the files the save sent (path and content as the page had them). The bases
 * of the files the save settled hold the sent content; the folder's changes are taken in where the page's file is
 * still the one sent (the user may have typed meanwhile: then it is a conflict); the conflicts are recorded; the
 * files removed by the save lose their base.
 */
export function applySaveAnswer(
  mod: PageMod,
  folder: FolderState,
  sent: Pick<PageMod, 'files'>,
  removed: Record<string, string>,
  report: DesktopFolderReport,
): FolderApplied {
  const w = working(mod, folder);
  const sentContent = new Map(sent.files.map((file) => [file.path, file.content]));
  const changed = new Set(report.changes.map((change) => change.path));
  const conflicted = new Set(report.conflicts.map((conflict) => conflict.path));
  for (const [path, digest] of Object.entries(report.bases)) {
    if (changed.has(path)) continue;
    const content = sentContent.get(path);
    if (content === undefined) continue;
    w.bases.set(path, { digest, content });
    w.conflicts.delete(path);
  }
  const stillSent = (path: string, content: string) => sentContent.get(path) === content;
  for (const change of report.changes) takeChange(w, change, stillSent);
  for (const conflict of report.conflicts) w.conflicts.set(conflict.path, conflictOf(conflict));
  // The files the save removed (the folder still held their base) are gone; those it could not are conflicts.
  for (const path of Object.keys(removed)) {
    if (!conflicted.has(path) && !Object.prototype.hasOwnProperty.call(report.bases, path)) w.bases.delete(path);
  }
  const applied = finish(mod, w, folder);
  // When the mod saved is still the current one, the folder now holds it (with what was taken in).
  if (mod === sent) return { ...applied, folder: { ...applied.folder, syncedMod: applied.mod } };
  return applied;
}

export type ConflictChoice = 'folder' | 'program';

/**
 * The user's choice for a conflict: the folder's version becomes the page's (a removal there removes the file
 * here), or the program's is kept, its base moved to what the folder holds so that the next save writes it (or
 * removes the file, when the program removed it).
 */
export function resolveConflict(
  mod: PageMod,
  folder: FolderState,
  path: string,
  choice: ConflictChoice,
): FolderApplied {
  const conflict = folder.conflicts.find((entry) => entry.path === path);
  const w = working(mod, folder);
  if (!conflict) return finish(mod, w, folder);
  w.conflicts.delete(path);
  if (choice === 'folder') {
    if (conflict.folder) {
      setContent(w, path, conflict.folder.content);
      w.bases.set(path, { digest: conflict.folder.digest, content: conflict.folder.content });
    } else {
      dropFile(w, path);
      w.bases.delete(path);
    }
  } else if (conflict.folder) {
    w.bases.set(path, { digest: conflict.folder.digest, content: conflict.folder.content });
  } else {
    w.bases.delete(path);
  }
  const applied = finish(mod, w, folder);
  // A choice changes what is to be saved: the mod is no longer the folder's as it stands.
  return { ...applied, folder: { ...applied.folder, syncedMod: null } };
}

/** The folder's bases as the look at the folder sends them. */
export function basesByPath(folder: FolderState): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [path, base] of folder.bases) out[path] = base.digest;
  return out;
}
