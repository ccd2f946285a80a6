import { describe, expect, it } from 'vitest';
import type { GeneratedModPayload, ModFilePayload } from '../bridge/records';
import {
  applyDependencySelection,
  dependencyLine,
  dependencyCatalogue,
  installedDependencies,
  propertyKeyIn,
} from './dependencies';
import { moveYarnToMojang } from './mapping';
import { applyMigrationActions, migrationTarget, planMigration, recipeInProfile } from './migration';
import { parseGradleProperties } from '../mod/gradleProperties';
import { prevalidateBuild } from '../mod/checks/prevalidation';
import { scaffoldModProject } from '../mod/scaffold';
import { neoforgeValuesFor } from '../mod/templates/projectValues';
import { recipeFolderFor, resolveRecipeFormatProfile } from '../mod/versions';

const mod = (files: ModFilePayload[]): GeneratedModPayload & { timestamp: number } => ({
  name: 'Gems',
  modid: 'gems',
  description: '',
  timestamp: 1,
  files,
});

const fileOf = (m: GeneratedModPayload, path: string) => m.files.find((file) => file.path === path)?.content;

const OLD_FABRIC = mod([
  {
    path: 'gradle.properties',
    content: 'minecraft_version = 1.20.1\nloader_version=0.14.21\nfabric_version=0.83.0\n\n',
  },
  { path: 'src/main/resources/data/gems/recipes/ruby.json', content: '{"type":"minecraft:smelting"}' },
  { path: 'src/main/resources/data/gems/recipes/tags/x.txt', content: 'not a recipe json' },
  {
    path: 'src/main/java/gems/Gems.java',
    content: 'import net.minecraft.item.Item;\nimport net.minecraft.item.Items;\n',
  },
  { path: 'src/main/java/gems/Other.java', content: 'class Other {}\n' },
]);

describe('migrationTarget', () => {
  // The toolchain of the program's own project of the version: a real Fabric API build of that version.
  it.each([
    ['1.21.10', { loaderVersion: '0.18.4', fabricApiVersion: '0.138.4+1.21.10', loomVersion: '1.15-SNAPSHOT' }],
    ['1.21.11', { loaderVersion: '0.18.2', fabricApiVersion: '0.139.4+1.21.11', loomVersion: '1.14.10' }],
    ['1.21.4', { loaderVersion: '0.18.4', fabricApiVersion: '0.119.4+1.21.4', loomVersion: '1.14-SNAPSHOT' }],
    ['1.12.2', null],
  ])('%s', (version, toolchain) => expect(migrationTarget(version)).toEqual(toolchain));
});

describe('planMigration and applyMigrationActions', () => {
  it('plans every action kind of a Fabric 1.20.1 → 1.21.11 move, in order, and applies them', () => {
    const plan = planMigration({ mod: OLD_FABRIC, fromVersion: '1.20.1', toVersion: '1.21.11', loader: 'fabric' });
    expect(plan.actions.map((action) => [action.title, action.filePath])).toEqual([
      ['Migrar pasta de receitas', 'src/main/resources/data/gems/recipes/ruby.json'],
      ['Ajustar imports Mojang', 'src/main/java/gems/Gems.java'],
      ['Atualizar gradle.properties (Fabric)', 'gradle.properties'],
    ]);
    expect(plan.actions.map((action) => action.id.split('-').slice(0, 3).join('-'))).toEqual([
      'migration-recipe-folder',
      'migration-mapping-import',
      'migration-gradle-props',
    ]);
    expect(plan.actions[0].afterPreview).toBe('src/main/resources/data/gems/recipe/ruby.json');
    expect(plan.actions[0].description).toBe('Renomear recipes/ para recipe/ para compatibilidade com 1.21.11.');

    const result = applyMigrationActions(
      OLD_FABRIC,
      plan,
      plan.actions.map((action) => action.id),
    );
    expect(result.applied).toHaveLength(3);
    expect(result.mod.timestamp).not.toBe(1);
    expect(fileOf(result.mod, 'src/main/resources/data/gems/recipe/ruby.json')).toBe('{"type":"minecraft:smelting"}');
    expect(fileOf(result.mod, 'src/main/java/gems/Gems.java')).toBe(
      'import net.minecraft.world.item.Item;\nimport net.minecraft.world.item.Items;\n',
    );
    // The loader never moves back: 0.14.21 becomes the target's 0.18.2.
    expect(fileOf(result.mod, 'gradle.properties')).toBe(
      'minecraft_version = 1.21.11\nloader_version=0.18.2\nfabric_version=0.139.4+1.21.11\nloom_version=1.14.10',
    );
    expect(fileOf(OLD_FABRIC, 'gradle.properties')).toContain('1.20.1');
  });

  it('renames nothing between two versions that share a recipe folder', () => {
    const plan = planMigration({ mod: OLD_FABRIC, fromVersion: '1.21.10', toVersion: '1.21.11', loader: 'Fabric' });
    expect(plan.actions.some((action) => action.patch.type === 'rename_file')).toBe(false);
  });

  it('gives a NeoForge project no Fabric action', () => {
    const plan = planMigration({ mod: OLD_FABRIC, fromVersion: '1.20.1', toVersion: '1.21.11', loader: 'NeoForge' });
    expect(plan.actions.map((action) => action.title)).toEqual([
      'Migrar pasta de receitas',
      'Atualizar gradle.properties (NeoForge)',
    ]);
    const properties = plan.actions[1].patch;
    expect(properties.type === 'replace_content' && properties.afterContent).toBe(
      'minecraft_version = 1.21.11\nloader_version=0.14.21\nfabric_version=0.83.0\n\n',
    );
  });

  it('skips a rename onto a path another file already has', () => {
    const both = mod([...OLD_FABRIC.files, { path: 'src/main/resources/data/gems/recipe/ruby.json', content: '{}' }]);
    const plan = planMigration({ mod: both, fromVersion: '1.20.1', toVersion: '1.21.11', loader: 'NeoForge' });
    const result = applyMigrationActions(both, plan, [plan.actions[0].id]);
    expect(result.skipped).toEqual([plan.actions[0]]);
    expect(result.mod.files.map((file) => file.path)).toEqual(both.files.map((file) => file.path));
  });

  it('skips a selected action whose file is gone and leaves unselected ones alone', () => {
    const plan = planMigration({ mod: OLD_FABRIC, fromVersion: '1.20.1', toVersion: '1.21.11', loader: 'Fabric' });
    const without = mod(OLD_FABRIC.files.filter((file) => !file.path.endsWith('Gems.java')));
    const result = applyMigrationActions(without, plan, [plan.actions[1].id, plan.actions[2].id]);
    expect(result.skipped.map((action) => action.title)).toEqual(['Ajustar imports Mojang']);
    expect(result.applied.map((action) => action.title)).toEqual(['Atualizar gradle.properties (Fabric)']);
    expect(fileOf(result.mod, 'src/main/resources/data/gems/recipes/ruby.json')).toBeDefined();
  });
});

