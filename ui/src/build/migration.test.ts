import { describe, expect, it } from 'vitest';
import type { GeneratedModPayload, ModFilePayload } from '../bridge/records';
import { applyDependencySelection, dependencyLine, dependencyCatalogue, installedDependencies } from './dependencies';
import { moveYarnToMojang } from './mapping';
import { applyMigrationActions, migrationTarget, planMigration } from './migration';
import { prevalidateBuild } from '../mod/checks/prevalidation';
import { scaffoldModProject } from '../mod/scaffold';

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

const migrated = (start: ReturnType<typeof mod>, fromVersion: string, toVersion: string) => {
  const plan = planMigration({ mod: start, fromVersion, toVersion, loader: 'Fabric' });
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

  it('refuses, with the reason, a version the program has no Fabric project of', () => {
    const { plan } = migrated(ownProject('1.21.1', YARN_ITEMS), '1.21.1', '1.12.2');
    const properties = plan.actions.find((action) => action.filePath === 'gradle.properties')!;
    expect(properties.canApply).toBe(false);
    expect(properties.description).toContain('1.12.2');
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
});
