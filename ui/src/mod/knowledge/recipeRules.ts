// The recipe-format rules the knowledge context quotes. They belong to the version rules of ui/src/mod;
// this file is the one place the knowledge store reads them from, so it can point at the shared module
// once that exists.

type IngredientEncoding = 'object' | 'string_or_tag';
type ResultEncoding = 'item_object' | 'id_object' | 'string';

interface RecipeProfile {
  min: [number, number, number];
  max: [number, number, number] | null;
  recipeFolder: string;
  craftingIngredientEncoding: IngredientEncoding;
  craftingResultField: string;
  smithingIngredientEncoding: IngredientEncoding;
  smithingResultEncoding: ResultEncoding;
}

const profiles: RecipeProfile[] = [
  {
    min: [0, 0, 0],
    max: [1, 20, 99],
    recipeFolder: 'recipes',
    craftingIngredientEncoding: 'object',
    craftingResultField: 'item',
    smithingIngredientEncoding: 'object',
    smithingResultEncoding: 'item_object',
  },
  {
    min: [1, 21, 0],
    max: [1, 21, 1],
    recipeFolder: 'recipe',
    craftingIngredientEncoding: 'object',
    craftingResultField: 'id',
    smithingIngredientEncoding: 'object',
    smithingResultEncoding: 'id_object',
  },
  {
    min: [1, 21, 2],
    max: null,
    recipeFolder: 'recipe',
    craftingIngredientEncoding: 'string_or_tag',
    craftingResultField: 'id',
    smithingIngredientEncoding: 'string_or_tag',
    smithingResultEncoding: 'string',
  },
];

function parseTriple(version: string): [number, number, number] {
  const parts = version
    .trim()
    .split(/[^0-9]+/)
    .filter((part) => part !== '')
    .slice(0, 3)
    .map((part) => Number.parseInt(part, 10));
  return [parts[0] ?? 0, parts[1] ?? 0, parts[2] ?? 0];
}

function compare(a: [number, number, number], b: [number, number, number]): number {
  for (let i = 0; i < 3; i += 1) {
    if (a[i] !== b[i]) return a[i] > b[i] ? 1 : -1;
  }
  return 0;
}

function profileFor(version: string): RecipeProfile {
  const triple = parseTriple(version);
  const found = profiles.find(
    (row) => compare(triple, row.min) >= 0 && (row.max === null || compare(triple, row.max) <= 0),
  );
  return found ?? profiles[profiles.length - 1];
}

function describeIngredient(encoding: IngredientEncoding): string {
  return encoding === 'string_or_tag'
    ? '"minecraft:item" or "#namespace:tag" (string form)'
    : '{ "item": "minecraft:item" } or { "tag": "namespace:tag" }';
}

function describeResult(encoding: ResultEncoding): string {
  if (encoding === 'string') return '"minecraft:result_item"';
  if (encoding === 'id_object') return '{ "id": "minecraft:result_item" }';
  return '{ "item": "minecraft:result_item" }';
}

export function recipeFolderFor(version: string): string {
  return profileFor(version).recipeFolder;
}

export function recipeFormatMatrixText(version: string): string {
  const profile = profileFor(version);
  return [
    'VERSION COMPATIBILITY MATRIX (SOURCE OF TRUTH)',
    `- Data folder for recipes: data/{modid}/${profile.recipeFolder}/`,
    `- Crafting key/ingredient encoding: ${describeIngredient(profile.craftingIngredientEncoding)}`,
    `- Crafting result field: "${profile.craftingResultField}"`,
    `- Smithing ingredient encoding: ${describeIngredient(profile.smithingIngredientEncoding)}`,
    `- Smithing result encoding: ${describeResult(profile.smithingResultEncoding)}`,
  ].join('\n');
}