/** The program's own project of a version, with the item class and the recipe an AI answer writes into it. */
function ownProject(version: string, items: string) {
  const project = scaffoldModProject({ name: 'Gems', author: 'User' }, version, 'Fabric');
  return mod([
    ...project.files,
    { path: 'src/main/java/com/user/gems/ModItems.java', content: items },
    {
      path: 'src/main/resources/data/gems/recipe/ruby_block.json',
      content: JSON.stringify({
        type: 'minecraft:crafting_shaped',
        pattern: ['RR', 'RR'],
        key: { R: { item: 'gems:ruby' }, T: { tag: 'c:gems' } },
        result: { id: 'gems:ruby_block', count: 1 },
      }),
    },
  ]);
}

const YARN_ITEMS = `package com.user.gems;

import net.fabricmc.fabric.api.itemgroup.v1.ItemGroupEvents;
import net.minecraft.item.Item;
import net.minecraft.item.ItemGroups;
import net.minecraft.registry.Registries;
import net.minecraft.registry.Registry;
import net.minecraft.util.Identifier;

public final class ModItems {
    public static final Item RUBY = Registry.register(Registries.ITEM, Identifier.of("gems", "ruby"),
            new Item(new Item.Settings().maxCount(16)));

    public static void initialize() {
        ItemGroupEvents.modifyEntriesEvent(ItemGroups.INGREDIENTS).register(entries -> entries.add(RUBY));
    }
}
`;

const MOJANG_ITEMS = `package com.user.gems;

import net.fabricmc.fabric.api.itemgroup.v1.ItemGroupEvents;
import net.minecraft.world.item.Item;
import net.minecraft.world.item.CreativeModeTabs;
import net.minecraft.core.registries.BuiltInRegistries;
import net.minecraft.core.Registry;
import net.minecraft.resources.Identifier;

public final class ModItems {
    public static final Item RUBY = Registry.register(BuiltInRegistries.ITEM, Identifier.fromNamespaceAndPath("gems", "ruby"),
            new Item(new Item.Properties().stacksTo(16)));

    public static void initialize() {
        ItemGroupEvents.modifyEntriesEvent(CreativeModeTabs.INGREDIENTS).register(entries -> entries.add(RUBY));
    }
}
`;

const migrated = (start: ReturnType<typeof mod>, fromVersion: string, toVersion: string, loader = 'Fabric') => {
  const plan = planMigration({ mod: start, fromVersion, toVersion, loader });
  return {
    plan,
    ...applyMigrationActions(
      start,
      plan,
      plan.actions.filter((a) => a.canApply).map((a) => a.id),
    ),
  };
};

