// @vitest-environment node
// The recipe files each game version reads, written out by hand for the three format ranges. From 1.21 the
// game reads every result as an item stack ({"id": …}); before, cooking and stonecutting results are bare ids.
import { describe, expect, it } from 'vitest';
import { mergeGeneratedFiles } from '../../mod/merge';
import { recipeFilesFor, type RecipeEntry } from '../output/recipeFiles';

const blank = (filled: Record<number, string>) => Array.from({ length: 9 }, (_, slot) => filled[slot] ?? '');

const ENTRIES: Record<string, RecipeEntry> = {
  shaped: {
    type: 'shaped',
    result: 'gems:ruby',
    resultCount: 2,
    ingredients: blank({ 3: 'minecraft:iron_ingot', 5: 'minecraft:iron_ingot', 7: '#minecraft:planks' }),
  },
  shapeless: {
    type: 'shapeless',
    result: 'minecraft:cake',
    resultCount: 1,
    ingredients: blank({ 1: 'minecraft:sugar', 6: 'minecraft:egg' }),
  },
  smelting: {
    type: 'smelting',
    result: 'minecraft:iron_ingot',
    ingredients: blank({ 0: 'minecraft:raw_iron' }),
    experience: 0,
    cookingTime: 0,
  },
  blasting: {
    type: 'blasting',
    result: 'minecraft:gold_ingot',
    ingredients: blank({ 0: '#minecraft:gold_ores' }),
    experience: 0.7,
    cookingTime: 100,
  },
  smoking: {
    type: 'smoking',
    result: 'minecraft:cooked_beef',
    ingredients: blank({}),
    experience: 0.35,
    cookingTime: 100,
  },
  stonecutting: {
    type: 'stonecutting',
    result: 'minecraft:stone_bricks',
    resultCount: 4,
    ingredients: blank({ 0: 'minecraft:stone' }),
  },
  smithing: {
    type: 'smithing',
    result: 'minecraft:netherite_pickaxe',
    ingredients: ['', 'minecraft:diamond_pickaxe', ''],
  },
};

const item = (id: string) => ({ item: id });
const tag = (id: string) => ({ tag: id });

/** Per range: [version, folder, the seven files' JSON]. */
const GOLDEN: [string, string, Record<string, unknown>][] = [
  [
    '1.20.1',
    'recipes',
    {
      shaped: {
        type: 'minecraft:crafting_shaped',
        pattern: ['A A', ' B '],
        key: { A: item('minecraft:iron_ingot'), B: tag('minecraft:planks') },
        result: { item: 'gems:ruby', count: 2 },
      },
      shapeless: {
        type: 'minecraft:crafting_shapeless',
        ingredients: [item('minecraft:sugar'), item('minecraft:egg')],
        result: { item: 'minecraft:cake', count: 1 },
      },
      smelting: {
        type: 'minecraft:smelting',
        ingredient: item('minecraft:raw_iron'),
        result: 'minecraft:iron_ingot',
        experience: 0.1,
        cookingtime: 200,
      },
      blasting: {
        type: 'minecraft:blasting',
        ingredient: tag('minecraft:gold_ores'),
        result: 'minecraft:gold_ingot',
        experience: 0.7,
        cookingtime: 100,
      },
      smoking: {
        type: 'minecraft:smoking',
        ingredient: item('minecraft:stone'),
        result: 'minecraft:cooked_beef',
        experience: 0.35,
        cookingtime: 100,
      },
      stonecutting: {
        type: 'minecraft:stonecutting',
        ingredient: item('minecraft:stone'),
        result: 'minecraft:stone_bricks',
        count: 4,
      },
      smithing: {
        type: 'minecraft:smithing_transform',
        template: item('minecraft:netherite_upgrade_smithing_template'),
        base: item('minecraft:diamond_pickaxe'),
        addition: item('minecraft:netherite_ingot'),
        result: item('minecraft:netherite_pickaxe'),
      },
    },
  ],
  [
    '1.21.1',
    'recipe',
    {
      shaped: {
        type: 'minecraft:crafting_shaped',
        pattern: ['A A', ' B '],
        key: { A: item('minecraft:iron_ingot'), B: tag('minecraft:planks') },
        result: { id: 'gems:ruby', count: 2 },
      },
      shapeless: {
        type: 'minecraft:crafting_shapeless',
        ingredients: [item('minecraft:sugar'), item('minecraft:egg')],
        result: { id: 'minecraft:cake', count: 1 },
      },
      smelting: {
        type: 'minecraft:smelting',
        ingredient: item('minecraft:raw_iron'),
        result: { id: 'minecraft:iron_ingot' },
        experience: 0.1,
        cookingtime: 200,
      },
      blasting: {
        type: 'minecraft:blasting',
        ingredient: tag('minecraft:gold_ores'),
        result: { id: 'minecraft:gold_ingot' },
        experience: 0.7,
        cookingtime: 100,
      },
      smoking: {
        type: 'minecraft:smoking',
        ingredient: item('minecraft:stone'),
        result: { id: 'minecraft:cooked_beef' },
        experience: 0.35,
        cookingtime: 100,
      },
      stonecutting: {
        type: 'minecraft:stonecutting',
        ingredient: item('minecraft:stone'),
        result: { id: 'minecraft:stone_bricks', count: 4 },
      },
      smithing: {
        type: 'minecraft:smithing_transform',
        template: item('minecraft:netherite_upgrade_smithing_template'),
        base: item('minecraft:diamond_pickaxe'),
        addition: item('minecraft:netherite_ingot'),
        result: { id: 'minecraft:netherite_pickaxe' },
      },
    },
  ],
  [
    '1.21.11',
    'recipe',
    {
      shaped: {
        type: 'minecraft:crafting_shaped',
        pattern: ['A A', ' B '],
        key: { A: 'minecraft:iron_ingot', B: '#minecraft:planks' },
        result: { id: 'gems:ruby', count: 2 },
      },
      shapeless: {
        type: 'minecraft:crafting_shapeless',
        ingredients: ['minecraft:sugar', 'minecraft:egg'],
        result: { id: 'minecraft:cake', count: 1 },
      },
      smelting: {
        type: 'minecraft:smelting',
        ingredient: 'minecraft:raw_iron',
        result: { id: 'minecraft:iron_ingot' },
        experience: 0.1,
        cookingtime: 200,
      },
      blasting: {
        type: 'minecraft:blasting',
        ingredient: '#minecraft:gold_ores',
        result: { id: 'minecraft:gold_ingot' },
        experience: 0.7,
        cookingtime: 100,
      },
      smoking: {
        type: 'minecraft:smoking',
        ingredient: 'minecraft:stone',
        result: { id: 'minecraft:cooked_beef' },
        experience: 0.35,
        cookingtime: 100,
      },
      stonecutting: {
        type: 'minecraft:stonecutting',
        ingredient: 'minecraft:stone',
        result: { id: 'minecraft:stone_bricks', count: 4 },
      },
      smithing: {
        type: 'minecraft:smithing_transform',
        template: 'minecraft:netherite_upgrade_smithing_template',
        base: 'minecraft:diamond_pickaxe',
        addition: 'minecraft:netherite_ingot',
        result: { id: 'minecraft:netherite_pickaxe' },
      },
    },
  ],
];

