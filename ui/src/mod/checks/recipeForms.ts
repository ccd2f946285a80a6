// A recipe of the game's own types judged against the recipe forms of its game version (versionFacts.ts):
// the encoding of its ingredients, how its result is written, the inputs a smithing recipe needs. A form the
// game's own reader takes is never refused here, loaders' own ingredient objects included.
import { isRecord } from '../../lib/json';
import { resolveRecipeFormatProfile, type IngredientEncoding, type RecipeFormatProfile } from '../versionFacts';
import type { PrevalidationIssue } from './prevalidation';

const COOKING_TYPES = new Set([
  'minecraft:smelting',
  'minecraft:blasting',
  'minecraft:smoking',
  'minecraft:campfire_cooking',
]);

function isNonBlankString(value: unknown): value is string {
  return typeof value === 'string' && value.trim().length > 0;
}

/** {"item": …} or {"tag": …}. */
function isItemOrTagObject(value: unknown): boolean {
  return isRecord(value) && (typeof value.item === 'string' || typeof value.tag === 'string');
}

/**
 * A loader's own ingredient (`{"type": "neoforge:…"}`, `{"fabric:type": …}`, `{"neoforge:ingredient_type": …}`):
 * an object of its own kind in either encoding, which only the loader judges.
 */
function isCustomIngredient(value: unknown): boolean {
  if (!isRecord(value)) return false;
  return ['type', 'fabric:type', 'neoforge:ingredient_type'].some(
    (key) => typeof value[key] === 'string' && String(value[key]).includes(':'),
  );
}

/**
 * One ingredient in the version's encoding, a loader's own ingredient, or a non-empty list of alternatives
 * (the game's own data generator writes those) each of which fits.
 */
export function ingredientFits(value: unknown, encoding: IngredientEncoding): boolean {
  if (Array.isArray(value)) {
    return value.length > 0 && value.every((entry) => !Array.isArray(entry) && ingredientFits(entry, encoding));
  }
  if (isCustomIngredient(value)) return true;
  return encoding === 'string_or_tag' ? isNonBlankString(value) : isItemOrTagObject(value);
}

/** Whether a smithing result is written as the profile reads it. */
export function smithingResultFits(result: unknown, profile: RecipeFormatProfile): boolean {
  switch (profile.smithingResultEncoding) {
    case 'item_object':
      return isRecord(result) && isNonBlankString(result.item);
    case 'id_object':
      return isRecord(result) && isNonBlankString(result.id);
    case 'id_object_or_string':
      return isNonBlankString(result) || (isRecord(result) && isNonBlankString(result.id));
  }
}

/**
 * Whether a cooking or stonecutting result is written as the profile reads it. Before item stacks the game
 * reads a plain id; the loaders of those versions (Forge, NeoForge) read {"item": …} there too.
 */
export function cookingResultFits(result: unknown, profile: RecipeFormatProfile): boolean {
  if (profile.cookingResultEncoding === 'id_object') return isRecord(result) && isNonBlankString(result.id);
  return isNonBlankString(result) || (isRecord(result) && isNonBlankString(result.item));
}

function ingredientMessage(version: string, encoding: IngredientEncoding): string {
  return encoding === 'string_or_tag'
    ? `Para Minecraft ${version}, ingredientes de crafting devem ser string ("minecraft:item" ou "#namespace:tag").`
    : `Para Minecraft ${version}, ingredientes de crafting devem ser objeto ({ "item": ... } / { "tag": ... }).`;
}

function smithingResultMessage(version: string, profile: RecipeFormatProfile): string {
  switch (profile.smithingResultEncoding) {
    case 'item_object':
      return `Para Minecraft ${version}, 'result' do smithing deve ser { "item": "namespace:item" }.`;
    case 'id_object':
      return `Para Minecraft ${version}, 'result' do smithing deve ser { "id": "namespace:item" }.`;
    case 'id_object_or_string':
      return `Para Minecraft ${version}, 'result' do smithing deve ser { "id": "namespace:item" } ou "namespace:item".`;
  }
}

function cookingResultMessage(version: string, profile: RecipeFormatProfile): string {
  return profile.cookingResultEncoding === 'id_object'
    ? `Para Minecraft ${version}, 'result' deve ser { "id": "namespace:item" }.`
    : `Para Minecraft ${version}, 'result' deve ser "namespace:item".`;
}