describe('migrating the program’s own Fabric project', () => {
  it('moves a Yarn 1.21.1 project to the Mojang-named 1.21.11 project that passes the 1.21.11 checks', () => {
    const start = ownProject('1.21.1', YARN_ITEMS);
    expect(prevalidateBuild({ mod: start, requestedVersion: '1.21.1', requestedLoader: 'Fabric' }).valid).toBe(true);
    const { plan, mod: after, skipped } = migrated(start, '1.21.1', '1.21.11');
    expect(skipped).toEqual([]);
    expect(plan.actions.map((action) => action.title)).toEqual([
      'Atualizar formato da receita',
      'Ajustar imports Mojang',
      'Atualizar build.gradle (Fabric)',
      'Atualizar gradle.properties (Fabric)',
      'Atualizar fabric.mod.json',
    ]);

    const check = prevalidateBuild({ mod: after, requestedVersion: '1.21.11', requestedLoader: 'Fabric' });
    expect(check.errors).toEqual([]);
    expect(check.mappingProfile).toBe('mojang');
    expect(fileOf(after, 'src/main/java/com/user/gems/ModItems.java')).toBe(MOJANG_ITEMS);
    const build = fileOf(after, 'build.gradle')!;
    expect(build).toContain('    mappings loom.officialMojangMappings()\n');
    expect(build).not.toContain('yarn');
    const properties = fileOf(after, 'gradle.properties')!;
    for (const line of ['minecraft_version=1.21.11', 'loader_version=0.18.4', 'loom_version=1.14.10']) {
      expect(properties).toContain(`${line}\n`);
    }
    expect(properties).toContain('fabric_api_version=0.139.4+1.21.11');
    expect(properties).not.toContain('yarn_mappings');
    const metadata = JSON.parse(fileOf(after, 'src/main/resources/fabric.mod.json')!);
    expect(metadata.depends).toMatchObject({ minecraft: '~1.21.11', fabricloader: '>=0.18.4' });
    expect(JSON.parse(fileOf(after, 'src/main/resources/data/gems/recipe/ruby_block.json')!).key).toEqual({
      R: 'gems:ruby',
      T: '#c:gems',
    });
  });

  it('keeps Yarn, at the target’s Yarn build, when a source uses a name it cannot move', () => {
    const items = YARN_ITEMS.replace(
      'import net.minecraft.item.Item;',
      'import net.minecraft.item.Item;\nimport net.minecraft.screen.ScreenHandler;',
    );
    const { plan, mod: after } = migrated(ownProject('1.21.1', items), '1.21.1', '1.21.11');
    const kept = plan.actions.find((action) => action.title === 'Atualizar build.gradle (Fabric)')!;
    expect(kept.canApply).toBe(false);
    expect(kept.description).toContain('net.minecraft.screen.');
    expect(plan.actions.some((action) => action.title === 'Ajustar imports Mojang')).toBe(false);
    expect(fileOf(after, 'src/main/java/com/user/gems/ModItems.java')).toBe(items);
    expect(fileOf(after, 'gradle.properties')).toContain('yarn_mappings=1.21.11+build.4');
    const check = prevalidateBuild({ mod: after, requestedVersion: '1.21.11', requestedLoader: 'Fabric' });
    expect(check.errors).toEqual([]);
    expect(check.mappingProfile).toBe('yarn');
  });

  it.each([
    // A Yarn project between two Yarn versions keeps its names and takes the target's Yarn and Fabric API.
    ['1.21.1', '1.21.10', ['yarn_mappings=1.21.10+build.3', 'fabric_api_version=0.138.4+1.21.10'], 'release = 21'],
    // Java 17 to Java 21: the sources are compiled for the game's Java.
    ['1.20.4', '1.21.10', ['yarn_mappings=1.21.10+build.3', 'minecraft_version=1.21.10'], 'release = 21'],
  ])('%s → %s passes the target’s checks', (from, to, lines, release) => {
    const { mod: after } = migrated(ownProject(from, YARN_ITEMS), from, to);
    const check = prevalidateBuild({ mod: after, requestedVersion: to, requestedLoader: 'Fabric' });
    expect(check.errors).toEqual([]);
    expect(check.mappingProfile).toBe('yarn');
    for (const line of lines) expect(fileOf(after, 'gradle.properties')).toContain(line);
    expect(fileOf(after, 'build.gradle')).toContain(release);
    expect(fileOf(after, 'build.gradle')).not.toMatch(/VERSION_17|release = 17/);
    expect(JSON.parse(fileOf(after, 'src/main/resources/fabric.mod.json')!).depends).toMatchObject({
      minecraft: `~${to}`,
      java: '>=21',
    });
  });

  it.each([
    ['1.21.1', { pack_format: 34 }],
    ['1.20.1', { pack_format: 15 }],
    ['1.21.10', { pack_format: 69, min_format: 69, max_format: 69 }],
  ])('moves the 1.21.11 project’s pack.mcmeta to the pack format of %s', (to, format) => {
    const start = ownProject('1.21.11', MOJANG_ITEMS);
    expect(JSON.parse(fileOf(start, 'src/main/resources/pack.mcmeta')!).pack.pack_format).toBe(61);
    const { mod: after } = migrated(start, '1.21.11', to);
    const { pack } = JSON.parse(fileOf(after, 'src/main/resources/pack.mcmeta')!);
    expect(pack).toEqual({ description: 'Gems resources', ...format });
  });

  it('refuses, with the reason, a version the program has no Fabric project of', () => {
    const { plan } = migrated(ownProject('1.21.1', YARN_ITEMS), '1.21.1', '1.12.2');
    const properties = plan.actions.find((action) => action.filePath === 'gradle.properties')!;
    expect(properties.canApply).toBe(false);
    expect(properties.description).toContain('1.12.2');
  });
});

const migrate = (start: ReturnType<typeof mod>, fromVersion: string, toVersion: string) =>
  migrated(start, fromVersion, toVersion, 'NeoForge');

const scaffold = (version: string) => scaffoldModProject({ name: 'Gems', author: 'User' }, version, 'NeoForge');

/** The program's own NeoForge project of a version, with a crafting recipe as that version writes it. */
function ownNeoForgeProject(version: string) {
  const recipe = recipeInProfile(
    {
      type: 'minecraft:crafting_shaped',
      pattern: ['RR', 'RR'],
      key: { R: { item: 'gems:ruby' } },
      result: { id: 'gems:ruby_block', count: 1 },
    },
    resolveRecipeFormatProfile(version),
  );
  return mod([
    ...scaffold(version).files,
    {
      path: `src/main/resources/data/gems/${recipeFolderFor(version)}/ruby_block.json`,
      content: JSON.stringify(recipe),
    },
  ]);
}

