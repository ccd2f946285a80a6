// The recipe JSON writer: one recipe entry as the JSON its game version reads (folder and encodings from the
// version's recipe format profile), and a list of entries as the mod's recipe files. Used by the builders'
// manual output and by the recipe builder's preview.
import type { ModFilePayload } from '../../bridge/records';
import { jsonText } from '../../mod/visualAssets';
import { resolveRecipeFormatProfile, type RecipeFormatProfile } from '../../mod/versions';

/**
 * One recipe as the builders describe it. `type` is a recipe type id ("shaped", "shapeless", "smelting",
 * "blasting", "smoking", "campfire_cooking", "stonecutting", "smithing"); `result` an item id such as
 * "mymod:ruby"; `ingredients` the slots (nine for crafting, slot 0 for cooking and stonecutting, slots
 * 0–2 = template, base, addition for smithing), "" for an empty slot.
 */
export interface RecipeEntry {
  id?: string;
  type: string;
  result: string;
  resultCount?: number;
  ingredients: string[];
  experience?: number;
  cookingTime?: number;
}

/** A fresh entry as the recipe builder starts it. */
export function freshRecipeEntry(): RecipeEntry {
  return {
    id: '',
    type: 'shaped',
    result: '',
    resultCount: 1,
    ingredients: Array.from({ length: 9 }, () => ''),
    experience: 0.1,
    cookingTime: 200,
  };
}

const COOKING = new Set(['smelting', 'blasting', 'smoking', 'campfire_cooking']);
const LETTERS = 'ABCDEFGHI';

/** An ingredient id (or "#tag") in the profile's crafting encoding. */
export function encodeIngredient(profile: RecipeFormatProfile, id: string): unknown {
  if (profile.craftingIngredientEncoding === 'string_or_tag') return id;
  return id.startsWith('#') ? { tag: id.slice(1) } : { item: id };
}

/** A crafting result in the profile's field name. */
export function encodeCraftingResult(profile: RecipeFormatProfile, result: string, count: number): unknown {
  return { [profile.craftingResultField]: result, count };
}

function slot(ingredients: readonly string[], index: number): string {
  const value = ingredients[index];
  return typeof value === 'string' ? value : '';
}

function positiveOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) && value !== 0 ? value : fallback;
}

function shapedJson(profile: RecipeFormatProfile, ingredients: readonly string[], result: unknown): unknown {
  const letters = new Map<string, string>();
  const rows: string[] = [];
  for (let row = 0; row < 3; row += 1) {
    let line = '';
    for (let column = 0; column < 3; column += 1) {
      const id = slot(ingredients, row * 3 + column);
      if (!id) {
        line += ' ';
        continue;
      }
      let letter = letters.get(id);
      if (!letter) {
        letter = LETTERS[letters.size];
        letters.set(id, letter);
      }
      line += letter;
    }
    rows.push(line);
  }
  while (rows.length > 0 && rows[0].trim() === '') rows.shift();
  while (rows.length > 0 && rows[rows.length - 1].trim() === '') rows.pop();
  const key: Record<string, unknown> = {};
  for (const [id, letter] of letters) key[letter] = encodeIngredient(profile, id);
  if (letters.size === 0) key.A = encodeIngredient(profile, 'minecraft:stone');
  return {
    type: 'minecraft:crafting_shaped',
    pattern: rows.length > 0 ? rows : ['A'],
    key,
    result,
  };
}

/** The JSON object of one recipe for the game version; an unknown type gives an empty object. */
export function buildRecipeJson(version: string, entry: RecipeEntry): Record<string, unknown> {
  const profile = resolveRecipeFormatProfile(version);
  const result = entry.result || 'minecraft:stone';
  const count = entry.resultCount || 1;
  const ingredients = Array.isArray(entry.ingredients) ? entry.ingredients : [];
  const craftingResult = encodeCraftingResult(profile, result, count);
  const first = slot(ingredients, 0) || 'minecraft:stone';

  if (entry.type === 'shaped') return shapedJson(profile, ingredients, craftingResult) as Record<string, unknown>;
  if (entry.type === 'shapeless') {
    return {
      type: 'minecraft:crafting_shapeless',
      ingredients: ingredients.filter((id) => typeof id === 'string' && id).map((id) => encodeIngredient(profile, id)),
      result: craftingResult,
    };
  }
  // Cooking and stonecutting results are item stacks ({"id": …}) from 1.20.5; before, a bare id (and a count
  // beside it) is the form.
  const stacks = profile.cookingResultEncoding === 'id_object';
  if (COOKING.has(entry.type)) {
    return {
      type: `minecraft:${entry.type}`,
      ingredient: encodeIngredient(profile, first),
      result: stacks ? { id: result } : result,
      experience: positiveOr(entry.experience, 0.1),
      cookingtime: positiveOr(entry.cookingTime, 200),
    };
  }
  if (entry.type === 'stonecutting') {
    const ingredient = encodeIngredient(profile, first);
    return stacks
      ? { type: 'minecraft:stonecutting', ingredient, result: { id: result, count } }
      : { type: 'minecraft:stonecutting', ingredient, result, count };
  }
  if (entry.type === 'smithing') {
    const smithingInput = (id: string) =>
      profile.smithingIngredientEncoding === 'string_or_tag'
        ? id
        : id.startsWith('#')
          ? { tag: id.slice(1) }
          : { item: id };
    return {
      type: 'minecraft:smithing_transform',
      template: smithingInput(slot(ingredients, 0) || 'minecraft:netherite_upgrade_smithing_template'),
      base: smithingInput(slot(ingredients, 1) || 'minecraft:diamond_sword'),
      addition: smithingInput(slot(ingredients, 2) || 'minecraft:netherite_ingot'),
      // The item stack the game's own data generator writes; from 1.21.5 a plain id is read as well.
      result: profile.smithingResultEncoding === 'item_object' ? { item: result } : { id: result },
    };
  }
  return {};
}

/** The file name of a recipe: the path of its result id (between the first and second ":"), else recipe_{i}. */
function recipeFileName(entry: RecipeEntry, index: number): string {
  const parts = String(entry.result ?? '').split(':');
  return parts.length > 1 && parts[1] ? parts[1] : `recipe_${index}`;
}

/** The recipe files of the entries (a single entry counts as a list of one), in order. */
export function recipeFilesFor(
  modid: string,
  version: string,
  entries: RecipeEntry | readonly RecipeEntry[],
): ModFilePayload[] {
  const list: readonly RecipeEntry[] = Array.isArray(entries) ? entries : [entries as RecipeEntry];
  const folder = resolveRecipeFormatProfile(version).recipeFolder;
  return list.map((entry, index) => ({
    path: `src/main/resources/data/${modid}/${folder}/${recipeFileName(entry, index)}.json`,
    content: jsonText(buildRecipeJson(version, entry)),
  }));
}
