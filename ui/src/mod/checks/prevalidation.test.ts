import { describe, expect, it } from 'vitest';
import { MALFORMED_FILES, MALFORMED_MODS } from '../testing/malformedMods';
import type { ModFilePayload } from '../../bridge/records';
import { scaffoldModProject } from '../scaffold';
import {
  detectLoaderFromFiles,
  detectMappingProfile,
  looksLikeTextPlaceholder,
  normalizeLoaderName,
  prevalidateBuild,
  type PrevalidationCode,
} from './prevalidation';

const mod = (files: ModFilePayload[]) => ({ name: 'M', modid: 'm', description: '', files });
const file = (path: string, content = '') => ({ path, content });

/** A Fabric mod that passes every check; cases add or replace files. */
const FABRIC_BASE: ModFilePayload[] = [
  file('build.gradle', 'dependencies { mappings loom.officialMojangMappings() }'),
  file('gradle.properties', 'minecraft_version=1.21.11\nloader_version=0.18.2'),
  file('settings.gradle', ''),
  file('src/main/resources/fabric.mod.json', '{}'),
  file('src/main/java/m/M.java', 'package m;\n'),
];

function withFiles(extra: ModFilePayload[], base = FABRIC_BASE): ModFilePayload[] {
  const paths = new Set(extra.map((entry) => entry.path));
  return [...base.filter((entry) => !paths.has(entry.path)), ...extra];
}

const without = (...paths: string[]) => FABRIC_BASE.filter((entry) => !paths.includes(entry.path));
const NEOFORGE_META = file('src/main/resources/META-INF/neoforge.mods.toml', 'modLoader="javafml"');
const recipe = (folder: string, json: unknown) =>
  file(`src/main/resources/data/m/${folder}/r.json`, typeof json === 'string' ? json : JSON.stringify(json));

interface CodeCase {
  code: PrevalidationCode;
  files: ModFilePayload[] | null;
  version?: string;
  loader?: string;
  message: string;
  file: string | null;
  severity?: 'error' | 'warning';
}

