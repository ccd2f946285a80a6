// The facts of each game version that the checks, the builders and the AI prompts share, so that the program
// never states a rule it then refuses: how a recipe's JSON is written, what the data folders are called, and
// the forms of the mod metadata. Each row is the game's own: the JSON its data generator writes and the codecs
// its loaders read. tests/fixtures/rules/version-facts.json pins every row for the page's and the native tests.
import { compareGameVersions, type GameVersionTriple } from './versions';

// ---------------------------------------------------------------------------------------------------------
// Recipe forms

/** "object": {"item": …} or {"tag": …}; "string_or_tag": "ns:item" or "#ns:tag" (a list of ids for alternatives). */
export type IngredientEncoding = 'object' | 'string_or_tag';
/** {"item": …}; {"id": …}; {"id": …} or a plain item id, both read (the game writes the object). */
export type SmithingResultEncoding = 'item_object' | 'id_object' | 'id_object_or_string';
/** A cooking recipe's result: a plain item id, or an item stack {"id": …}. */
export type CookingResultEncoding = 'string' | 'id_object';

export interface RecipeFormatProfile {
  id: 'legacy_until_1_20_4' | 'v1_20_5_to_1_20_6' | 'v1_21_to_1_21_1' | 'v1_21_2_to_1_21_4' | 'v1_21_5_plus';
  min: GameVersionTriple;
  /** Inclusive; none for the newest row. */
  max: GameVersionTriple | null;
  recipeFolder: 'recipes' | 'recipe';
  craftingIngredientEncoding: IngredientEncoding;
  /** The key that names the crafted item in a crafting result object. */
  craftingResultField: 'item' | 'id';
  /** Cooking results; stonecutting follows: a plain id with `count` beside it, or a stack {"id", "count"}. */
  cookingResultEncoding: CookingResultEncoding;
  smithingIngredientEncoding: IngredientEncoding;
  smithingResultEncoding: SmithingResultEncoding;
  /** Whether a smithing transform may leave out `template` and `addition` (only `base` is required). */
  smithingInputsOptional: boolean;
  /** Whether a smithing trim names its trim `pattern` itself. */
  smithingTrimPattern: boolean;
}

export const recipeFormatProfiles: readonly RecipeFormatProfile[] = [
  {
    id: 'legacy_until_1_20_4',
    min: [0, 0, 0],
    max: [1, 20, 4],
    recipeFolder: 'recipes',
    craftingIngredientEncoding: 'object',
    craftingResultField: 'item',
    cookingResultEncoding: 'string',
    smithingIngredientEncoding: 'object',
    smithingResultEncoding: 'item_object',
    smithingInputsOptional: false,
    smithingTrimPattern: false,
  },
  // 1.20.5 moved item stacks to components: every result is {"id", "count"} from here on.
  {
    id: 'v1_20_5_to_1_20_6',
    min: [1, 20, 5],
    max: [1, 20, 99],
    recipeFolder: 'recipes',
    craftingIngredientEncoding: 'object',
    craftingResultField: 'id',
    cookingResultEncoding: 'id_object',
    smithingIngredientEncoding: 'object',
    smithingResultEncoding: 'id_object',
    smithingInputsOptional: false,
    smithingTrimPattern: false,
  },
  // 1.21 named the data folders in the singular.
  {
    id: 'v1_21_to_1_21_1',
    min: [1, 21, 0],
    max: [1, 21, 1],
    recipeFolder: 'recipe',
    craftingIngredientEncoding: 'object',
    craftingResultField: 'id',
    cookingResultEncoding: 'id_object',
    smithingIngredientEncoding: 'object',
    smithingResultEncoding: 'id_object',
    smithingInputsOptional: false,
    smithingTrimPattern: false,
  },
  // 1.21.2 made ingredients item sets: an id, "#tag" or a list of ids, never an object.
  {
    id: 'v1_21_2_to_1_21_4',
    min: [1, 21, 2],
    max: [1, 21, 4],
    recipeFolder: 'recipe',
    craftingIngredientEncoding: 'string_or_tag',
    craftingResultField: 'id',
    cookingResultEncoding: 'id_object',
    smithingIngredientEncoding: 'string_or_tag',
    smithingResultEncoding: 'id_object',
    smithingInputsOptional: true,
    smithingTrimPattern: false,
  },
  // 1.21.5: a smithing result is a transmute result (an object or a plain id) and a trim names its pattern.
  {
    id: 'v1_21_5_plus',
    min: [1, 21, 5],
    max: null,
    recipeFolder: 'recipe',
    craftingIngredientEncoding: 'string_or_tag',
    craftingResultField: 'id',
    cookingResultEncoding: 'id_object',
    smithingIngredientEncoding: 'string_or_tag',
    smithingResultEncoding: 'id_object_or_string',
    smithingInputsOptional: true,
    smithingTrimPattern: true,
  },
];

function inRow(version: string, min: GameVersionTriple, max: GameVersionTriple | null): boolean {
  return compareGameVersions(version, min) >= 0 && (max === null || compareGameVersions(version, max) <= 0);
}

export function resolveRecipeFormatProfile(version: string): RecipeFormatProfile {
  return (
    recipeFormatProfiles.find((row) => inRow(version, row.min, row.max)) ??
    recipeFormatProfiles[recipeFormatProfiles.length - 1]
  );
}

export function recipeFolderFor(version: string): 'recipes' | 'recipe' {
  return resolveRecipeFormatProfile(version).recipeFolder;
}

// ---------------------------------------------------------------------------------------------------------
// Data folders

