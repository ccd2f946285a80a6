// Pure operations on the current mod's files: the item list for the visual builders, and the
// file context menu's delete and rename.
import type { ModFilePayload } from '../bridge/records';
import type { PageMod } from './types';

export interface ModItem {
  id: string;
  name: string;
  type: 'item';
}

const ITEM_MODEL = /\/assets\/[^/]+\/models\/item\/([^/]+)\.json$/i;
const ITEM_DEFINITION = /\/assets\/[^/]+\/items\/([^/]+)\.json$/i;
const ITEM_CLASS = /\/([^/]+)Item\.java$/;

function snakeCase(camel: string): string {
  return camel.replace(/([a-z0-9])([A-Z])/g, '$1_$2').toLowerCase();
}

/** The mod's items as the visual builders list them, in order of first appearance. */
export function listModItems(mod: PageMod | null | undefined): ModItem[] {
  if (!mod || !Array.isArray(mod.files) || mod.files.length === 0) return [];
  const items: ModItem[] = [];
  const seen = new Set<string>();
  for (const file of mod.files) {
    const path = String(file.path ?? '').replace(/\\/g, '/');
    let candidate: string | null = null;
    const model = ITEM_MODEL.exec(path) ?? ITEM_DEFINITION.exec(path);
    if (model) candidate = model[1];
    else {
      const javaClass = ITEM_CLASS.exec(path);
      if (javaClass) candidate = snakeCase(javaClass[1]);
    }
    if (candidate === null) continue;
    const id = candidate
      .trim()
      .toLowerCase()
      .replace(/[^a-z0-9_]/g, '_');
    if (!id || seen.has(id)) continue;
    seen.add(id);
    const name = id
      .split('_')
      .map((word) => (word ? word[0].toUpperCase() + word.slice(1) : word))
      .join(' ');
    items.push({ id, name, type: 'item' });
  }
  return items;
}

export function withoutFile(mod: PageMod, path: string): PageMod {
  return { ...mod, files: mod.files.filter((file) => file.path !== path), timestamp: Date.now() };
}

export type RenameOutcome =
  { kind: 'renamed'; mod: PageMod; file: ModFilePayload } | { kind: 'unchanged' } | { kind: 'collision' };

/**
 * Renames a file, keeping its content. A name that another file already has is refused: two entries with one
 * path would lose one of them at the next save.
 */
export function renameFile(mod: PageMod, from: string, answer: string | null): RenameOutcome {
  if (answer === null || answer === undefined) return { kind: 'unchanged' };
  const to = String(answer).trim();
  if (!to || to === from) return { kind: 'unchanged' };
  if (mod.files.some((file) => file.path === to)) return { kind: 'collision' };
  let renamed: ModFilePayload | null = null;
  const files = mod.files.map((file) => {
    if (file.path !== from) return file;
    renamed = { ...file, path: to };
    return renamed;
  });
  if (!renamed) return { kind: 'unchanged' };
  return { kind: 'renamed', mod: { ...mod, files, timestamp: Date.now() }, file: renamed };
}

/** After a dialog replaced the mod: the file with the previously selected path, else the first, else none. */
export function reselectFile(mod: PageMod | null, previous: ModFilePayload | null): ModFilePayload | null {
  if (!mod || mod.files.length === 0) return null;
  if (previous) {
    const same = mod.files.find((file) => file.path === previous.path);
    if (same) return same;
  }
  return mod.files[0];
}
