// @vitest-environment node
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import {
  GRADLE_WRAPPER_PROPERTIES,
  MAKER_SERVICE_ADDRESS,
  fabric1211Template,
  fillProjectTemplate,
  scaffoldModProject,
  scaffoldValuesFrom,
  toClassName,
  toModId,
} from './scaffold';

function fileOf(mod: { files: { path: string; content: string }[] }, path: string): string {
  const found = mod.files.find((file) => file.path === path);
  if (!found) throw new Error(`no file ${path} among ${mod.files.map((file) => file.path).join(', ')}`);
  return found.content;
}

describe('names from the mod details', () => {
  it.each([
    ['my cool-mod', 'MyCoolMod', 'my_coolmod'],
    ['My Cool Mod!', 'MyCoolMod', 'my_cool_mod'],
    ['  ruby   TOOLS ', 'RubyTools', 'ruby_tools'],
    ['Mágica', 'MGica', 'mgica'],
    ['???', '', ''],
  ])('%j', (text, className, modId) => {
    expect(toClassName(text)).toBe(className);
    expect(toModId(text)).toBe(modId);
  });

  it('fills the defaults', () => {
    expect(scaffoldValuesFrom({ name: 'Cool Mod' })).toEqual({
      displayName: 'Cool Mod',
      modClassName: 'CoolMod',
      modDescription: 'Mod Cool Mod gerado com o Velkor',
      modid: 'cool_mod',
      author: 'User',
      authorId: 'user',
      mavenGroup: 'com.user',
      packageBase: 'com.user.cool_mod',
      packagePath: 'com/user/cool_mod',
    });
    expect(scaffoldValuesFrom({ name: '  ', author: 'Zé Ninguém 42' })).toMatchObject({
      displayName: 'MyMod',
      // an empty name falls back to "MyMod", whose class name is then made like any other
      modClassName: 'Mymod',
      modid: 'mymod',
      author: 'Zé Ninguém 42',
      authorId: 'zningum42',
      packageBase: 'com.zningum42.mymod',
    });
    expect(scaffoldValuesFrom({ name: '!!!', author: '***' })).toMatchObject({ authorId: 'user', modid: 'mymod' });
  });
});

const fabricTemplatePaths = (javaDir: string, className: string, modid: string) => [
  'build.gradle',
  'gradle.properties',
  'settings.gradle',
  'src/main/resources/fabric.mod.json',
  `src/main/resources/${modid}.mixins.json`,
  `src/main/java/${javaDir}/${className}.java`,
  `src/main/java/${javaDir}/${className}DataGenerator.java`,
  'LICENSE',
  '.gitignore',
];

const neoforgePaths = (javaDir: string, className: string) => [
  'build.gradle',
  'gradle.properties',
  'settings.gradle',
  'src/main/resources/META-INF/neoforge.mods.toml',
  'src/main/resources/pack.mcmeta',
  `src/main/java/${javaDir}/${className}.java`,
  ...[
    'core/registries/ModBlocks',
    'core/registries/ModItems',
    'core/registries/ModCreativeTabs',
    'datagen/DataGenerators',
    'datagen/ModBlockStateProvider',
    'datagen/ModItemModelProvider',
    'datagen/ModRecipeProvider',
    'datagen/ModLootTableProvider',
    'datagen/loot/ModBlockLootTables',
    'datagen/ModLanguageProvider',
  ].map((name) => `src/main/java/${javaDir}/${name}.java`),
  'LICENSE',
  '.gitignore',
];

// From 1.21.2 the project has no data generators; a language file names the creative tab instead.
const neoforgeNoDataPaths = (javaDir: string, className: string, modid: string) => [
  'build.gradle',
  'gradle.properties',
  'settings.gradle',
  'src/main/resources/META-INF/neoforge.mods.toml',
  'src/main/resources/pack.mcmeta',
  `src/main/java/${javaDir}/${className}.java`,
  ...['ModBlocks', 'ModItems', 'ModCreativeTabs'].map(
    (name) => `src/main/java/${javaDir}/core/registries/${name}.java`,
  ),
  `src/main/resources/assets/${modid}/lang/en_us.json`,
  'LICENSE',
  '.gitignore',
];

