// @vitest-environment node
// The builders' output against golden files kept as data (tests/fixtures/builder-output.json): for each kind,
// mapping profile and a version of each way tools and data folders were written, the exact files the manual road
// writes (paths, order, contents) and the exact AI prompt. `UPDATE_GOLDEN=1` rewrites the data from the code;
// a rewritten file is read and checked by hand before it is committed.
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import type { ModFilePayload } from '../../bridge/records';
import { freshModDetails } from '../../mod/types';
import { manualContext } from './generate';
import { blockRoad, horseArmorRoad, itemRoad, toolRoad, type ManualContext } from './manual';
import type { MappingProfileName } from './ports';
import { objectPrompt, recipePrompt } from './prompt';
import { recipeFilesFor, type RecipeEntry } from './recipeFiles';

const GOLDEN = fileURLToPath(new URL('../../../../tests/fixtures/builder-output.json', import.meta.url));

const MODID = 'gemas';
const MOD_NAME = 'Gemas Raras';
/** The base mod's language file, which the roads extend. */
const BASE_FILES: ModFilePayload[] = [
  {
    path: 'src/main/resources/fabric.mod.json',
    content: JSON.stringify({ id: MODID, entrypoints: { main: ['com.user.gemas.GemasRaras'] } }),
  },
  {
    path: 'src/main/java/com/user/gemas/GemasRaras.java',
    content:
      'package com.user.gemas;\n\npublic class GemasRaras implements ModInitializer {\n    @Override\n    public void onInitialize() {\n    }\n}\n',
  },
  { path: `src/main/resources/assets/${MODID}/lang/en_us.json`, content: '{\n  "itemGroup.gemas": "Gemas"\n}' },
  { path: `src/main/resources/assets/${MODID}/lang/pt_br.json`, content: 'not json' },
];

const RECORDS: Record<'item' | 'block' | 'tool' | 'weapon' | 'armor', Record<string, unknown>> = {
  item: {
    id: 'super_gema_mgica',
    name: 'Super Gema Mágica',
    description: 'Uma gema que alimenta',
    category: 'food',
    maxStackSize: 16,
    maxDamage: 0,
    rarity: 'rare',
    fireResistant: true,
    glint: true,
    foodProperties: {
      nutrition: 6,
      saturation: 0.8,
      canAlwaysEat: true,
      isMeat: false,
      effects: [{ effect: 'speed', duration: 200, amplifier: 0, probability: 1 }],
    },
    textureColor: '#9C27B0',
    textureStyle: 'solid',
    use3DModel: false,
    customModelJson: '',
    creativeTab: 'food_and_drinks',
    hasRecipe: true,
    recipeType: 'shaped',
    recipeIngredients: ['minecraft:diamond', ' minecraft:diamond ', '', '', 'minecraft:apple', '', '', '', ''],
  },
  block: {
    id: 'laje_magica',
    name: 'Laje Magica',
    description: '',
    category: 'decorative',
    hardness: 2.5,
    resistance: 9,
    requiresTool: true,
    toolType: 'pickaxe',
    toolLevel: 'iron',
    luminance: 7,
    slipperiness: 0.6,
    hasCollision: false,
    isTransparent: true,
    modelType: 'slab',
    textureColor: '#4169E1',
    use3DModel: false,
    customModelJson: '',
    hasRecipe: true,
    recipeType: 'smelting',
    recipeIngredients: ['', ' #minecraft:logs ', '', '', '', '', '', '', ''],
  },
  weapon: {
    id: 'espada_de_rubi',
    name: 'Espada de Rubi',
    description: '',
    toolType: 'sword',
    tier: 'iron',
    attackDamage: 6,
    attackSpeed: 1.6,
    durability: 250,
    miningSpeed: 6,
    enchantability: 14,
    fireResistant: true,
    glint: true,
    abilities: [],
    textureColor: '#C0C0C0',
    handleColor: '#8B4513',
    use3DModel: false,
    customModelJson: '',
    hasRecipe: true,
    recipeIngredient: 'minecraft:iron_ingot',
  },
  tool: {
    id: 'picareta_de_rubi',
    name: 'Picareta de Rubi',
    description: '',
    toolType: 'pickaxe',
    tier: 'diamond',
    attackDamage: 4,
    attackSpeed: 1.2,
    durability: 1561,
    miningSpeed: 8,
    enchantability: 10,
    fireResistant: false,
    glint: false,
    abilities: ['auto_smelt'],
    textureColor: '#00CED1',
    handleColor: '#8B4513',
    textureBase64: 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
    textureFileName: 'rubi.png',
    use3DModel: true,
    customModelJson: '{"parent":"item/handheld","textures":{"layer0":"gemas:item/picareta_de_rubi"}}',
    hasRecipe: true,
    recipeIngredient: 'minecraft:diamond',
  },
  armor: {
    id: 'custom_armor_horse_armor',
    name: '!!!',
    setName: '!!! Set',
    armorTarget: 'horse',
    material: 'diamond',
    horseProtection: 14,
    fireResistant: true,
    primaryColor: '#00CED1',
    use3DModel: false,
    customModelJson: '',
    hasRecipe: true,
    recipeIngredient: 'minecraft:diamond',
  },
};