const PROJECT_KEYS = ['minecraft_version', 'minecraft_version_range', 'neo_version', 'neo_version_range'];
const PARCHMENT_KEYS = ['parchment_minecraft_version', 'parchment_mappings_version'];
const metadataOf = (m: GeneratedModPayload) => m.files.filter((file) => /META-INF\/.*mods\.toml$/.test(file.path));

describe('migrating the program’s own NeoForge project', () => {
  it.each([
    // Across 1.20.5: the metadata file's new name and Java 21.
    ['1.20.4', '1.21.1', false],
    ['1.21.1', '1.21.11', false],
    ['1.20.6', '1.21.4', false],
    // Both with a format range, which takes the target's format.
    ['1.21.10', '1.21.11', false],
    // Downwards: NeoForge goes to the target's own line, Parchment to the target's.
    ['1.21.4', '1.21.1', false],
    // Back across 1.20.5: mods.toml again; the Java release stays 21.
    ['1.21.11', '1.20.4', false],
    // Where the two projects differ only in their values, the migrated one is the target's project itself.
    ['1.21.8', '1.21.10', true],
    ['1.21.11', '1.21.4', true],
  ])('%s → %s passes the checks of the target', (from, to, sameAsScaffold) => {
    const start = ownNeoForgeProject(from);
    expect(prevalidateBuild({ mod: start, requestedVersion: from, requestedLoader: 'NeoForge' }).errors).toEqual([]);
    const { plan, mod: after, skipped } = migrate(start, from, to);
    expect(plan.actions.every((action) => action.canApply)).toBe(true);
    expect(skipped).toEqual([]);

    const check = prevalidateBuild({ mod: after, requestedVersion: to, requestedLoader: 'NeoForge' });
    expect(check.errors).toEqual([]);
    expect(check.detectedLoader).toBe('NeoForge');

    const target = scaffold(to);
    const values = neoforgeValuesFor(to)!;
    const properties = parseGradleProperties(fileOf(after, 'gradle.properties'));
    const expected = parseGradleProperties(fileOf(target, 'gradle.properties'));
    for (const key of PROJECT_KEYS) expect([key, properties[key]]).toEqual([key, expected[key]]);
    const hadParchment = Boolean(neoforgeValuesFor(from)!.parchment);
    for (const key of PARCHMENT_KEYS) {
      expect([key, properties[key]]).toEqual([key, hadParchment ? expected[key] : undefined]);
    }

    const build = fileOf(after, 'build.gradle')!;
    expect(build).toContain(`filesMatching(['META-INF/${values.metadataFile}'])`);
    expect(build.includes('parchment')).toBe(hadParchment && Boolean(values.parchment));
    // Every pair has a Java 21 side, and the release is never lowered.
    expect(build).not.toMatch(/VERSION_17|release = 17|of\(17\)/);
    expect(build).toMatch(/JavaLanguageVersion\.of\(21\)|release = 21/);

    // The metadata moves under the target's name with its text as it was.
    const [startMetadata] = metadataOf(start);
    expect(metadataOf(after)).toEqual([
      { ...startMetadata, path: `src/main/resources/META-INF/${values.metadataFile}` },
    ]);
    expect(JSON.parse(fileOf(after, 'src/main/resources/pack.mcmeta')!)).toEqual(
      JSON.parse(fileOf(target, 'src/main/resources/pack.mcmeta')!),
    );
    expect(fileOf(after, `src/main/resources/data/gems/${recipeFolderFor(to)}/ruby_block.json`)).toBeDefined();

    if (sameAsScaffold) {
      const own = after.files.filter((file) => !file.path.includes('/data/'));
      expect(own.map((file) => [file.path, file.content])).toEqual(target.files.map((f) => [f.path, f.content]));
    }
  });

  it('tells which sources use an API the target changed, and leaves them as they are', () => {
    const start = ownNeoForgeProject('1.21.1');
    const { plan, mod: after } = migrate(start, '1.21.1', '1.21.11');
    const properties = plan.actions.find((action) => action.title === 'Atualizar gradle.properties (NeoForge)')!;
    expect(properties.description).toContain('O código Java não é reescrito');
    expect(properties.description).toContain('geração de dados (DataGenerators.java');
    for (const file of start.files.filter((f) => f.path.endsWith('.java'))) {
      expect(fileOf(after, file.path)).toBe(file.content);
    }
  });

  it('refuses, with the reason, a version the program has no NeoForge project of', () => {
    const { plan, mod: after } = migrate(ownNeoForgeProject('1.21.1'), '1.21.1', '1.20.1');
    const properties = plan.actions.find((action) => action.filePath === 'gradle.properties')!;
    expect(properties.canApply).toBe(false);
    expect(properties.description).toContain('1.20.1');
    expect(plan.actions.map((action) => action.filePath)).not.toContain('build.gradle');
    expect(fileOf(after, 'gradle.properties')).toContain('minecraft_version=1.21.1\n');
  });
});