// Every code in the order of the production table, with the case that raises it.
const CODE_CASES: CodeCase[] = [
  { code: 'PREVAL_EMPTY_PAYLOAD', files: [], message: "Payload inválido: 'mod.files' é obrigatório.", file: null },
  {
    code: 'PREVAL_REQUIRED_BUILD_FILE',
    files: without('build.gradle'),
    message: 'Arquivo obrigatório ausente: build.gradle/build.gradle.kts.',
    file: null,
  },
  {
    code: 'PREVAL_REQUIRED_GRADLE_PROPERTIES',
    files: without('gradle.properties'),
    message: 'Arquivo obrigatório ausente: gradle.properties.',
    file: null,
  },
  {
    code: 'PREVAL_RECOMMENDED_SETTINGS_GRADLE',
    files: without('settings.gradle'),
    message: 'settings.gradle/settings.gradle.kts não encontrado.',
    file: null,
    severity: 'warning',
  },
  {
    code: 'PREVAL_LOADER_MISMATCH',
    files: FABRIC_BASE,
    loader: ' neoforge ',
    message: 'Loader do payload (NeoForge) não corresponde aos metadados detectados (Fabric).',
    file: null,
  },
  {
    code: 'PREVAL_MULTIPLE_LOADERS',
    files: withFiles([NEOFORGE_META]),
    message: 'Foram detectados metadados de Fabric e NeoForge/Forge no mesmo projeto. Escolha apenas um loader.',
    file: null,
  },
  {
    code: 'PREVAL_REQUIRED_FABRIC_METADATA',
    files: without('src/main/resources/fabric.mod.json'),
    message: 'Projeto Fabric sem arquivo obrigatório: src/main/resources/fabric.mod.json.',
    file: null,
  },
  {
    code: 'PREVAL_REQUIRED_NEOFORGE_METADATA',
    files: without('src/main/resources/fabric.mod.json'),
    loader: 'Forge',
    message: 'Projeto NeoForge/Forge sem metadata em src/main/resources/META-INF/neoforge.mods.toml ou mods.toml.',
    file: null,
  },
  {
    code: 'PREVAL_LOADER_VERSION_UNVERIFIED',
    files: withFiles([NEOFORGE_META], without('src/main/resources/fabric.mod.json')),
    loader: 'NeoForge',
    version: ' 1.20.1 ',
    message: 'Compatibilidade NeoForge para 1.20.1 não está validada neste template.',
    file: null,
    severity: 'warning',
  },
  {
    code: 'PREVAL_NO_JAVA_SOURCES',
    files: withFiles([file('src/main/java/m/M.JAVA', '')], without('src/main/java/m/M.java')),
    message: 'Nenhum arquivo .java encontrado no projeto.',
    file: null,
    severity: 'warning',
  },
  {
    code: 'PREVAL_VERSION_MISMATCH',
    files: withFiles([file('gradle.properties', 'minecraft_version = 1.21.10')]),
    message: 'Versão incompatível: payload pede 1.21.11, mas gradle.properties declara minecraft_version=1.21.10.',
    file: 'gradle.properties',
  },
  {
    code: 'PREVAL_MISSING_MINECRAFT_VERSION',
    files: withFiles([file('gradle.properties', 'minecraft_version=')]),
    message: 'gradle.properties sem chave minecraft_version.',
    file: null,
    severity: 'warning',
  },
  {
    code: 'PREVAL_PLACEHOLDER_UNRESOLVED',
    files: withFiles([file('build.gradle', 'x "${yarn_mappings}"')]),
    message:
      "Placeholder '${yarn_mappings}' não pode ser resolvido: chave 'yarn_mappings' ausente em gradle.properties.",
    file: 'build.gradle',
  },
  {
    code: 'PREVAL_FAKE_PNG_PLACEHOLDER',
    files: withFiles([file('src/main/resources/assets/m/textures/item/a.PNG', '#FF0000')]),
    message: 'Arquivo .png parece placeholder textual e não imagem real/base64.',
    file: 'src/main/resources/assets/m/textures/item/a.PNG',
  },
  {
    code: 'PREVAL_TEMPLATE_TOKEN_UNRESOLVED',
    files: withFiles([file('src/main/java/m/M.java', 'String id = "{{ MOD_ID }}";')]),
    message: "Placeholder de template '{{...}}' não resolvido.",
    file: 'src/main/java/m/M.java',
  },
  {
    code: 'PREVAL_PROJECT_PLACEHOLDER_UNRESOLVED',
    files: withFiles([file('src/main/resources/fabric.mod.json', '{"version": "\\${project.version}"}')]),
    message: "Placeholder '\\${project.*}' escapado e não resolvido encontrado.",
    file: 'src/main/resources/fabric.mod.json',
  },
  {
    code: 'PREVAL_RECIPE_FOLDER_INCOMPATIBLE',
    files: withFiles([recipe('recipes', {})]),
    message: "Para Minecraft 1.21.11, use pasta 'recipe/' em vez de 'recipes/'.",
    file: 'src/main/resources/data/m/recipes/r.json',
  },
  {
    code: 'PREVAL_RECIPE_INVALID_JSON',
    files: withFiles([recipe('recipe', '{"type": ')]),
    message: 'Arquivo de receita JSON inválido.',
    file: 'src/main/resources/data/m/recipe/r.json',
  },
  {
    code: 'PREVAL_RECIPE_JSON_TOLERATED',
    files: withFiles([recipe('recipe', '\uFEFF{"type": "m:x"} // made by hand')]),
    version: '1.21.1',
    message: 'Receita lida pelo jogo com tolerância a: marca de ordem de bytes (BOM) no início, comentários.',
    file: 'src/main/resources/data/m/recipe/r.json',
    severity: 'warning',
  },
  {
    code: 'PREVAL_RECIPE_RESULT_MISSING',
    files: withFiles([recipe('recipe', { type: 'minecraft:crafting_shapeless', ingredients: [], result: [] })]),
    message: "Receita sem campo 'result' válido.",
    file: 'src/main/resources/data/m/recipe/r.json',
  },
  {
    code: 'PREVAL_RECIPE_RESULT_FIELD_INCOMPATIBLE',
    files: withFiles([
      recipe('recipes', {
        type: 'minecraft:crafting_shaped',
        key: { A: { item: 'minecraft:stick' } },
        result: { id: 'm:x' },
      }),
    ]),
    version: '1.20.1',
    message: "Para Minecraft 1.20.1, 'result' deve usar campo 'item'.",
    file: 'src/main/resources/data/m/recipes/r.json',
  },
  {
    code: 'PREVAL_RECIPE_KEY_INVALID',
    files: withFiles([recipe('recipe', { type: 'minecraft:crafting_shaped', key: [], result: { id: 'm:x' } })]),
    message: "Receita shaped sem objeto 'key' válido.",
    file: 'src/main/resources/data/m/recipe/r.json',
  },
  {
    code: 'PREVAL_RECIPE_INGREDIENT_ENCODING_INCOMPATIBLE',
    files: withFiles([
      recipe('recipe', {
        type: 'minecraft:crafting_shaped',
        key: { A: { item: 'minecraft:stick' }, B: { tag: 'c:ingots' } },
        result: { id: 'm:x' },
      }),
    ]),
    message:
      'Para Minecraft 1.21.11, ingredientes de crafting devem ser string ("minecraft:item" ou "#namespace:tag").',
    file: 'src/main/resources/data/m/recipe/r.json',
  },
  {
    code: 'PREVAL_RECIPE_INGREDIENTS_INVALID',
    files: withFiles([recipe('recipe', { type: 'minecraft:crafting_shapeless', result: { id: 'm:x' } })]),
    message: "Receita shapeless sem array 'ingredients'.",
    file: 'src/main/resources/data/m/recipe/r.json',
  },
  {
    code: 'PREVAL_SMITHING_INGREDIENT_ENCODING_INCOMPATIBLE',
    files: withFiles([
      recipe('recipe', {
        type: 'minecraft:smithing_transform',
        template: 'minecraft:a',
        base: { item: 'minecraft:b' },
        addition: 'minecraft:c',
        result: 'm:x',
      }),
    ]),
    message: "Para Minecraft 1.21.11, campo 'base' do smithing deve ser string.",
    file: 'src/main/resources/data/m/recipe/r.json',
  },
  {
    code: 'PREVAL_SMITHING_RESULT_ENCODING_INCOMPATIBLE',
    files: withFiles([
      recipe('recipe', {
        type: 'minecraft:smithing_transform',
        template: { item: 'a' },
        base: { tag: 'b' },
        addition: { item: 'c' },
        result: { item: 'm:x' },
      }),
    ]),
    version: '1.21.1',
    message: 'Para Minecraft 1.21.1, \'result\' do smithing deve ser { "id": "namespace:item" }.',
    file: 'src/main/resources/data/m/recipe/r.json',
  },
  {
    code: 'PREVAL_FABRIC_MAPPING_MISMATCH',
    files: withFiles([file('src\\main\\java\\m\\M.java', 'import net.minecraft.util.Identifier;')]),
    message:
      "Mismatch de mapeamento Fabric (mojang) detectado. Import incompatível 'net.minecraft.util.Identifier'. Sugestão Riziz Arudez: substituir por 'net.minecraft.resources.Identifier'.",
    file: 'src\\main\\java\\m\\M.java',
  },
];

