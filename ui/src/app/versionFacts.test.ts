// @vitest-environment node
// The facts of each game version against the shared table in tests/fixtures/rules/version-facts.json (the
// native tests read the same file): the page's table, the checks that judge by it, the recipe writer and the
// AI prompts all follow it, so none states a rule another refuses.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { buildRecipeJson, type RecipeEntry } from '../builders/output/recipeFiles';
import { recipeInProfile } from '../build/migration';
import { checkRecipeForm } from '../mod/checks/recipeForms';
import {
  DATA_FOLDER_RENAMES,
  MOD_ID_RULES,
  dataFolderFor,
  neoforgeMetadataFile,
  neoforgeModLoaderRequired,
  recipeFormatMatrixText,
  resolveRecipeFormatProfile,
  usesSingularDataFolders,
  type RecipeFormatProfile,
} from '../mod/versionFacts';

type FormRow = Omit<RecipeFormatProfile, 'id' | 'min' | 'max'> & { version: string; profile: string };

interface Facts {
  recipeForms: FormRow[];
  gameRecipes: { name: string; version: string; recipe: unknown; accepted: boolean }[];
  dataFolders: { renames: [string, string][]; cases: { version: string; singular: boolean }[] };
  neoforgeMetadata: { version: string; metadataFile: string; modLoader: string }[];
  modIds: { id: string; fabric: boolean; neoforge: boolean }[];
}

const facts = JSON.parse(
  readFileSync(fileURLToPath(new URL('../../../tests/fixtures/rules/version-facts.json', import.meta.url)), 'utf8'),
) as Facts;

const RECIPE_TYPES: RecipeEntry['type'][] = [
  'shaped',
  'shapeless',
  'smelting',
  'blasting',
  'smoking',
  'campfire_cooking',
  'stonecutting',
  'smithing',
];

describe('recipe forms', () => {
  it.each(facts.recipeForms)('$version: $profile', ({ version, profile, ...form }) => {
    const resolved = resolveRecipeFormatProfile(version);
    expect(resolved.id).toBe(profile);
    const { id: _id, min: _min, max: _max, ...fields } = resolved;
    expect(fields).toEqual(form);
  });

  it.each(facts.gameRecipes)('$name', ({ version, recipe, accepted }) => {
    const issues = checkRecipeForm(recipe, version, 'src/main/resources/data/m/recipe/a.json');
    expect(issues.length === 0, issues.map((issue) => issue.message).join(' ')).toBe(accepted);
    // Moving a recipe the version reads into the version's own forms changes nothing.
    if (accepted) expect(recipeInProfile(recipe, resolveRecipeFormatProfile(version))).toEqual(recipe);
  });

  it.each(facts.recipeForms.map((row) => row.version))(
    '%s: what the recipe writer writes, the checks accept',
    (version) => {
      for (const type of RECIPE_TYPES) {
        const entry: RecipeEntry = {
          type,
          result: 'm:ruby_block',
          resultCount: 2,
          ingredients: ['m:ruby', '#c:gems', 'minecraft:netherite_ingot', 'm:ruby'],
        };
        const json = buildRecipeJson(version, entry);
        expect(checkRecipeForm(json, version, 'a.json'), `${type} @ ${version}`).toEqual([]);
      }
    },
  );

  it.each(facts.recipeForms)('$version: the AI prompt states the forms of the table', (row) => {
    const matrix = recipeFormatMatrixText(row.version);
    expect(matrix).toContain(`data/{modid}/${row.recipeFolder}/`);
    expect(matrix).toContain(`Crafting result field: "${row.craftingResultField}"`);
    expect(matrix.includes('a plain "minecraft:result_item" also works')).toBe(
      row.smithingResultEncoding === 'id_object_or_string',
    );
    expect(matrix.includes('"pattern"')).toBe(row.smithingTrimPattern);
  });
});

describe('data folders', () => {
  it('renames the folders of the table, and only those', () => {
    expect(DATA_FOLDER_RENAMES.map(([plural, singular]) => [plural, singular])).toEqual(facts.dataFolders.renames);
  });

  it.each(facts.dataFolders.cases)('$version: singular names $singular', ({ version, singular }) => {
    expect(usesSingularDataFolders(version)).toBe(singular);
    for (const [plural, single] of facts.dataFolders.renames) {
      expect(dataFolderFor(version, single)).toBe(singular ? single : plural);
    }
  });
});

describe('metadata forms', () => {
  it.each(facts.neoforgeMetadata)('NeoForge $version: $metadataFile, modLoader $modLoader', (row) => {
    expect(neoforgeMetadataFile(row.version)).toBe(row.metadataFile);
    expect(neoforgeModLoaderRequired(row.version)).toBe(row.modLoader);
  });

  it.each(facts.modIds)('mod id "$id": Fabric $fabric, NeoForge $neoforge', ({ id, fabric, neoforge }) => {
    expect(MOD_ID_RULES.fabric.test(id)).toBe(fabric);
    expect(MOD_ID_RULES.neoforge.test(id)).toBe(neoforge);
  });
});