describe('the version lines of a NeoForge gradle.properties', () => {
  const propertiesAfter = (text: string, from: string, to: string) =>
    parseGradleProperties(
      fileOf(migrate(mod([{ path: 'gradle.properties', content: text }]), from, to).mod, 'gradle.properties'),
    );

  it.each([
    // [range, from, to, moved range]
    ['[1.21.1]', '1.21.1', '1.21.4', '[1.21.4]'],
    // A range that starts at the old version starts at the new one; an end at its next line or patch moves along.
    ['[1.20.4,1.21)', '1.20.4', '1.21.1', '[1.21.1,1.22)'],
    ['[1.21,1.21.1)', '1.21', '1.21.4', '[1.21.4,1.21.5)'],
    ['[1.21.1,1.22)', '1.21.1', '1.20.6', '[1.20.6,1.21)'],
    ['[1.21.4,)', '1.21.4', '1.21.1', '[1.21.1,)'],
    // A range that admits the target stays; one that does not, and does not start at the old version, is the target's.
    ['[1.21,1.22)', '1.21.1', '1.21.11', '[1.21,1.22)'],
    ['[1.21,1.21.2)', '1.21.1', '1.21.4', '[1.21.4]'],
  ])('minecraft_version_range %s, %s → %s', (range, from, to, moved) => {
    const text = `minecraft_version=${from}\nminecraft_version_range=${range}\n`;
    expect(propertiesAfter(text, from, to)).toEqual({ minecraft_version: to, minecraft_version_range: moved });
  });

  it.each([
    // A newer build of the target's own line stays, and so does its range when it admits the build.
    ['21.1.220', '[21.1.0,)', '1.21', '1.21.1', '21.1.220', '[21.1.0,)'],
    ['21.1.100', '[21.1.0,)', '1.21', '1.21.1', '21.1.186', '[21.1.0,)'],
    // Another line is the target's build, also downwards.
    ['21.4.161', '[21.4.0,)', '1.21.4', '1.21.1', '21.1.186', '[21.1.186,)'],
    ['20.4.237', '[20.4,)', '1.20.4', '1.21.11', '21.11.48', '[21.11.48,)'],
  ])('neo_version %s (%s), %s → %s', (neo, range, from, to, movedNeo, movedRange) => {
    const text = `minecraft_version=${from}\nneo_version=${neo}\nneo_version_range=${range}\n`;
    expect(propertiesAfter(text, from, to)).toMatchObject({ neo_version: movedNeo, neo_version_range: movedRange });
  });
});

it('moves a NeoForge build the script names itself', () => {
  const build = "neoForge {\n    version = '21.1.186'\n    runs {}\n}\n";
  const { mod: after } = migrate(mod([{ path: 'build.gradle', content: build }]), '1.21.1', '1.21.4');
  expect(fileOf(after, 'build.gradle')).toBe(build.replace('21.1.186', '21.4.161'));
});

describe('the identifier class', () => {
  const SOURCE = `package net.ana.ruby;

import net.minecraft.resources.ResourceLocation;

public final class Ids {
    public static ResourceLocation id(String path) {
        return ResourceLocation.fromNamespaceAndPath("ruby", path);
    }
}
`;
  const MOVED = SOURCE.replaceAll('ResourceLocation', 'Identifier');

  it.each([
    ['1.21.10', '1.21.11', SOURCE, MOVED],
    ['1.21.11', '1.21.10', MOVED, SOURCE],
    ['1.21.1', '1.21.10', SOURCE, SOURCE],
  ])('%s → %s', (from, to, text, moved) => {
    const start = mod([{ path: 'src/main/java/net/ana/ruby/Ids.java', content: text }]);
    const { plan, mod: after } = migrate(start, from, to);
    expect(plan.actions.length).toBe(text === moved ? 0 : 1);
    expect(fileOf(after, 'src/main/java/net/ana/ruby/Ids.java')).toBe(moved);
  });
});

// A NeoForge 1.20.4 mod as its author keeps it: the metadata among the templates its own task expands, the
// properties spaced and commented its way, a Java 17 toolchain, Parchment in the build script.
const REAL_PROPERTIES = `# Sets default memory used for gradle commands.
org.gradle.jvmargs=-Xmx1G
org.gradle.daemon=false

## Environment Properties
# The Minecraft version must agree with the Neo version to get a valid artifact
minecraft_version = 1.20.4
minecraft_version_range = [1.20.4,1.21)
neo_version = 20.4.237
neo_version_range = [20.4,)
loader_version_range = [2,)

# Parchment: parameter names for the game's sources
parchment_minecraft_version=1.20.4
parchment_mappings_version=2024.02.25

## Mod Properties
mod_id=ruby
mod_name=Ruby Tools
mod_license=All Rights Reserved
mod_version=2.3.0
mod_group_id=net.ana.ruby
mod_authors=Ana
mod_description=Ruby tools and armour.
`;

const REAL_BUILD = `plugins {
    id 'java-library'
    id "net.neoforged.moddev" version "1.0.11"
}

version = mod_version
group = mod_group_id

base { archivesName = mod_id }

java.toolchain.languageVersion = JavaLanguageVersion.of(17)

neoForge {
    // The NeoForge build comes from gradle.properties
    version = project.neo_version

    parchment {
        mappingsVersion = project.parchment_mappings_version
        minecraftVersion = project.parchment_minecraft_version
    }

    runs {
        client { client() }
        server {
            server()
            programArgument '--nogui'
        }
    }

    mods {
        "\${mod_id}" { sourceSet(sourceSets.main) }
    }
}

var generateModMetadata = tasks.register("generateModMetadata", ProcessResources) {
    var replaceProperties = [minecraft_version: minecraft_version, minecraft_version_range: minecraft_version_range,
                             neo_version: neo_version, neo_version_range: neo_version_range,
                             loader_version_range: loader_version_range, mod_id: mod_id, mod_name: mod_name,
                             mod_license: mod_license, mod_version: mod_version, mod_authors: mod_authors,
                             mod_description: mod_description]
    inputs.properties replaceProperties
    expand replaceProperties
    from "src/main/templates"
    into "build/generated/sources/modMetadata"
}
sourceSets.main.resources.srcDir generateModMetadata
neoForge.ideSyncTask generateModMetadata

tasks.withType(JavaCompile).configureEach { options.encoding = 'UTF-8' }
`;