describe('prevalidateBuild codes', () => {
  it('covers all 27 codes', () => {
    expect(new Set(CODE_CASES.map((entry) => entry.code)).size).toBe(27);
  });

  it.each(CODE_CASES)('$code', ({ code, files, version, loader, message, file: offending, severity }) => {
    const result = prevalidateBuild({
      mod: files ? mod(files) : null,
      requestedVersion: version,
      requestedLoader: loader,
    });
    const found = result.issues.filter((entry) => entry.code === code);
    expect(found).toEqual([{ severity: severity ?? 'error', code, message, file: offending }]);
    expect(result.valid).toBe(result.errors.length === 0);
  });

  it('passes the base mod and every scaffold without an error', () => {
    expect(
      prevalidateBuild({ mod: mod(FABRIC_BASE), requestedVersion: '1.21.11', requestedLoader: 'Fabric' }).issues,
    ).toEqual([]);
    for (const [version, loader] of [
      ['1.21.11', 'Fabric'],
      ['1.21.10', 'Fabric'],
      ['1.21.1', 'Fabric'],
      ['1.21.1', 'NeoForge'],
    ]) {
      const scaffold = scaffoldModProject({ name: 'Cool Mod' }, version, loader);
      const result = prevalidateBuild({ mod: scaffold, requestedVersion: version, requestedLoader: loader });
      expect(result.errors, `${loader} ${version}`).toEqual([]);
    }
  });

  it('reports the global checks in their order and the per-file ones file by file', () => {
    const result = prevalidateBuild({
      mod: mod([
        // A script no build of this folder reads: the root project has no script that includes it.
        file('sub/build.gradle', '${loom_version} ${project.loader_version} ${project.version} ${other}'),
        file('src/main/resources/fabric.mod.json', '{}'),
        file('src/main/resources/a.txt', '{{MOD_ID}} \\${project.name}'),
        file('src/main/resources/b.png', ''),
      ]),
      requestedVersion: '1.20.1',
      requestedLoader: 'NeoForge',
    });
    expect(result.issues.map((entry) => [entry.code, entry.file])).toEqual([
      ['PREVAL_REQUIRED_BUILD_FILE', null],
      ['PREVAL_REQUIRED_GRADLE_PROPERTIES', null],
      ['PREVAL_RECOMMENDED_SETTINGS_GRADLE', null],
      ['PREVAL_LOADER_MISMATCH', null],
      ['PREVAL_REQUIRED_NEOFORGE_METADATA', null],
      ['PREVAL_LOADER_VERSION_UNVERIFIED', null],
      ['PREVAL_NO_JAVA_SOURCES', null],
      ['PREVAL_MISSING_MINECRAFT_VERSION', null],
      ['PREVAL_TEMPLATE_TOKEN_UNRESOLVED', 'src/main/resources/a.txt'],
      ['PREVAL_PROJECT_PLACEHOLDER_UNRESOLVED', 'src/main/resources/a.txt'],
      ['PREVAL_FAKE_PNG_PLACEHOLDER', 'src/main/resources/b.png'],
    ]);
    expect(result).toMatchObject({
      valid: false,
      detectedLoader: 'Fabric',
      effectiveLoader: 'NeoForge',
      mappingProfile: null,
    });
    expect(result.errors.map((entry) => entry.code)).toEqual([
      'PREVAL_REQUIRED_BUILD_FILE',
      'PREVAL_REQUIRED_GRADLE_PROPERTIES',
      'PREVAL_LOADER_MISMATCH',
      'PREVAL_REQUIRED_NEOFORGE_METADATA',
      'PREVAL_TEMPLATE_TOKEN_UNRESOLVED',
      'PREVAL_PROJECT_PLACEHOLDER_UNRESOLVED',
      'PREVAL_FAKE_PNG_PLACEHOLDER',
    ]);
    expect(result.warnings.map((entry) => entry.code)).toEqual([
      'PREVAL_RECOMMENDED_SETTINGS_GRADLE',
      'PREVAL_LOADER_VERSION_UNVERIFIED',
      'PREVAL_NO_JAVA_SOURCES',
      'PREVAL_MISSING_MINECRAFT_VERSION',
    ]);
  });

  it('finds root files through "./", leading slashes and backslashes, in any case', () => {
    const result = prevalidateBuild({
      mod: mod([
        file('./Build.Gradle', ''),
        file('\\gradle.properties', 'minecraft_version=1.21.11'),
        file('//settings.gradle.kts', ''),
        file('.\\SRC\\main\\resources\\fabric.mod.json', '{}'),
        file('M.java', ''),
      ]),
      requestedVersion: '',
      requestedLoader: '',
    });
    expect(result.issues).toEqual([]);
    expect(result.effectiveLoader).toBe('Fabric');
  });

  it('skips token checks in binary files and leaves paired braces and unknown placeholders alone', () => {
    const base64 = 'iVBORw0KGgo' + 'A/'.repeat(70);
    const result = prevalidateBuild({
      mod: mod(
        withFiles([
          file('a.png', base64 + '{{MOD_ID}}'),
          file('b.jar', '{{MOD_ID}}'),
          file('c.java', 'int[][] grid = {{1, 2}, {3}};\nString ci = "${{ secrets.TOKEN }}";'),
          file('build.gradle', '${unknown} ${project.version} ${project.base.archivesName} ${minecraft_version}'),
        ]),
      ),
      requestedVersion: '1.21.11',
      requestedLoader: 'Fabric',
    });
    expect(result.issues).toEqual([]);
  });
});

