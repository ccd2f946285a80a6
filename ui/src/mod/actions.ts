// The one writer of the current mod and its files: the mod, the open file, the mod it replaced (the undo of
// the last change) and the list of earlier mods. Every other slice that changes them runs one of these, or
// lays one's `perform` into its own action when the change comes with fields of its own.
import type { DesktopFolderFile, DesktopFolderReport, GeneratedModPayload } from '../bridge/records';
import { action } from '../lib/store';
import { withFileContent } from './editing';
import { reselectFile, withoutFile } from './files';
import {
  applyFolderChanges,
  applySaveAnswer,
  loadedFolder,
  NO_FOLDER,
  resolveConflict,
  type ConflictChoice,
  type FolderApplied,
  type FolderState,
} from './folder';
import type { ModFile, ModWorkState, PageMod } from './types';

/** The mod's slice of a state. */
export type ModState = Pick<ModWorkState, 'mod' | 'selectedFile' | 'previousMod' | 'modHistory'>;

/** How many earlier mods an edit keeps. */
export const MOD_HISTORY_LIMIT = 10;

/**
 * Another mod becomes the current one. The selection is left to the store's rule: an open file follows to
 * the new mod's file of the same path (see app/state.ts).
 */
export const setMod = action('setMod', (_state: ModState, mod: PageMod | null): Partial<ModState> => ({ mod }));

/** A dialog's mod replaces the current one; the file of the same path (or the first) is selected again. */
export const replaceMod = action('replaceMod', (state: ModState, mod: PageMod) => ({
  mod,
  selectedFile: reselectFile(mod, state.selectedFile),
}));

/** The build's or the doctor's answer laid over the current mod (keys it does not carry stay). */
export const mergeMod = action('mergeMod', (state: ModState, mod: GeneratedModPayload) => {
  const next: PageMod = { ...state.mod, ...mod };
  return { mod: next, selectedFile: reselectFile(next, state.selectedFile) };
});

/** An edit in the code editor: a new mod with the file's new content, the selection following it. */
export const editFile = action('editFile', (state: ModState, path: string, content: string): Partial<ModState> => {
  if (!state.mod) return {};
  const edit = withFileContent(state.mod, state.selectedFile, path, content);
  return { mod: edit.mod, selectedFile: edit.selectedFile };
});

/** One file's content replaced in place (the mod keeps its time). */
export const replaceFileContent = action(
  'replaceFileContent',
  (state: ModState, path: string, content: string): Partial<ModState> => {
    if (!state.mod) return {};
    return {
      mod: { ...state.mod, files: state.mod.files.map((file) => (file.path === path ? { ...file, content } : file)) },
    };
  },
);

export const selectFile = action('selectFile', (_state: ModState, file: ModFile | null) => ({ selectedFile: file }));

/** A file leaves the mod; its selection goes with it. */
export const deleteFile = action('deleteFile', (state: ModState, path: string): Partial<ModState> => {
  if (!state.mod) return {};
  return {
    mod: withoutFile(state.mod, path),
    selectedFile: state.selectedFile?.path === path ? null : state.selectedFile,
  };
});

/** A renamed file's mod; a selection of the old path follows to the new file. */
export const fileRenamed = action('fileRenamed', (state: ModState, from: string, mod: PageMod, file: ModFile) => ({
  mod,
  selectedFile: state.selectedFile?.path === from ? file : state.selectedFile,
}));

/**
 * A mod as an entry of the earlier mods: one without a time of its own (a mod no flow stamped) takes the time it
 * was kept at, so the list shows one time for it however often it is drawn.
 */
function historyEntry(mod: PageMod, at: number): PageMod {
  return typeof mod.timestamp === 'number' ? mod : { ...mod, timestamp: at };
}