const RECIPES: RecipeEntry[] = [
  {
    id: 'recipe_1',
    type: 'shaped',
    result: 'gemas:gema',
    resultCount: 2,
    ingredients: ['minecraft:diamond', '', '', '', '#minecraft:planks', '', '', '', ''],
  },
  {
    id: 'recipe_2',
    type: 'smithing',
    result: 'gemas:espada',
    resultCount: 1,
    ingredients: ['', 'minecraft:iron_sword', ''],
  },
  {
    id: 'recipe_3',
    type: 'smoking',
    result: 'gemas:carne',
    resultCount: 1,
    ingredients: ['minecraft:beef'],
    experience: 0,
    cookingTime: 100,
  },
];

const PROFILES: MappingProfileName[] = ['mojang', 'yarn'];
/** One version of each way the game's tools, tags and identifiers were written. */
const VERSIONS = ['1.20.1', '1.21.1', '1.21.4', '1.21.11'];

interface GoldenCase {
  name: string;
  files: ModFilePayload[];
  prompt: string;
}

function context(profile: MappingProfileName, version: string): ManualContext {
  const base = { name: MOD_NAME, modid: MODID, description: '', files: BASE_FILES };
  return manualContext(base, freshModDetails({ name: MOD_NAME }), version, profile);
}

function computeCases(): GoldenCase[] {
  const cases: GoldenCase[] = [];
  const roads = { item: itemRoad, block: blockRoad, tool: toolRoad, weapon: toolRoad, armor: horseArmorRoad };
  for (const kind of ['item', 'block', 'tool', 'weapon', 'armor'] as const) {
    for (const profile of PROFILES) {
      for (const version of VERSIONS) {
        const record = RECORDS[kind];
        cases.push({
          name: `${kind} ${profile} ${version}`,
          files: roads[kind](context(profile, version), record).files,
          prompt: objectPrompt(MOD_NAME, kind === 'weapon' ? 'tool' : kind, record, version, profile),
        });
      }
    }
  }
  for (const version of ['1.20.1', '1.21.1', '1.21.11']) {
    cases.push({
      name: `recipe ${version}`,
      files: recipeFilesFor(MODID, version, RECIPES),
      prompt: recipePrompt(MOD_NAME, version, 'Fabric', RECIPES),
    });
  }
  return cases;
}

describe('the builders output against the golden data', () => {
  const computed = computeCases();
  if (process.env.UPDATE_GOLDEN === '1') writeFileSync(GOLDEN, `${JSON.stringify(computed, null, 2)}\n`);
  const golden = JSON.parse(readFileSync(GOLDEN, 'utf8')) as GoldenCase[];

  it('holds a case for every kind, profile and version', () => {
    expect(golden.map((entry) => entry.name)).toEqual(computed.map((entry) => entry.name));
  });

  it.each(golden.map((entry) => [entry.name, entry] as const))('%s', (name, expected) => {
    const actual = computed.find((entry) => entry.name === name);
    expect(actual?.files.map((file) => file.path)).toEqual(expected.files.map((file) => file.path));
    expect(actual?.files).toEqual(expected.files);
    expect(actual?.prompt).toBe(expected.prompt);
  });
});