const fabric1211Paths = (javaDir: string, className: string, modid: string) => [
  'settings.gradle',
  'gradle.properties',
  'build.gradle',
  'gradle/wrapper/gradle-wrapper.properties',
  'src/main/resources/pack.mcmeta',
  'src/main/resources/fabric.mod.json',
  `src/main/java/${javaDir}/${className}.java`,
  `src/main/resources/assets/${modid}/lang/en_us.json`,
  `src/main/resources/assets/${modid}/lang/pt_br.json`,
];

describe('scaffoldModProject', () => {
  const names = [
    { name: 'Cool Mod', className: 'CoolMod', modid: 'cool_mod' },
    { name: '???', className: 'MyMod', modid: 'mymod' },
  ];
  const projects = [
    {
      label: 'Fabric 1.21.11 (built in code)',
      version: '1.21.11',
      loader: 'Fabric',
      paths: fabric1211Paths,
      game: '1.21.11',
    },
    { label: 'Fabric 1.21.10', version: '1.21.10', loader: 'Fabric', paths: fabricTemplatePaths, game: '1.21.10' },
    { label: 'Fabric 1.21.1', version: '1.21.1', loader: 'Fabric', paths: fabricTemplatePaths, game: '1.21.1' },
    { label: 'Fabric 1.20.1', version: '1.20.1', loader: 'Fabric', paths: fabricTemplatePaths, game: '1.20.1' },
    { label: 'NeoForge 1.21.1', version: '1.21.1', loader: 'NeoForge', paths: neoforgePaths, game: null },
    { label: 'NeoForge 1.21.11', version: '1.21.11', loader: 'NeoForge', paths: neoforgeNoDataPaths, game: null },
  ];
  const cases = projects.flatMap((project) => names.map((name) => ({ ...project, ...name })));

  it.each(cases)('$label for $name', ({ version, loader, paths, game, name, className, modid }) => {
    const mod = scaffoldModProject({ name }, version, loader);
    const javaDir = `com/user/${modid}`;
    expect(mod.name).toBe(name);
    expect(mod.modid).toBe(modid);
    expect(mod.files.map((file) => file.path)).toEqual(paths(javaDir, className, modid));
    expect(typeof mod.timestamp).toBe('number');

    for (const file of mod.files) {
      expect(file.content, file.path).not.toContain('{{');
      expect(file.path).not.toContain('{{');
      if (file.path.endsWith('.json') || file.path.endsWith('.mcmeta'))
        expect(() => JSON.parse(file.content)).not.toThrow();
      if (file.path.endsWith('.java')) {
        expect(file.content.endsWith('\n')).toBe(true);
        const declared = /^package ([\w.]+);/.exec(file.content)?.[1] ?? '';
        const folder = file.path.slice('src/main/java/'.length, file.path.lastIndexOf('/')).replace(/\//g, '.');
        expect(declared, file.path).toBe(folder);
      }
    }
    const main = fileOf(mod, `src/main/java/${javaDir}/${className}.java`);
    expect(main).toContain(`package com.user.${modid};`);
    expect(main).toContain(`public class ${className}`);
    if (game) {
      expect(fileOf(mod, 'gradle.properties')).toContain(`minecraft_version=${game}\n`);
      const metadata = JSON.parse(fileOf(mod, 'src/main/resources/fabric.mod.json'));
      expect(metadata.id).toBe(modid);
      expect(metadata.entrypoints.main).toEqual([`com.user.${modid}.${className}`]);
      expect(metadata.depends.minecraft).toBe(`~${game}`);
    } else {
      expect(fileOf(mod, 'gradle.properties')).toContain(`\nmod_id=${modid}\n`);
    }
  });

  it.each([
    {
      version: '1.21.11',
      has: [
        `id 'fabric-loom' version "\${loom_version}"`,
        'repositories {\n    mavenCentral()\n}',
        'splitEnvironmentSourceSets()',
        '"cool_mod" {',
        'mappings loom.officialMojangMappings()',
        'fabric-api:${fabric_version}"',
      ],
      lacks: ['fabricApi {', 'from("LICENSE")', '//'],
    },
    {
      version: '1.21.10',
      has: [
        `id 'net.fabricmc.fabric-loom-remap' version "\${loom_version}"`,
        '    // Data generation runs on the client side, so client-only providers work too.\n    configureDataGeneration {',
        'mappings "net.fabricmc:yarn:${project.yarn_mappings}:v2"',
        '    // The game runs on Java 21.\n    it.options.release = 21',
        '    // The licence travels inside the jar, named after the mod.\n    from("LICENSE") {',
      ],
      lacks: ['loom {', 'mavenCentral()'],
    },
    {
      version: '1.21.1',
      has: [
        "id 'fabric-loom' version '1.14-SNAPSHOT'",
        'repositories {\n}',
        'fabricApi {\n    configureDataGeneration {',
        'mappings "net.fabricmc:yarn:${yarn_mappings}:v2"',
        'from("LICENSE") {',
      ],
      lacks: ['loom {', '//'],
    },
  ])('writes the Fabric $version build script with its own Loom, mappings and blocks', ({ version, has, lacks }) => {
    const script = fileOf(scaffoldModProject({ name: 'Cool Mod' }, version, 'Fabric'), 'build.gradle');
    for (const part of [...has, 'it.options.release = 21', 'withSourcesJar()', 'from components.java'])
      expect(script).toContain(part);
    for (const part of lacks) expect(script).not.toContain(part);
    expect(script.split('{').length).toBe(script.split('}').length);
    expect(script).not.toMatch(/\n\n\n/);
  });

  it('gives the built-in project the native build’s wrapper properties', () => {
    const fixture = readFileSync(
      fileURLToPath(new URL('../../../tests/fixtures/gradle-wrapper.properties', import.meta.url)),
      'utf8',
    );
    expect(GRADLE_WRAPPER_PROPERTIES).toBe(fixture);
    expect(fixture.split('\n')).toHaveLength(8);
    const mod = scaffoldModProject({ name: 'Cool Mod' }, '1.21.11', 'Fabric');
    expect(fileOf(mod, 'gradle/wrapper/gradle-wrapper.properties')).toBe(fixture);
  });

  it('fills the built-in project’s metadata from the details', () => {
    const withDetails = scaffoldModProject(
      { name: 'Cool "Quoted" Mod', author: 'Ana', website: ' https://ana.example ', license: 'GPL-3.0' },
      '1.21.11',
      'Fabric',
    );
    const metadata = JSON.parse(fileOf(withDetails, 'src/main/resources/fabric.mod.json'));
    expect(metadata).toMatchObject({
      name: 'Cool "Quoted" Mod',
      authors: ['Ana', 'velkor'],
      contact: { homepage: 'https://ana.example' },
      license: 'GPL-3.0',
      entrypoints: { main: ['com.ana.cool_quoted_mod.CoolQuotedMod'] },
    });
    expect(metadata).not.toHaveProperty('icon');
    expect(metadata).not.toHaveProperty('mixins');
    expect(fileOf(withDetails, 'settings.gradle')).toContain('rootProject.name = \'Cool "Quoted" Mod\'');
    expect(fileOf(withDetails, 'src/main/java/com/ana/cool_quoted_mod/CoolQuotedMod.java')).toContain(
      'LOGGER.info("Initializing Cool \\"Quoted\\" Mod");',
    );
    const defaults = JSON.parse(
      fileOf(scaffoldModProject({}, '1.21.11', 'Fabric'), 'src/main/resources/fabric.mod.json'),
    );
    expect(defaults.contact.homepage).toBe(MAKER_SERVICE_ADDRESS);
    expect(defaults.license).toBe('MIT');
    expect(
      JSON.parse(
        fileOf(scaffoldModProject({ name: 'X' }, '1.21.11', 'Fabric'), 'src/main/resources/assets/x/lang/pt_br.json'),
      ),
    ).toEqual({ 'itemGroup.x': 'X' });
  });

  it('keeps free text from breaking the template’s JSON and Groovy', () => {
    const details = { name: 'Cool Mod', author: "O'Neil", description: 'Um mod "legal" \\ com {{MOD_ID}}' };
    const fabric = fillProjectTemplate(fabric1211Template, details);
    const metadata = JSON.parse(fileOf(fabric, 'src/main/resources/fabric.mod.json'));
    expect(metadata.description).toBe('Um mod "legal" \\ com {{MOD_ID}}');
    expect(metadata.authors).toEqual(["O'Neil"]);
    const neoforge = scaffoldModProject({ ...details, description: 'Linha um\nlinha \\ dois' }, '1.21.1', 'NeoForge');
    const properties = fileOf(neoforge, 'gradle.properties');
    expect(properties).toContain("\nmod_authors=O'Neil\n");
    expect(properties).toContain('\nmod_description=Linha um\\nlinha \\\\ dois\n');
  });
});
