// Lays generated files over a base mod: a fresh scaffold for a new mod, the current mod for an edit.
import type { GeneratedModPayload, ModFilePayload } from '../bridge/records';
import { isBinaryFilePath } from './binaryTypes';
import type { PageMod } from './types';

/** The build files a scaffold owns: an AI answer may not replace them once the base has them. */
const BASE_OWNED_PATHS = new Set(['settings.gradle', 'gradle.properties', 'build.gradle']);

/** Whether the base's file at that path stays whatever the answer says of it. */
export type KeepsBaseFile = (path: string) => boolean;

const keepsBuildFiles: KeepsBaseFile = (path) => BASE_OWNED_PATHS.has(path);

/**
 * An edit keeps the current mod's build files as the user has them, and its binary files (textures, sounds):
 * the AI is shown only their paths, so whatever it writes at such a path is not the file's bytes.
 */
export const keepsUserFiles: KeepsBaseFile = (path) => keepsBuildFiles(path) || isBinaryFilePath(path);

/**
 * Each given file replaces or adds by exact path, except those the base already has and `keeps` holds on to
 * (by default the three build files). The base's paths keep their places; new paths follow in the order
 * given. Nothing of the base is removed.
 */
export function mergeGeneratedFiles(
  base: GeneratedModPayload,
  files: readonly ModFilePayload[],
  keeps: KeepsBaseFile = keepsBuildFiles,
): PageMod {
  const byPath = new Map<string, ModFilePayload>();
  for (const file of base.files ?? []) byPath.set(file.path, { path: file.path, content: file.content });
  for (const file of files ?? []) {
    if (byPath.has(file.path) && keeps(file.path)) continue;
    byPath.set(file.path, { path: file.path, content: file.content });
  }
  return { ...base, files: [...byPath.values()], timestamp: Date.now() };
}

/** Whether the files already make a Gradle project of their own (a build script at the root). */
export function hasBuildScript(files: readonly ModFilePayload[]): boolean {
  return files.some((file) => file.path === 'build.gradle' || file.path === 'build.gradle.kts');
}

/** An edit's result, and the answer's paths that left the current mod's file as it was. */
export interface EditedMod {
  mod: PageMod;
  kept: string[];
}

/**
 * An edit builds on the current mod: the answer's files replace or add by path, every file the answer
 * leaves out stays, and the user's build and binary files stay as they are (see keepsUserFiles). A current
 * mod that is no Gradle project yet (no build script, as a project that holds only a README) is completed
 * with the scaffold's files first, its own files winning over them; it then takes the scaffold's identity.
 */
export function mergeEditedFiles(
  current: PageMod,
  scaffold: () => PageMod,
  files: readonly ModFilePayload[],
): EditedMod {
  const own = current.files ?? [];
  const base = hasBuildScript(own) ? current : mergeGeneratedFiles(scaffold(), own, () => false);
  const present = new Set(base.files.map((file) => file.path));
  const kept = files.filter((file) => present.has(file.path) && keepsUserFiles(file.path)).map((file) => file.path);
  return { mod: mergeGeneratedFiles(base, files, keepsUserFiles), kept };
}