const REAL_METADATA = `modLoader = "javafml"
loaderVersion = "\${loader_version_range}"
license = "\${mod_license}"
issueTrackerURL = "https://example.net/ruby/issues"

[[mods]]
    modId = "ruby"
    version = "\${mod_version}"
    displayName = "\${mod_name}"
    logoFile = "ruby.png"
    authors = "\${mod_authors}"
    description = """\${mod_description}"""

[[dependencies.ruby]]
    modId = "neoforge"
    type = "required"
    versionRange = "\${neo_version_range}"

[[dependencies.ruby]]
    modId = "minecraft"
    type = "required"
    versionRange = "\${minecraft_version_range}"

[[dependencies.ruby]]
    modId = "jei"
    type = "optional"
    versionRange = "[17,)"
    side = "CLIENT"
`;

const REAL_PACK = `{
    "pack": {
        "description": "Ruby Tools resources",
        "pack_format": 22
    }
}
`;

const REAL_ITEMS = `package net.ana.ruby;

import net.minecraft.world.item.Item;
import net.neoforged.neoforge.registries.DeferredItem;
import net.neoforged.neoforge.registries.DeferredRegister;

public final class ModItems {
    public static final DeferredRegister.Items ITEMS = DeferredRegister.createItems(RubyTools.MOD_ID);
    public static final DeferredItem<Item> RUBY = ITEMS.register("ruby", () -> new Item(new Item.Properties()));

    private ModItems() {}
}
`;

const REAL_MAIN = `package net.ana.ruby;

import net.neoforged.bus.api.IEventBus;
import net.neoforged.fml.common.Mod;

@Mod(RubyTools.MOD_ID)
public class RubyTools {
    public static final String MOD_ID = "ruby";

    public RubyTools(IEventBus bus) {
        ModItems.ITEMS.register(bus);
    }
}
`;

const REAL_MOD = mod([
  { path: 'build.gradle', content: REAL_BUILD },
  { path: 'gradle.properties', content: REAL_PROPERTIES },
  { path: 'settings.gradle', content: "rootProject.name = 'ruby'\n" },
  { path: 'src/main/templates/META-INF/mods.toml', content: REAL_METADATA },
  { path: 'src/main/resources/pack.mcmeta', content: REAL_PACK },
  { path: 'src/main/java/net/ana/ruby/RubyTools.java', content: REAL_MAIN },
  { path: 'src/main/java/net/ana/ruby/ModItems.java', content: REAL_ITEMS },
  { path: 'src/main/resources/assets/ruby/lang/en_us.json', content: '{ "item.ruby.ruby": "Ruby" }\n' },
]);

const PARCHMENT_PROPERTIES = `# Parchment: parameter names for the game's sources
parchment_minecraft_version=1.20.4
parchment_mappings_version=2024.02.25

`;
const PARCHMENT_BLOCK = `    parchment {
        mappingsVersion = project.parchment_mappings_version
        minecraftVersion = project.parchment_minecraft_version
    }

`;

describe('migrating a NeoForge mod written by hand', () => {
  const moved = (text: string, ...pairs: [string, string][]) => {
    let next = text;
    for (const [from, to] of pairs) {
      expect(next).toContain(from);
      next = next.replace(from, to);
    }
    return next;
  };

  it.each([
    [
      '1.21.1',
      moved(
        REAL_PROPERTIES,
        ['minecraft_version = 1.20.4', 'minecraft_version = 1.21.1'],
        ['[1.20.4,1.21)', '[1.21.1,1.22)'],
        ['neo_version = 20.4.237', 'neo_version = 21.1.186'],
        ['[20.4,)', '[21.1.186,)'],
        ['parchment_minecraft_version=1.20.4', 'parchment_minecraft_version=1.21.1'],
        ['parchment_mappings_version=2024.02.25', 'parchment_mappings_version=2024.11.17'],
      ),
      moved(REAL_BUILD, ['JavaLanguageVersion.of(17)', 'JavaLanguageVersion.of(21)']),
      moved(REAL_PACK, ['"pack_format": 22', '"pack_format": 34']),
    ],
    [
      '1.21.10',
      moved(
        REAL_PROPERTIES,
        ['minecraft_version = 1.20.4', 'minecraft_version = 1.21.10'],
        ['[1.20.4,1.21)', '[1.21.10,1.22)'],
        ['neo_version = 20.4.237', 'neo_version = 21.10.64'],
        ['[20.4,)', '[21.10.64,)'],
        [PARCHMENT_PROPERTIES, ''],
      ),
      moved(REAL_BUILD, ['JavaLanguageVersion.of(17)', 'JavaLanguageVersion.of(21)'], [PARCHMENT_BLOCK, '']),
      moved(REAL_PACK, [
        '"pack_format": 22',
        '"pack_format": 69,\n        "min_format": 69,\n        "max_format": 69',
      ]),
    ],
  ])('1.20.4 → %s changes the version lines and nothing else', (to, properties, build, pack) => {
    const { plan, mod: after, skipped } = migrate(REAL_MOD, '1.20.4', to);
    expect(skipped).toEqual([]);
    expect(prevalidateBuild({ mod: after, requestedVersion: to, requestedLoader: 'NeoForge' }).errors).toEqual([]);
    expect(after.files.map((file) => [file.path, file.content])).toEqual([
      ['build.gradle', build],
      ['gradle.properties', properties],
      ['settings.gradle', "rootProject.name = 'ruby'\n"],
      ['src/main/templates/META-INF/neoforge.mods.toml', REAL_METADATA],
      ['src/main/resources/pack.mcmeta', pack],
      ...REAL_MOD.files.slice(5).map((file) => [file.path, file.content]),
    ]);
    // Item properties carry the item's id from 1.21.2 on: the plan says so and leaves the source to its author.
    const description = plan.actions.find((action) => action.filePath === 'gradle.properties')!.description;
    expect(description.includes('id nas propriedades de itens e blocos (ModItems.java)')).toBe(to === '1.21.10');
    expect(plan.actions.find((action) => action.filePath === 'build.gradle')!.description).toBe(
      to === '1.21.10'
        ? 'Compila para 1.21.10: Java 21; sem Parchment, que não existe para 1.21.10.'
        : 'Compila para 1.21.1: Java 21.',
    );
  });
});

