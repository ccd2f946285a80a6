// The recipe shapes that the visual editors read and write. Keys the editors do not show stay in the object
// as they were.

export interface RecipeEntry {
  item?: string;
  tag?: string;
  [key: string]: unknown;
}

export interface RecipeResult {
  id?: string;
  count?: number;
  [key: string]: unknown;
}

export interface Recipe {
  type?: string;
  pattern?: string[];
  key?: Record<string, RecipeEntry>;
  ingredients?: RecipeEntry[];
  ingredient?: RecipeEntry;
  result?: RecipeResult;
  experience?: number;
  cookingtime?: number;
  [key: string]: unknown;
}

export type RecipeKind = 'shaped' | 'shapeless' | 'cooking' | null;

export function isRecipePath(path: string): boolean {
  return path.includes('/recipe/') || path.includes('/recipes/');
}

export function recipeKind(type: unknown): RecipeKind {
  if (type === 'minecraft:crafting_shaped') return 'shaped';
  if (type === 'minecraft:crafting_shapeless') return 'shapeless';
  if (type === 'minecraft:smelting' || type === 'minecraft:blasting' || type === 'minecraft:smoking') return 'cooking';
  return null;
}

/** An entry holds an item or a tag, never both: typing one drops the other. */
export function withItem(entry: RecipeEntry | undefined, item: string): RecipeEntry {
  const { tag: _tag, ...rest } = entry ?? {};
  return { ...rest, item };
}

export function withTag(entry: RecipeEntry | undefined, tag: string): RecipeEntry {
  const { item: _item, ...rest } = entry ?? {};
  return { ...rest, tag };
}

/** A whole count of at least 1: empty, unreadable and 0 become 1. */
export function parseCount(text: string): number {
  const value = Math.trunc(Number(text));
  return text.trim() !== '' && Number.isFinite(value) && value > 0 ? value : 1;
}

/** Ticks as a whole number: empty, unreadable and 0 become the default 200. */
export function parseCookingTime(text: string): number {
  const value = Math.trunc(Number(text));
  return text.trim() !== '' && Number.isFinite(value) && value !== 0 ? value : 200;
}

/** Experience: an unreadable entry becomes 0. */
export function parseExperience(text: string): number {
  const value = Number(text);
  return text.trim() !== '' && Number.isFinite(value) ? value : 0;
}

/**
 * The letter of a new key: the capital letter at the position of the key count, or, when a deleted middle key
 * left that letter taken, the first free capital letter, so adding never overwrites an existing ingredient.
 * None when all 26 are taken.
 */
export function nextKeyLetter(keys: Record<string, unknown>): string | null {
  const count = Object.keys(keys).length;
  const byCount = String.fromCharCode(65 + count);
  if (count < 26 && !(byCount in keys)) return byCount;
  for (let code = 65; code < 91; code++) {
    const letter = String.fromCharCode(code);
    if (!(letter in keys)) return letter;
  }
  return null;
}
