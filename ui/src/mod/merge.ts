// Lays generated files over a base mod (usually a fresh scaffold).
import type { GeneratedModPayload, ModFilePayload } from '../bridge/records';
import type { PageMod } from './types';

/** The build files a scaffold owns: an AI answer may not replace them once the base has them. */
const BASE_OWNED_PATHS = new Set(['settings.gradle', 'gradle.properties', 'build.gradle']);

/**
 * Each given file replaces or adds by exact path, except the three build files the base already has.
 * The base's paths keep their places; new paths follow in the order given.
 */
export function mergeGeneratedFiles(base: GeneratedModPayload, files: readonly ModFilePayload[]): PageMod {
  const byPath = new Map<string, ModFilePayload>();
  for (const file of base.files ?? []) byPath.set(file.path, { path: file.path, content: file.content });
  for (const file of files ?? []) {
    if (BASE_OWNED_PATHS.has(file.path) && byPath.has(file.path)) continue;
    byPath.set(file.path, { path: file.path, content: file.content });
  }
  return { ...base, files: [...byPath.values()], timestamp: Date.now() };
}