describe('the recipe files', () => {
  it.each(GOLDEN)('are what %s reads, under data/gems/%s', (version, folder, expected) => {
    const types = Object.keys(ENTRIES);
    const files = recipeFilesFor('gems', version, Object.values(ENTRIES));
    expect(files.map((file) => file.path)).toEqual(
      types.map((type) => `src/main/resources/data/gems/${folder}/${ENTRIES[type].result.split(':')[1]}.json`),
    );
    files.forEach((file, index) => {
      // Two-space JSON in the keys' order, without a final line break.
      expect(file.content).toBe(JSON.stringify(expected[types[index]], null, 2));
    });
  });

  it('names a file without a result path by its position, and lets the later of one result win', () => {
    const first: RecipeEntry = { type: 'shapeless', result: 'gems:ruby', ingredients: blank({ 0: 'minecraft:dirt' }) };
    const second: RecipeEntry = { ...first, ingredients: blank({ 0: 'minecraft:stone' }) };
    const unnamed: RecipeEntry = { ...first, result: 'ruby' };
    const files = recipeFilesFor('gems', '1.21.11', [first, unnamed, second]);
    expect(files.map((file) => file.path)).toEqual([
      'src/main/resources/data/gems/recipe/ruby.json',
      'src/main/resources/data/gems/recipe/recipe_1.json',
      'src/main/resources/data/gems/recipe/ruby.json',
    ]);
    const merged = mergeGeneratedFiles({ name: 'Gems', modid: 'gems', description: '', files: [] }, files);
    const ruby = merged.files.filter((file) => file.path.endsWith('/ruby.json'));
    expect(ruby).toHaveLength(1);
    expect(JSON.parse(ruby[0].content).ingredients).toEqual(['minecraft:stone']);
  });

  it('writes an empty grid as one letter of stone', () => {
    const [file] = recipeFilesFor('gems', '1.20.1', { type: 'shaped', result: '', ingredients: blank({}) });
    expect(file.path).toBe('src/main/resources/data/gems/recipes/recipe_0.json');
    expect(JSON.parse(file.content)).toEqual({
      type: 'minecraft:crafting_shaped',
      pattern: ['A'],
      key: { A: item('minecraft:stone') },
      result: { item: 'minecraft:stone', count: 1 },
    });
  });
});