/**
 * The faults of one parsed recipe against the forms of the game version. Only the game's own types
 * ("minecraft:…") are judged; a mod's or a loader's recipe type has forms of its own.
 */
export function checkRecipeForm(recipe: unknown, version: string, path: string): PrevalidationIssue[] {
  if (!isRecord(recipe) || typeof recipe.type !== 'string' || !recipe.type.startsWith('minecraft:')) return [];
  const profile = resolveRecipeFormatProfile(version);
  const issues: PrevalidationIssue[] = [];
  const error = (code: PrevalidationIssue['code'], message: string) =>
    issues.push({ severity: 'error', code, message, file: path });
  const encoding = profile.craftingIngredientEncoding;
  const craftingResult = () => {
    if (!isRecord(recipe.result)) {
      error('PREVAL_RECIPE_RESULT_MISSING', "Receita sem campo 'result' válido.");
    } else if (!isNonBlankString(recipe.result[profile.craftingResultField])) {
      error(
        'PREVAL_RECIPE_RESULT_FIELD_INCOMPATIBLE',
        `Para Minecraft ${version}, 'result' deve usar campo '${profile.craftingResultField}'.`,
      );
    }
  };

  if (recipe.type === 'minecraft:crafting_shaped') {
    if (!isRecord(recipe.key)) {
      error('PREVAL_RECIPE_KEY_INVALID', "Receita shaped sem objeto 'key' válido.");
    } else if (Object.values(recipe.key).some((value) => !ingredientFits(value, encoding))) {
      error('PREVAL_RECIPE_INGREDIENT_ENCODING_INCOMPATIBLE', ingredientMessage(version, encoding));
    }
    craftingResult();
  } else if (recipe.type === 'minecraft:crafting_shapeless') {
    if (!Array.isArray(recipe.ingredients)) {
      error('PREVAL_RECIPE_INGREDIENTS_INVALID', "Receita shapeless sem array 'ingredients'.");
    } else if (recipe.ingredients.some((value: unknown) => !ingredientFits(value, encoding))) {
      error('PREVAL_RECIPE_INGREDIENT_ENCODING_INCOMPATIBLE', ingredientMessage(version, encoding));
    }
    craftingResult();
  } else if (COOKING_TYPES.has(recipe.type) || recipe.type === 'minecraft:stonecutting') {
    if (!ingredientFits(recipe.ingredient, encoding)) {
      error('PREVAL_RECIPE_INGREDIENT_ENCODING_INCOMPATIBLE', ingredientMessage(version, encoding));
    }
    if (recipe.result === undefined) {
      error('PREVAL_RECIPE_RESULT_MISSING', "Receita sem campo 'result' válido.");
    } else if (!cookingResultFits(recipe.result, profile)) {
      error('PREVAL_RECIPE_RESULT_FIELD_INCOMPATIBLE', cookingResultMessage(version, profile));
    }
  } else if (recipe.type === 'minecraft:smithing_transform' || recipe.type === 'minecraft:smithing_trim') {
    const smithing = profile.smithingIngredientEncoding;
    // From 1.21.2 the inputs are optional fields: one left out is no fault, one written must still fit.
    const offender = ['template', 'base', 'addition'].find(
      (field) =>
        !(profile.smithingInputsOptional && recipe[field] === undefined) && !ingredientFits(recipe[field], smithing),
    );
    if (offender) {
      error(
        'PREVAL_SMITHING_INGREDIENT_ENCODING_INCOMPATIBLE',
        smithing === 'string_or_tag'
          ? `Para Minecraft ${version}, campo '${offender}' do smithing deve ser string.`
          : `Para Minecraft ${version}, campo '${offender}' do smithing deve ser objeto ({ "item": ... } / { "tag": ... }).`,
      );
    }
    // A trim recipe makes no item of its own: it has no result to judge.
    if (recipe.type === 'minecraft:smithing_transform' && !smithingResultFits(recipe.result, profile)) {
      error('PREVAL_SMITHING_RESULT_ENCODING_INCOMPATIBLE', smithingResultMessage(version, profile));
    }
  }
  return issues;
}
