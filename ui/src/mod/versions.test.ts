import { describe, expect, it } from 'vitest';
import {
  armorMaterialRequirement,
  builderAvailability,
  catalogueFeatureAvailable,
  compareGameVersions,
  formatGameVersion,
  gameVersions,
  isAtLeastVersion,
  parseGameVersion,
  recipeFolderFor,
  recipeFormatMatrixText,
  recipeTypeAvailable,
  recipeTypeRequirement,
  resolveRecipeFormatProfile,
  toolTierAvailable,
  toolTierRequirement,
  usesClientItemDefinitions,
} from './versions';

describe('parseGameVersion and formatGameVersion', () => {
  it.each([
    ['1.21', [1, 21, 0], '1.21'],
    ['1.21.10-pre1', [1, 21, 10], '1.21.10'],
    ['  1.20.1  ', [1, 20, 1], '1.20.1'],
    ['v1..21.4.9', [1, 21, 4], '1.21.4'],
    ['26.1', [26, 1, 0], '26.1'],
    ['snapshot', [0, 0, 0], '0.0'],
    ['', [0, 0, 0], '0.0'],
  ])('%j', (text, triple, formatted) => {
    expect(parseGameVersion(text)).toEqual(triple);
    expect(formatGameVersion(parseGameVersion(text))).toBe(formatted);
  });

  it('compares part by part, numerically', () => {
    expect(compareGameVersions('1.21.10', [1, 21, 9])).toBe(1);
    expect(compareGameVersions('1.21.10-pre1', [1, 21, 10])).toBe(0);
    expect(compareGameVersions('1.9', [1, 21, 0])).toBe(-1);
    expect(isAtLeastVersion('1.21', 1, 21)).toBe(true);
    expect(isAtLeastVersion('1.20.6', 1, 21)).toBe(false);
    expect(isAtLeastVersion('26.1', 1, 21, 11)).toBe(true);
  });
});

describe('recipe format profiles', () => {
  it.each([
    ['1.20.1', 'legacy_until_1_20_4', 'recipes'],
    ['1.20.4', 'legacy_until_1_20_4', 'recipes'],
    ['1.20.5', 'v1_20_5_to_1_20_6', 'recipes'],
    ['1.20.6', 'v1_20_5_to_1_20_6', 'recipes'],
    ['no digits', 'legacy_until_1_20_4', 'recipes'],
    ['1.21', 'v1_21_to_1_21_1', 'recipe'],
    ['1.21.1', 'v1_21_to_1_21_1', 'recipe'],
    ['1.21.2', 'v1_21_2_to_1_21_4', 'recipe'],
    ['1.21.4', 'v1_21_2_to_1_21_4', 'recipe'],
    ['1.21.5', 'v1_21_5_plus', 'recipe'],
    ['1.21.11', 'v1_21_5_plus', 'recipe'],
    ['26.1', 'v1_21_5_plus', 'recipe'],
  ])('%s → %s', (version, id, folder) => {
    expect(resolveRecipeFormatProfile(version).id).toBe(id);
    expect(recipeFolderFor(version)).toBe(folder);
  });

  it('states the matrix of a version, its data folders included', () => {
    expect(recipeFormatMatrixText('1.21.11')).toBe(
      [
        'VERSION COMPATIBILITY MATRIX (SOURCE OF TRUTH)',
        '- Data folder for recipes: data/{modid}/recipe/',
        '- Crafting key/ingredient encoding: "minecraft:item" or "#namespace:tag" (string form; alternatives as a list of item ids)',
        '- Crafting result field: "id"',
        '- Cooking result: { "id": "minecraft:result_item" } (stonecutting: { "id": ..., "count": n })',
        '- Smithing ingredient encoding: "minecraft:item" or "#namespace:tag" (string form; alternatives as a list of item ids)',
        '- Smithing result encoding: { "id": "minecraft:result_item" } (a plain "minecraft:result_item" also works)',
        '- Smithing trim: names its "pattern" ("minecraft:bolt")',
        '- Data folders: data/{modid}/loot_table/, data/{modid}/advancement/, data/{modid}/tags/block/, data/{modid}/tags/item/, data/{modid}/structure/',
      ].join('\n'),
    );
    const legacy = recipeFormatMatrixText('1.20.1').split('\n');
    expect(legacy[1]).toBe('- Data folder for recipes: data/{modid}/recipes/');
    expect(legacy[2]).toBe(
      '- Crafting key/ingredient encoding: { "item": "minecraft:item" } or { "tag": "namespace:tag" }',
    );
    expect(legacy[3]).toBe('- Crafting result field: "item"');
    expect(legacy[4]).toBe('- Cooking result: "minecraft:result_item" (stonecutting: the same with "count" beside it)');
    expect(legacy[6]).toBe('- Smithing result encoding: { "item": "minecraft:result_item" }');
    expect(legacy[7]).toBe(
      '- Data folders: data/{modid}/loot_tables/, data/{modid}/advancements/, data/{modid}/tags/blocks/, data/{modid}/tags/items/, data/{modid}/structures/',
    );
    expect(recipeFormatMatrixText('1.21.4').split('\n')[6]).toBe(
      '- Smithing result encoding: { "id": "minecraft:result_item" }',
    );
  });
});

describe('version gates', () => {
  it('answers each gate with its message', () => {
    expect(builderAvailability('armor', '1.19.4')).toEqual({
      supported: false,
      minVersion: '1.20',
      message: 'Criador de Armadura disponível a partir de 1.20.',
    });
    expect(builderAvailability('command', '1.20')).toEqual({ supported: true, minVersion: '1.20', message: '' });
    expect(recipeTypeAvailable('smithing', '1.19.4')).toBe(false);
    expect(recipeTypeRequirement('smithing', '1.19.4')).toBe('Ferraria (smithing) disponível a partir de 1.20.');
    expect(recipeTypeRequirement('stonecutting', '1.12.2')).toBe('Cortador de pedra disponível a partir de 1.14.');
    expect(recipeTypeRequirement('blasting', '1.14')).toBeNull();
    expect(recipeTypeRequirement('shaped', '0.1')).toBeNull();
    expect(toolTierAvailable('netherite', '1.12.2')).toBe(false);
    expect(toolTierRequirement('netherite', '1.12.2')).toBe('Tier Netherite disponível a partir de 1.16.');
    expect(toolTierRequirement('netherite', '1.16.5')).toBeNull();
    expect(toolTierRequirement('diamond', '1.12.2')).toBeNull();
    expect(armorMaterialRequirement('netherite', '1.12.2')).toBe('Material Netherite disponível a partir de 1.16.');
    expect(armorMaterialRequirement('leather', '1.12.2')).toBeNull();
    expect(catalogueFeatureAvailable('1.21.9', 'copperTierItems')).toBe(false);
    expect(catalogueFeatureAvailable('1.21.10', 'copperTierItems')).toBe(true);
    expect(catalogueFeatureAvailable('1.21.10', 'nautilusAndSpearItems')).toBe(false);
    expect(catalogueFeatureAvailable('1.21.11', 'nautilusAndSpearItems')).toBe(true);
    expect(usesClientItemDefinitions('1.21.9')).toBe(false);
    expect(usesClientItemDefinitions('1.21.10')).toBe(true);
  });

  it('lists the versions newest first', () => {
    expect(gameVersions).toHaveLength(20);
    expect(gameVersions[0]).toBe('1.21.11');
    expect(gameVersions.at(-1)).toBe('1.12.2');
    const sorted = [...gameVersions].sort((a, b) => -compareGameVersions(a, parseGameVersion(b)));
    expect(sorted).toEqual(gameVersions);
  });
});
