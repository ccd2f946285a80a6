import { describe, expect, it } from 'vitest';
import type { GeneratedModPayload, ModFilePayload } from '../bridge/records';
import { applyMigrationActions, planMigration, recipeInProfile } from './migration';
import { parseGradleProperties, prevalidateBuild } from '../mod/checks/prevalidation';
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

/** Every action the plan can apply, applied. */
function migrate(start: GeneratedModPayload, fromVersion: string, toVersion: string) {
  const plan = planMigration({ mod: start, fromVersion, toVersion, loader: 'NeoForge' });
  const result = applyMigrationActions(
    start,
    plan,
    plan.actions.filter((action) => action.canApply).map((action) => action.id),
  );
  return { plan, ...result };
}

const scaffold = (version: string) => scaffoldModProject({ name: 'Gems', author: 'User' }, version, 'NeoForge');

/** The program's own NeoForge project of a version, with a crafting recipe as that version writes it. */
function ownProject(version: string) {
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
    const start = ownProject(from);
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
    const start = ownProject('1.21.1');
    const { plan, mod: after } = migrate(start, '1.21.1', '1.21.11');
    const properties = plan.actions.find((action) => action.title === 'Atualizar gradle.properties (NeoForge)')!;
    expect(properties.description).toContain('O código Java não é reescrito');
    expect(properties.description).toContain('geração de dados (DataGenerators.java');
    for (const file of start.files.filter((f) => f.path.endsWith('.java'))) {
      expect(fileOf(after, file.path)).toBe(file.content);
    }
  });

  it('refuses, with the reason, a version the program has no NeoForge project of', () => {
    const { plan, mod: after } = migrate(ownProject('1.21.1'), '1.21.1', '1.20.1');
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

const REAL_METADATA = `modLoader="javafml"
loaderVersion="\${loader_version_range}"
license="\${mod_license}"

[[mods]]
modId="\${mod_id}"
version="\${mod_version}"
displayName="\${mod_name}"
authors="\${mod_authors}"
description='''\${mod_description}'''

[[dependencies.\${mod_id}]]
    modId="neoforge"
    type="required"
    versionRange="\${neo_version_range}"
    ordering="NONE"
    side="BOTH"

[[dependencies.\${mod_id}]]
    modId="minecraft"
    type="required"
    versionRange="\${minecraft_version_range}"
    ordering="NONE"
    side="BOTH"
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
  });
});