describe('moveYarnToMojang', () => {
  it.each([
    [
      'import net.minecraft.text.Text;\nText t = Text.literal("a");',
      'import net.minecraft.network.chat.Component;\nComponent t = Component.literal("a");',
      [],
    ],
    [
      'import net.minecraft.util.Identifier;\nIdentifier.of("a:b")',
      'import net.minecraft.resources.Identifier;\nIdentifier.parse("a:b")',
      [],
    ],
    [
      'import net.minecraft.registry.RegistryKey;\nimport net.minecraft.registry.RegistryKeys;\nRegistryKey.of(RegistryKeys.ITEM, id)',
      'import net.minecraft.resources.ResourceKey;\nimport net.minecraft.core.registries.Registries;\nResourceKey.create(Registries.ITEM, id)',
      [],
    ],
    [
      'import net.minecraft.block.AbstractBlock;\nAbstractBlock.Settings.create().requiresTool()',
      'import net.minecraft.world.level.block.state.BlockBehaviour;\nBlockBehaviour.Properties.of().requiresCorrectToolForDrops()',
      [],
    ],
    // Without the Yarn import a simple name is the file's own.
    ['class Text {}', 'class Text {}', []],
    ['import net.minecraft.recipe.Recipe;', 'import net.minecraft.recipe.Recipe;', ['net.minecraft.recipe.']],
  ])('%s', (text, moved, unmoved) => {
    expect(moveYarnToMojang(text, '1.21.11')).toEqual({ text: moved, unmoved });
  });

  it('names the identifier class as Mojang does at the version', () => {
    expect(moveYarnToMojang('import net.minecraft.util.Identifier;\nIdentifier x;', '1.21.10').text).toBe(
      'import net.minecraft.resources.ResourceLocation;\nResourceLocation x;',
    );
    expect(
      moveYarnToMojang('import net.minecraft.resources.ResourceLocation;\nResourceLocation x;', '1.21.11').text,
    ).toBe('import net.minecraft.resources.Identifier;\nIdentifier x;');
  });
});

const PROPS = 'minecraft_version=1.21.11\n';