/** Data packs, and so the data/ folders of a mod, exist from 1.13; 1.12 kept recipes among the assets. */
const DATA_PACKS_FROM: GameVersionTriple = [1, 13, 0];
/** The release that named the data folders in the singular. */
export const SINGULAR_DATA_FOLDERS_FROM: GameVersionTriple = [1, 21, 0];

/** Every data folder 1.21 renamed, as [before, from 1.21]; the tag folders of the other registries kept their names. */
export const DATA_FOLDER_RENAMES: readonly (readonly [plural: string, singular: string])[] = [
  ['advancements', 'advancement'],
  ['functions', 'function'],
  ['item_modifiers', 'item_modifier'],
  ['loot_tables', 'loot_table'],
  ['predicates', 'predicate'],
  ['recipes', 'recipe'],
  ['structures', 'structure'],
  ['tags/blocks', 'tags/block'],
  ['tags/entity_types', 'tags/entity_type'],
  ['tags/fluids', 'tags/fluid'],
  ['tags/functions', 'tags/function'],
  ['tags/game_events', 'tags/game_event'],
  ['tags/items', 'tags/item'],
];

export function usesDataPacks(version: string): boolean {
  return compareGameVersions(version, DATA_PACKS_FROM) >= 0;
}

export function usesSingularDataFolders(version: string): boolean {
  return compareGameVersions(version, SINGULAR_DATA_FOLDERS_FROM) >= 0;
}

/** The version's name of a renamed data folder, given by its name from 1.21 ("loot_table" → "loot_tables" before). */
export function dataFolderFor(version: string, singular: string): string {
  const rename = DATA_FOLDER_RENAMES.find(([, name]) => name === singular);
  if (!rename) return singular;
  return usesSingularDataFolders(version) ? rename[1] : rename[0];
}

// ---------------------------------------------------------------------------------------------------------
// Mod metadata

/** NeoForge reads `META-INF/neoforge.mods.toml` from 1.20.5; its 1.20.4 line read `META-INF/mods.toml`. */
export function neoforgeMetadataFile(version: string): 'neoforge.mods.toml' | 'mods.toml' {
  return compareGameVersions(version, [1, 20, 5]) >= 0 ? 'neoforge.mods.toml' : 'mods.toml';
}

/**
 * Whether the loader refuses a metadata file without `modLoader`: through 1.21.4 it does; the loader of 1.21.9
 * and later defaults it to "javafml"; in between the default came with a loader update whose first game
 * version is not pinned, so the answer there is "uncertain".
 */
export function neoforgeModLoaderRequired(version: string): 'required' | 'uncertain' | 'optional' {
  if (compareGameVersions(version, [1, 21, 4]) <= 0) return 'required';
  return compareGameVersions(version, [1, 21, 9]) >= 0 ? 'optional' : 'uncertain';
}

/** The mod ids each loader accepts (the whole id must match). */
export const MOD_ID_RULES = {
  /** Fabric Loader: a lower-case letter, then 1 to 63 of a-z, 0-9, "-" and "_". */
  fabric: /^[a-z][a-z0-9_-]{1,63}$/,
  /** NeoForge and Forge: a lower-case letter, then 1 to 63 of a-z, 0-9 and "_" (no "-"). */
  neoforge: /^[a-z][a-z0-9_]{1,63}$/,
} as const;

// ---------------------------------------------------------------------------------------------------------
// The rules as the AI prompts state them

function describeIngredientEncoding(encoding: IngredientEncoding): string {
  return encoding === 'string_or_tag'
    ? '"minecraft:item" or "#namespace:tag" (string form; alternatives as a list of item ids)'
    : '{ "item": "minecraft:item" } or { "tag": "namespace:tag" }';
}

function describeSmithingResult(encoding: SmithingResultEncoding): string {
  if (encoding === 'id_object_or_string')
    return '{ "id": "minecraft:result_item" } (a plain "minecraft:result_item" also works)';
  if (encoding === 'id_object') return '{ "id": "minecraft:result_item" }';
  return '{ "item": "minecraft:result_item" }';
}

function describeCookingResult(profile: RecipeFormatProfile): string {
  return profile.cookingResultEncoding === 'string'
    ? '"minecraft:result_item" (stonecutting: the same with "count" beside it)'
    : '{ "id": "minecraft:result_item" } (stonecutting: { "id": ..., "count": n })';
}

/** The recipe and data-folder rules of a version as the AI prompt's knowledge context states them. */
export function recipeFormatMatrixText(version: string): string {
  const profile = resolveRecipeFormatProfile(version);
  const lines = [
    'VERSION COMPATIBILITY MATRIX (SOURCE OF TRUTH)',
    `- Data folder for recipes: data/{modid}/${profile.recipeFolder}/`,
    `- Crafting key/ingredient encoding: ${describeIngredientEncoding(profile.craftingIngredientEncoding)}`,
    `- Crafting result field: "${profile.craftingResultField}"`,
    `- Cooking result: ${describeCookingResult(profile)}`,
    `- Smithing ingredient encoding: ${describeIngredientEncoding(profile.smithingIngredientEncoding)}`,
    `- Smithing result encoding: ${describeSmithingResult(profile.smithingResultEncoding)}`,
  ];
  if (profile.smithingTrimPattern) lines.push('- Smithing trim: names its "pattern" ("minecraft:bolt")');
  lines.push(`- Data folders: ${dataFolderLine(version)}`);
  return lines.join('\n');
}

/** "data/{modid}/loot_table/, advancement/, tags/block/, tags/item/" in the version's names. */
export function dataFolderLine(version: string): string {
  return ['loot_table', 'advancement', 'tags/block', 'tags/item', 'structure']
    .map((name) => `data/{modid}/${dataFolderFor(version, name)}/`)
    .join(', ');
}