describe('recipe encodings per version', () => {
  const shaped = (keyValue: unknown, result: unknown) => ({
    type: 'minecraft:crafting_shaped',
    key: { A: keyValue },
    result,
  });
  it.each([
    ['1.21.11', 'recipe', shaped('minecraft:stick', { id: 'm:x' }), []],
    ['1.21.11', 'recipe', shaped('#c:ingots', { id: 'm:x' }), []],
    [
      '1.21.11',
      'recipe',
      shaped({ item: 'minecraft:stick' }, { id: 'm:x' }),
      ['PREVAL_RECIPE_INGREDIENT_ENCODING_INCOMPATIBLE'],
    ],
    ['1.21.11', 'recipe', shaped('  ', { id: 'm:x' }), ['PREVAL_RECIPE_INGREDIENT_ENCODING_INCOMPATIBLE']],
    ['1.21.1', 'recipe', shaped({ item: 'minecraft:stick' }, { id: 'm:x' }), []],
    ['1.21.1', 'recipe', shaped('minecraft:stick', { id: 'm:x' }), ['PREVAL_RECIPE_INGREDIENT_ENCODING_INCOMPATIBLE']],
    ['1.21.1', 'recipe', shaped({ tag: 'c:x' }, { item: 'm:x' }), ['PREVAL_RECIPE_RESULT_FIELD_INCOMPATIBLE']],
    ['1.20.1', 'recipes', shaped({ item: 'minecraft:stick' }, { item: 'm:x' }), []],
    [
      '1.20.1',
      'recipes',
      shaped({ item: 'minecraft:stick' }, { id: 'm:x' }),
      ['PREVAL_RECIPE_RESULT_FIELD_INCOMPATIBLE'],
    ],
    ['1.20.1', 'recipe', shaped({ item: 'minecraft:stick' }, { item: 'm:x' }), ['PREVAL_RECIPE_FOLDER_INCOMPATIBLE']],
    [
      '1.21.11',
      'recipe',
      { type: 'minecraft:crafting_shaped', key: 'x', result: 'x' },
      ['PREVAL_RECIPE_KEY_INVALID', 'PREVAL_RECIPE_RESULT_MISSING'],
    ],
    [
      '1.21.11',
      'recipe',
      { type: 'minecraft:crafting_shapeless', ingredients: [{ item: 'a' }, { item: 'b' }], result: { id: 'm:x' } },
      ['PREVAL_RECIPE_INGREDIENT_ENCODING_INCOMPATIBLE'],
    ],
    ['1.21.11', 'recipe', { type: 'minecraft:smithing_trim', template: 'a', base: 'b', addition: 'c' }, []],
    [
      '1.21.11',
      'recipe',
      { type: 'minecraft:smithing_trim', template: 'a', base: { item: 'b' }, addition: 'c' },
      ['PREVAL_SMITHING_INGREDIENT_ENCODING_INCOMPATIBLE'],
    ],
    // From 1.20.5 a result is {"id", "count"}.
    ['1.20.6', 'recipes', shaped({ item: 'minecraft:stick' }, { id: 'm:x', count: 2 }), []],
    [
      '1.20.6',
      'recipes',
      shaped({ item: 'minecraft:stick' }, { item: 'm:x' }),
      ['PREVAL_RECIPE_RESULT_FIELD_INCOMPATIBLE'],
    ],
    ['1.20.4', 'recipes', shaped({ item: 'minecraft:stick' }, { item: 'm:x' }), []],
    // Alternatives, as the game's data generator writes them, and a loader's own ingredient.
    ['1.20.1', 'recipes', shaped([{ item: 'minecraft:oak_planks' }, { tag: 'c:planks' }], { item: 'm:x' }), []],
    ['1.21.11', 'recipe', shaped(['minecraft:oak_planks', 'minecraft:birch_planks'], { id: 'm:x' }), []],
    ['1.21.11', 'recipe', shaped({ type: 'neoforge:components', items: 'm:a' }, { id: 'm:x' }), []],
    ['1.21.1', 'recipe', shaped({ 'fabric:type': 'fabric:any', ingredients: [] }, { id: 'm:x' }), []],
    ['1.21.11', 'recipe', shaped([], { id: 'm:x' }), ['PREVAL_RECIPE_INGREDIENT_ENCODING_INCOMPATIBLE']],
    [
      '1.21.1',
      'recipe',
      {
        type: 'minecraft:crafting_shapeless',
        ingredients: [[{ item: 'a' }, { item: 'b' }], { tag: 'c:x' }],
        result: { id: 'm:x' },
      },
      [],
    ],
    ['1.21.11', 'recipe', { type: 'farmersdelight:cooking', ingredients: [{ item: 'a' }] }, []],
    [
      '1.20.1',
      'recipes',
      {
        type: 'minecraft:smithing_transform',
        template: 'a',
        base: { item: 'b' },
        addition: { item: 'c' },
        result: { item: 'm:x' },
      },
      ['PREVAL_SMITHING_INGREDIENT_ENCODING_INCOMPATIBLE'],
    ],
    [
      '1.21.11',
      'recipe',
      { type: 'minecraft:smelting', ingredient: { item: 'a' } },
      ['PREVAL_RECIPE_INGREDIENT_ENCODING_INCOMPATIBLE', 'PREVAL_RECIPE_RESULT_MISSING'],
    ],
    ['1.21.11', 'recipe', { type: 'othermod:crafting_shaped' }, []],
    ['1.21.11', 'recipe', [1, 2], []],
  ])('%s %s %j', (version, folder, json, codes) => {
    const result = prevalidateBuild({
      mod: mod(withFiles([recipe(folder, json), file('gradle.properties', `minecraft_version=${version}`)])),
      requestedVersion: version,
      requestedLoader: 'Fabric',
    });
    expect(result.issues.map((entry) => entry.code)).toEqual(codes);
  });

  it('checks only paths with a folder between data/ and the recipe folder', () => {
    const result = prevalidateBuild({
      mod: mod(withFiles([file('data/m/recipes/a.json', '{'), file('x/data/recipes/b.json', '{')])),
      requestedVersion: '1.21.11',
      requestedLoader: 'Fabric',
    });
    expect(result.issues).toEqual([]);
  });
});