describe('the dependency editor', () => {
  const modMenu = dependencyCatalogue.find((row) => row.id === 'modmenu')!;
  const fabric = { loader: 'Fabric', minecraftVersion: '1.21.11' };

  const GROOVY_REPO = "    maven { name = 'TerraformersMC'; url = 'https://maven.terraformersmc.com/releases/' }";
  const KOTLIN_REPO = '    maven("https://maven.terraformersmc.com/releases/") { name = "TerraformersMC" }';
  // The library comes with the Maven repository it is published in, in the script's own repositories.
  it.each([
    [
      'build.gradle',
      'plugins {}\n\ndependencies {\n    minecraft "x"\n}\n',
      `plugins {}\n\nrepositories {\n${GROOVY_REPO}\n}\n\ndependencies {\n    modImplementation "com.terraformersmc:modmenu:\${modmenu_version}"\n    minecraft "x"\n}\n`,
    ],
    [
      'build.gradle.kts',
      'plugins {}\n\ndependencies {\n    minecraft("x")\n}\n',
      `plugins {}\n\nrepositories {\n${KOTLIN_REPO}\n}\n\ndependencies {\n    modImplementation("com.terraformersmc:modmenu:\${property("modmenu_version")}")\n    minecraft("x")\n}\n`,
    ],
    [
      'build.gradle',
      'plugins {}\n',
      `plugins {}\n\nrepositories {\n${GROOVY_REPO}\n}\n\ndependencies {\n    modImplementation "com.terraformersmc:modmenu:\${modmenu_version}"\n}\n`,
    ],
    [
      'build.gradle',
      'pluginManagement {\n    repositories {\n    }\n}\nrepositories {\n    mavenCentral()\n}\n\ndependencies {\n}\n',
      `pluginManagement {\n    repositories {\n    }\n}\nrepositories {\n${GROOVY_REPO}\n    mavenCentral()\n}\n\ndependencies {\n    modImplementation "com.terraformersmc:modmenu:\${modmenu_version}"\n}\n`,
    ],
  ])('adds Mod Menu to %s and removes it again', (path, build, added) => {
    const start = mod([
      { path, content: build },
      { path: 'gradle.properties', content: PROPS },
    ]);
    const add = applyDependencySelection(start, { ...fabric, selectedDependencyIds: ['modmenu'] });
    expect(add).toMatchObject({ added: ['modmenu'], removed: [], warnings: [] });
    expect(fileOf(add.mod, path)).toBe(added);
    expect(fileOf(add.mod, 'gradle.properties')).toBe('minecraft_version=1.21.11\nmodmenu_version=11.0.2');
    expect(installedDependencies(add.mod, 'Fabric')).toEqual(['modmenu']);

    const again = applyDependencySelection(add.mod, { ...fabric, selectedDependencyIds: ['modmenu'] });
    expect(again.warnings).toEqual(['Nenhuma alteração necessária nas dependências.']);

    const remove = applyDependencySelection(add.mod, { ...fabric, selectedDependencyIds: [] });
    expect(remove).toMatchObject({ added: [], removed: ['modmenu'], warnings: [] });
    expect(fileOf(remove.mod, path)).not.toContain('terraformersmc');
    expect(fileOf(remove.mod, 'gradle.properties')).toBe('minecraft_version=1.21.11');
  });

  it('writes lines a NeoForge or Kotlin build can resolve', () => {
    const gecko = dependencyCatalogue.find((row) => row.id === 'geckolib-neoforge')!;
    expect(dependencyLine(gecko, 'NeoForge', false)).toBe(
      '    implementation "software.bernie.geckolib:geckolib-neoforge:${geckolib_version}"',
    );
    expect(dependencyLine(gecko, 'NeoForge', true)).toBe(
      '    implementation("software.bernie.geckolib:geckolib-neoforge:${property("geckolib_version")}")',
    );
    expect(dependencyLine(modMenu, 'Fabric', false)).toBe(
      '    modImplementation "com.terraformersmc:modmenu:${modmenu_version}"',
    );
  });

  it('changes nothing in a project without gradle.properties', () => {
    const start = mod([{ path: 'build.gradle', content: 'dependencies {\n}\n' }]);
    const result = applyDependencySelection(start, { ...fabric, selectedDependencyIds: ['modmenu'] });
    expect(result.mod).toBe(start);
    expect(result.warnings).toEqual([
      'Projeto sem build.gradle/gradle.properties; não foi possível aplicar dependências.',
    ]);
  });

  it('uses the default version for a Minecraft version without its own', () => {
    const start = mod([
      { path: 'build.gradle', content: 'dependencies {\n}\n' },
      { path: 'gradle.properties', content: PROPS },
    ]);
    const result = applyDependencySelection(start, {
      loader: 'fabric',
      minecraftVersion: '1.21.4',
      selectedDependencyIds: ['cloth-config'],
    });
    expect(fileOf(result.mod, 'gradle.properties')).toContain('cloth_config_version=15.0.140');
  });

  const fabricApi = dependencyCatalogue.find((row) => row.id === 'fabric-api')!;
  const API = 'net.fabricmc.fabric-api:fabric-api';
  // The key the project itself reads is the one named, changed and removed.
  it.each([
    [
      'the scaffold’s own line',
      `    modImplementation "${API}:\${fabric_version}"`,
      'fabric_version=0.1\n',
      'fabric_version',
    ],
    ['a project. reference', `    modImplementation "${API}:\${project.fabric_api_version}"`, '', 'fabric_api_version'],
    ['a Kotlin property call', `    modImplementation("${API}:\${property("fapi")}")`, '', 'fapi'],
    ['no line, the key in gradle.properties', '', 'fabric_version=0.1\n', 'fabric_version'],
    ['no line and no key', '', '', 'fabric_api_version_ext'],
  ])('names the Fabric API key of %s', (_case, line, properties, key) => {
    const start = mod([
      { path: 'build.gradle', content: `dependencies {\n${line}\n}\n` },
      { path: 'gradle.properties', content: `${PROPS}${properties}` },
    ]);
    expect(propertyKeyIn(fabricApi, start)).toBe(key);
  });

  it('adds and removes Fabric API under the key the project uses, keeping a key something else reads', () => {
    const start = mod([
      { path: 'build.gradle', content: 'dependencies {\n}\n' },
      { path: 'gradle.properties', content: `${PROPS}fabric_version=0.1+1.21.11\n` },
    ]);
    const add = applyDependencySelection(start, { ...fabric, selectedDependencyIds: ['fabric-api'] });
    expect(fileOf(add.mod, 'build.gradle')).toContain(`modImplementation "${API}:\${fabric_version}"`);
    expect(fileOf(add.mod, 'gradle.properties')).toBe(`${PROPS}fabric_version=0.139.4+1.21.11\n`);
    expect(fileOf(add.mod, 'gradle.properties')).not.toContain('fabric_api_version_ext');

    const removed = applyDependencySelection(add.mod, { ...fabric, selectedDependencyIds: [] });
    expect(fileOf(removed.mod, 'gradle.properties')).toBe(PROPS);
    const expanded = mod([
      ...add.mod.files,
      { path: 'src/main/resources/fabric.mod.json', content: '{"depends":{"fabric-api":">=${fabric_version}"}}' },
    ]);
    const kept = applyDependencySelection(expanded, { ...fabric, selectedDependencyIds: [] });
    expect(fileOf(kept.mod, 'build.gradle')).not.toContain(API);
    expect(fileOf(kept.mod, 'gradle.properties')).toContain('fabric_version=0.139.4+1.21.11');
  });
});