/** Before an edit (at `at`): the mod being edited heads the earlier mods and is the one to go back to. */
export const keepEditedMod = action('keepEditedMod', (state: ModState, editing: PageMod, at: number) => ({
  modHistory: [historyEntry(editing, at), ...state.modHistory].slice(0, MOD_HISTORY_LIMIT),
  previousMod: editing,
}));

/** A new mod from scratch has nothing to go back to. */
export const forgetPreviousMod = action('forgetPreviousMod', (): Partial<ModState> => ({ previousMod: null }));

/**
 * An earlier mod comes back (at `at`): it leaves the list, and the mod it replaces heads the list and is the one
 * to go back to, so restoring that entry undoes this. The first file opens.
 */
export const restoreMod = action('restoreMod', (state: ModState, entry: PageMod, at: number): Partial<ModState> => {
  const others = state.modHistory.filter((kept) => kept !== entry);
  return {
    previousMod: state.mod,
    mod: entry,
    modHistory: (state.mod ? [historyEntry(state.mod, at), ...others] : others).slice(0, MOD_HISTORY_LIMIT),
    ...(entry.files.length > 0 ? { selectedFile: entry.files[0] } : {}),
  };
});

/** A project's mod as its folder holds it, with its first file open and nothing to go back to. */
export const loadMod = action('loadMod', (_state: ModState, mod: PageMod | null): Partial<ModState> => ({
  mod,
  previousMod: null,
  selectedFile: mod?.files?.[0] ?? null,
}));

/** A restored session's mod, its first file open, and its earlier mods. */
export const restoreSessionMod = action(
  'restoreSessionMod',
  (_state: ModState, mod: PageMod | null, history: PageMod[]): Partial<ModState> => ({
    mod,
    selectedFile: mod?.files?.[0] ?? null,
    modHistory: history,
  }),
);

/** The earlier mods as the cloud lists them. */
export const setModHistory = action('setModHistory', (_state: ModState, history: PageMod[]) => ({
  modHistory: history,
}));

/** No mod at all: nothing current, nothing to go back to, no earlier mods. */
export const clearMod = action('clearMod', (): Partial<ModState> => ({ mod: null, previousMod: null, modHistory: [] }));

/** The mod's slice with the folder it is a view of. */
export type ModFolderState = ModState & { folder: FolderState };

function folderApplied(state: ModFolderState, applied: FolderApplied): Partial<ModFolderState> {
  if (!applied.changedMod || !state.mod) return { folder: applied.folder };
  return { mod: applied.mod, folder: applied.folder, selectedFile: reselectFile(applied.mod, state.selectedFile) };
}

/** A project opened or created: the bases of the files the folder holds. */
export const folderLoaded = action(
  'folderLoaded',
  (_state: ModFolderState, mod: PageMod | null, report: DesktopFolderReport | null | undefined) => ({
    folder: loadedFolder(mod, report),
  }),
);

/** No project: no folder. */
export const folderLeft = action('folderLeft', (): Partial<ModFolderState> => ({ folder: NO_FOLDER }));

/** A save's answer: the bases it settled, what the folder kept of its own, the conflicts. */
export const folderSaved = action(
  'folderSaved',
  (state: ModFolderState, sent: PageMod, removed: Record<string, string>, report: DesktopFolderReport) =>
    state.mod ? folderApplied(state, applySaveAnswer(state.mod, state.folder, sent, removed, report)) : {},
);

/** What changed in the folder outside the program, taken in (or turned into conflicts). */
export const folderChangesTaken = action('folderChangesTaken', (state: ModFolderState, changes: DesktopFolderFile[]) =>
  state.mod ? folderApplied(state, applyFolderChanges(state.mod, state.folder, changes)) : {},
);

/** The user's choice for a file changed in both places. */
export const folderConflictResolved = action(
  'folderConflictResolved',
  (state: ModFolderState, path: string, choice: ConflictChoice) =>
    state.mod ? folderApplied(state, resolveConflict(state.mod, state.folder, path, choice)) : {},
);
