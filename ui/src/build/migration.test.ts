import { describe, expect, it } from 'vitest';
import type { GeneratedModPayload, ModFilePayload } from '../bridge/records';
import { applyDependencySelection, dependencyLine, dependencyCatalogue, installedDependencies } from './dependencies';
import { applyMigrationActions, migrationTarget, planMigration } from './migration';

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
  it.each([
    ['1.21.10', { loaderVersion: '0.18.4', fabricApiVersion: '0.138.4+1.21.10', loomVersion: '1.15' }],
    ['1.21.11', { loaderVersion: '0.18.2', fabricApiVersion: '0.139.4+1.21.11', loomVersion: '1.14' }],
    ['1.21.4', { loaderVersion: '0.18.2', fabricApiVersion: '0.139.4+1.21.4', loomVersion: '1.14' }],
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
    expect(fileOf(result.mod, 'gradle.properties')).toBe(
      'minecraft_version = 1.21.11\nloader_version=0.18.2\nfabric_version=0.139.4+1.21.11\nloom_version=1.14',
    );
    expect(fileOf(OLD_FABRIC, 'gradle.properties')).toContain('1.20.1');
  });

  it('renames nothing between two versions that share a recipe folder', () => {
    const plan = planMigration({ mod: OLD_FABRIC, fromVersion: '1.21.10', toVersion: '1.21.11', loader: 'Fabric' });
    expect(plan.actions.some((action) => action.patch.type === 'rename_file')).toBe(false);
  });

  it('gives a NeoForge project only the recipe folder actions', () => {
    const plan = planMigration({ mod: OLD_FABRIC, fromVersion: '1.20.1', toVersion: '1.21.11', loader: 'NeoForge' });
    expect(plan.actions.map((action) => action.title)).toEqual(['Migrar pasta de receitas']);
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

const PROPS = 'minecraft_version=1.21.11\n';

describe('the dependency editor', () => {
  const modMenu = dependencyCatalogue.find((row) => row.id === 'modmenu')!;
  const fabric = { loader: 'Fabric', minecraftVersion: '1.21.11' };

  it.each([
    [
      'build.gradle',
      'plugins {}\n\ndependencies {\n    minecraft "x"\n}\n',
      'plugins {}\n\ndependencies {\n    modImplementation "com.terraformersmc:modmenu:${modmenu_version}"\n    minecraft "x"\n}\n',
    ],
    [
      'build.gradle.kts',
      'plugins {}\n\ndependencies {\n    minecraft("x")\n}\n',
      'plugins {}\n\ndependencies {\n    modImplementation("com.terraformersmc:modmenu:${property("modmenu_version")}")\n    minecraft("x")\n}\n',
    ],
    [
      'build.gradle',
      'plugins {}\n',
      'plugins {}\n\ndependencies {\n    modImplementation "com.terraformersmc:modmenu:${modmenu_version}"\n}\n',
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
    expect(fileOf(remove.mod, path)).not.toContain('modmenu');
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
