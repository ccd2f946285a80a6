// Pure operations on the current mod's files: the item list for the visual builders, and the
// file context menu's delete and rename.
import type { ModFilePayload } from '../bridge/records';
import type { PageMod } from './types';

export interface ModItem {
  id: string;
  name: string;
  type: 'item';
}

const ITEM_MODEL = /\/assets\/([^/]+)\/models\/item\/([^/]+)\.json$/i;
const ITEM_DEFINITION = /\/assets\/([^/]+)\/items\/([^/]+)\.json$/i;
const LANG_FILE = /\/assets\/([^/]+)\/lang\/(pt_br|en_us)\.json$/i;

/** The mod's language entries by namespace, Portuguese first: the names the game shows for its ids. */
function languageNames(files: readonly ModFilePayload[]): Map<string, Record<string, unknown>[]> {
  const byNamespace = new Map<string, Record<string, unknown>[]>();
  const ordered = [...files].sort((a, b) => Number(/en_us/i.test(a.path)) - Number(/en_us/i.test(b.path)));
  for (const file of ordered) {
    const match = LANG_FILE.exec(String(file.path ?? '').replace(/\\/g, '/'));
    if (!match) continue;
    let entries: unknown;
    try {
      entries = JSON.parse(file.content);
    } catch {
      continue;
    }
    if (entries === null || typeof entries !== 'object' || Array.isArray(entries)) continue;
    const namespace = match[1].toLowerCase();
    byNamespace.set(namespace, [...(byNamespace.get(namespace) ?? []), entries as Record<string, unknown>]);
  }
  return byNamespace;
}

/** The name the mod gives an id in its language files (pt_br, else en_us), else the id's words capitalised. */
function displayName(languages: Map<string, Record<string, unknown>[]>, namespace: string, id: string): string {
  for (const entries of languages.get(namespace) ?? []) {
    for (const key of [`item.${namespace}.${id}`, `block.${namespace}.${id}`]) {
      const name = entries[key];
      if (typeof name === 'string' && name.trim()) return name.trim();
    }
  }
  return id
    .split('_')
    .map((word) => (word ? word[0].toUpperCase() + word.slice(1) : word))
    .join(' ');
}

/**
 * The items the mod gives the game, as the visual builders list them: the ids of its item models and client
 * item definitions (the game's own namespace left out), named as the mod's language files name them, in order
 * of first appearance. A Java class's name is not an item: the id is what the mod registers.
 */
export function listModItems(mod: PageMod | null | undefined): ModItem[] {
  if (!mod || !Array.isArray(mod.files) || mod.files.length === 0) return [];
  const languages = languageNames(mod.files);
  const items: ModItem[] = [];
  const seen = new Set<string>();
  for (const file of mod.files) {
    const path = String(file.path ?? '').replace(/\\/g, '/');
    const model = ITEM_MODEL.exec(path) ?? ITEM_DEFINITION.exec(path);
    if (!model) continue;
    const namespace = model[1].toLowerCase();
    if (namespace === 'minecraft') continue;
    const id = model[2]
      .trim()
      .toLowerCase()
      .replace(/[^a-z0-9_]/g, '_');
    if (!id || seen.has(id)) continue;
    seen.add(id);
    items.push({ id, name: displayName(languages, namespace, id), type: 'item' });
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