describe('loaders, properties and the mapping profile', () => {
  it.each([
    ['fabric', 'Fabric'],
    [' NEOFORGE ', 'NeoForge'],
    ['Forge', 'Forge'],
    ['quilt', null],
    ['', null],
  ])('normalizeLoaderName(%j)', (text, expected) => {
    expect(normalizeLoaderName(text)).toBe(expected);
  });

  it.each([
    [['x/src/main/resources/fabric.mod.json'], 'Fabric'],
    [['src/main/resources/META-INF/mods.toml'], 'NeoForge'],
    [['a/META-INF/neoforge.mods.toml'], 'NeoForge'],
    [['fabric.mod.json', 'mods.toml'], null],
    [['a/fabric.mod.json', 'b/meta-inf/mods.toml'], null],
  ])('detectLoaderFromFiles(%j)', (paths, expected) => {
    expect(detectLoaderFromFiles(paths.map((path) => file(path)))).toBe(expected);
  });

  it.each([
    ['NeoForge', {}, '', null],
    ['Fabric', { velkor_mapping_profile: ' YARN ' }, 'loom.officialMojangMappings()', 'yarn'],
    ['Fabric', { velkor_mapping_profile: 'other', yarn_mappings: '1.21+build.1' }, '', 'yarn'],
    ['Fabric', { yarn_mappings: '  ' }, '', 'mojang'],
    ['Fabric', {}, 'mappings loom.officialMojangMappings()', 'mojang'],
    ['Fabric', {}, '// velkor.mapping.profile=mojang\n"net.fabricmc:yarn:x:v2"', 'mojang'],
    ['Fabric', {}, 'mappings "net.fabricmc:yarn:${yarn_mappings}"', 'yarn'],
    ['Fabric', {}, 'mappings "x:v2"', 'yarn'],
    // A classifier outside a mappings declaration names no mappings.
    ['Fabric', {}, 'modImplementation "x:v2"', 'mojang'],
    ['Fabric', {}, '// mappings "net.fabricmc:yarn:1.21+build.1:v2"\nmappings loom.officialMojangMappings()', 'mojang'],
    ['Fabric', {}, '// VELKOR.MAPPING.PROFILE=YARN', 'yarn'],
    ['Fabric', {}, '', 'mojang'],
  ])('detectMappingProfile(%s, %j, %j)', (loader, properties, build, expected) => {
    expect(detectMappingProfile(loader, properties as Record<string, string>, [file('build.gradle', build)])).toBe(
      expected,
    );
  });

  it('reports one mapping mismatch: the first Java file, its first wrong name', () => {
    const result = prevalidateBuild({
      mod: mod(
        withFiles([
          file('gradle.properties', 'minecraft_version=1.21.11\nyarn_mappings=1.21.11+build.1'),
          file('build.gradle', 'dependencies { mappings "net.fabricmc:yarn:${yarn_mappings}:v2" }'),
          file(
            'src/main/java/m/A.java',
            'import net.minecraft.resources.ResourceLocation;\nimport net.minecraft.world.item.Item;',
          ),
          file('src/main/java/m/B.java', 'import net.minecraft.world.item.Item;'),
          file('src/main/java/m/C.java', 'import net.minecraft.item.Item; // yarn is right here'),
        ]),
      ),
      requestedVersion: '1.21.11',
      requestedLoader: 'Fabric',
    });
    expect(result.mappingProfile).toBe('yarn');
    expect(result.issues).toEqual([
      {
        severity: 'error',
        code: 'PREVAL_FABRIC_MAPPING_MISMATCH',
        message:
          "Mismatch de mapeamento Fabric (yarn) detectado. Import incompatível 'net.minecraft.world.item.'. Sugestão Riziz Arudez: substituir por 'net.minecraft.item.'.",
        file: 'src/main/java/m/A.java',
      },
    ]);
  });

  it.each([
    ['', true],
    ['   ', true],
    ['#FF0000', true],
    ['#abc', true],
    ['{"a":1}', true],
    ['<svg/>', true],
    ['TODO: textura do rubi', true],
    ['placeholder', true],
    ['x'.repeat(121), false],
    ['iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAIAAACQkWg2AAAAGklEQVR4nGP4z8DwnxLMMGrAqAGjBgwXAwBnA/0f', false],
  ])('looksLikeTextPlaceholder(%j) is %s', (content, expected) => {
    expect(looksLikeTextPlaceholder(content)).toBe(expected);
  });
});

describe('malformed mods', () => {
  it('are reported, never thrown', () => {
    const odd = MALFORMED_FILES;
    for (const value of MALFORMED_MODS) {
      const input = value as unknown as ReturnType<typeof mod>;
      expect(() =>
        prevalidateBuild({ mod: input, requestedVersion: '1.21.11', requestedLoader: 'Fabric' }),
      ).not.toThrow();
    }
    const codes = prevalidateBuild({
      mod: mod(odd),
      requestedVersion: '1.21.11',
      requestedLoader: 'Fabric',
    }).issues.map((entry) => entry.code);
    expect(codes).toContain('PREVAL_RECIPE_INVALID_JSON');
    expect(prevalidateBuild({ mod: null }).issues.map((entry) => entry.code)).toEqual(['PREVAL_EMPTY_PAYLOAD']);
  });
});
