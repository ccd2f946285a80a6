// The NeoForge template of the 1.21 line: the ModDevGradle build of today's NeoForge projects, registries
// for blocks, items and one creative tab, and, for the versions whose providers it is written for, the data
// generators wired to the mod event bus.
import {
  NEOFORGE_MODDEV_PLUGIN,
  NEOFORGE_MODDEV_VERSION,
  neoforgeValuesFor,
  type NeoForgeVersionValues,
} from './projectValues';
import { GITIGNORE, type ProjectTemplate, type TemplateFile } from './types';

/**
 * Java 21 projects name their toolchain; a Java 17 game's sources are compiled for 17 by the Java 21 that runs
 * Gradle (a Java 17 toolchain would fail on a machine that has only the program's Java 21).
 */
function javaSetup(values: NeoForgeVersionValues): string {
  if (values.java === 21) {
    return `// The game runs on Java 21.
java.toolchain.languageVersion = JavaLanguageVersion.of(21)
`;
  }
  return `// The game runs on Java ${values.java}: the sources are compiled for it.
java {
    sourceCompatibility = JavaVersion.VERSION_${values.java}
    targetCompatibility = JavaVersion.VERSION_${values.java}
}

tasks.withType(JavaCompile).configureEach {
    options.release = ${values.java}
}
`;
}

function buildGradle(values: NeoForgeVersionValues): string {
  const parchment = values.parchment
    ? `
    // Parameter names and Javadoc from Parchment over the game's Mojang names.
    parchment {
        mappingsVersion = project.parchment_mappings_version
        minecraftVersion = project.parchment_minecraft_version
    }
`
    : '';
  const dataRun = values.dataGeneration
    ? `
        data {
            data()
            programArguments.addAll '--mod', project.mod_id, '--all', '--output', file('src/generated/resources/').getAbsolutePath(), '--existing', file('src/main/resources/').getAbsolutePath()
        }
`
    : '';
  const generatedResources = values.dataGeneration
    ? `sourceSets.main.resources {
    srcDir 'src/generated/resources'
}

`
    : '';
  return `plugins {
    id 'java-library'
    id 'maven-publish'
    id '${NEOFORGE_MODDEV_PLUGIN}' version '${NEOFORGE_MODDEV_VERSION}'
}

version = mod_version
group = mod_group_id

repositories {
}

base {
    archivesName = mod_id
}

${javaSetup(values)}
neoForge {
    version = project.neo_version
${parchment}
    runs {
        client {
            client()
            systemProperty 'neoforge.enabledGameTestNamespaces', project.mod_id
        }

        server {
            server()
            programArgument '--nogui'
            systemProperty 'neoforge.enabledGameTestNamespaces', project.mod_id
        }
${dataRun}    }

    mods {
        "\${mod_id}" {
            sourceSet(sourceSets.main)
        }
    }
}

${generatedResources}dependencies {
}

tasks.withType(ProcessResources).configureEach {
    var replaceProperties = [
            minecraft_version      : minecraft_version,
            minecraft_version_range: minecraft_version_range,
            neo_version            : neo_version,
            neo_version_range      : neo_version_range,
            loader_version_range   : loader_version_range,
            mod_id                 : mod_id,
            mod_name               : mod_name,
            mod_license            : mod_license,
            mod_version            : mod_version,
            mod_authors            : mod_authors,
            mod_description        : mod_description,
    ]
    inputs.properties replaceProperties

    filesMatching(['META-INF/${values.metadataFile}']) {
        expand replaceProperties
    }
}

// The timestamp through java.time, without relying on Groovy's date extensions.
jar {
    manifest {
        attributes([
                'Specification-Title'     : mod_id,
                'Specification-Vendor'    : mod_authors,
                'Specification-Version'   : '1',
                'Implementation-Title'    : project.name,
                'Implementation-Version'  : project.version,
                'Implementation-Vendor'   : mod_authors,
                'Implementation-Timestamp': java.time.ZonedDateTime.now().format(java.time.format.DateTimeFormatter.ofPattern("yyyy-MM-dd'T'HH:mm:ssZ")),
        ])
    }
}

publishing {
    publications {
        register('mavenJava', MavenPublication) {
            from components.java
        }
    }
    repositories {
    }
}
`;
}

function gradleProperties(values: NeoForgeVersionValues): string {
  const parchment = values.parchment
    ? `parchment_minecraft_version=${values.parchment.minecraft}
parchment_mappings_version=${values.parchment.mappings}
`
    : '';
  return `org.gradle.jvmargs=-Xmx3G
org.gradle.daemon=true
org.gradle.parallel=true

${parchment}minecraft_version=${values.minecraft}
minecraft_version_range=[${values.minecraft}]
neo_version=${values.neoforge}
neo_version_range=[${values.neoforge},)
loader_version_range=[1,)

mod_id={{MOD_ID}}
mod_name={{MOD_NAME}}
mod_license=MIT
mod_version={{MOD_VERSION}}
mod_group_id={{MAVEN_GROUP}}
mod_authors={{MOD_AUTHOR}}
mod_description={{MOD_DESCRIPTION}}
`;
}

const SETTINGS_GRADLE = `pluginManagement {
    repositories {
        gradlePluginPortal()
        maven {
            name = 'NeoForged'
            url = 'https://maven.neoforged.net/releases'
        }
    }
}

rootProject.name = '{{MOD_NAME}}'
`;

/** The mod's metadata; before 1.20.5 a dependency says `mandatory`, from then on its `type`. */
const modsToml = (values: NeoForgeVersionValues) => {
  const required = values.metadataFile === 'mods.toml' ? 'mandatory=true' : 'type="required"';
  return `modLoader="javafml"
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
${required}
versionRange="\${neo_version_range}"
ordering="NONE"
side="BOTH"

[[dependencies.\${mod_id}]]
modId="minecraft"
${required}
versionRange="\${minecraft_version_range}"
ordering="NONE"
side="BOTH"
`;
};

/**
 * From 1.21.9 a pack names the formats it supports as a range. The mod's one pack.mcmeta also stands for its
 * data, whose formats below 82 still need `pack_format`, so the range comes with it.
 */
const packMcmeta = (values: NeoForgeVersionValues) => {
  const format = values.packFormatRange
    ? `"pack_format": ${values.packFormat},
    "min_format": ${values.packFormat},
    "max_format": ${values.packFormat}`
    : `"pack_format": ${values.packFormat}`;
  return `{
  "pack": {
    "description": "Resources for {{MOD_NAME}}",
    ${format}
  }
}`;
};

const JAVA_ROOT = 'src/main/java/{{PACKAGE_PATH}}';

const mainClass = (dataGeneration: boolean) => `package {{PACKAGE_PATH}};

import {{PACKAGE_PATH}}.core.registries.ModBlocks;
import {{PACKAGE_PATH}}.core.registries.ModCreativeTabs;
import {{PACKAGE_PATH}}.core.registries.ModItems;
${dataGeneration ? 'import {{PACKAGE_PATH}}.datagen.DataGenerators;\n' : ''}import net.neoforged.bus.api.IEventBus;
import net.neoforged.fml.common.Mod;

@Mod({{MOD_NAME}}.MOD_ID)
public class {{MOD_NAME}} {
    public static final String MOD_ID = "{{MOD_ID}}";

    public {{MOD_NAME}}(IEventBus modEventBus) {
        ModBlocks.BLOCKS.register(modEventBus);
        ModItems.ITEMS.register(modEventBus);
        ModCreativeTabs.CREATIVE_TABS.register(modEventBus);
${dataGeneration ? '        modEventBus.addListener(DataGenerators::gatherData);\n' : ''}    }
}
`;

const modBlocks = (idInProperties: boolean) => `package {{PACKAGE_PATH}}.core.registries;

import {{PACKAGE_PATH}}.{{MOD_NAME}};
import net.neoforged.neoforge.registries.DeferredRegister;

public final class ModBlocks {
${
  idInProperties
    ? `    // A block's properties carry its registry id: registerSimpleBlock and registerBlock set it.
`
    : ''
}    public static final DeferredRegister.Blocks BLOCKS = DeferredRegister.createBlocks({{MOD_NAME}}.MOD_ID);

    private ModBlocks() {}
}
`;

const modItems = (idInProperties: boolean) => `package {{PACKAGE_PATH}}.core.registries;

import {{PACKAGE_PATH}}.{{MOD_NAME}};
import net.neoforged.neoforge.registries.DeferredRegister;

public final class ModItems {
${
  idInProperties
    ? `    // An item's properties carry its registry id: registerSimpleItem and registerItem set it.
`
    : ''
}    public static final DeferredRegister.Items ITEMS = DeferredRegister.createItems({{MOD_NAME}}.MOD_ID);

    private ModItems() {}
}
`;

const MOD_CREATIVE_TABS = `package {{PACKAGE_PATH}}.core.registries;

import {{PACKAGE_PATH}}.{{MOD_NAME}};
import net.minecraft.core.registries.Registries;
import net.minecraft.network.chat.Component;
import net.minecraft.world.item.CreativeModeTab;
import net.minecraft.world.item.ItemStack;
import net.minecraft.world.item.Items;
import net.neoforged.neoforge.registries.DeferredHolder;
import net.neoforged.neoforge.registries.DeferredRegister;

public final class ModCreativeTabs {
    public static final DeferredRegister<CreativeModeTab> CREATIVE_TABS =
            DeferredRegister.create(Registries.CREATIVE_MODE_TAB, {{MOD_NAME}}.MOD_ID);

    public static final DeferredHolder<CreativeModeTab, CreativeModeTab> MOD_TAB = CREATIVE_TABS.register("mod_tab",
            () -> CreativeModeTab.builder()
                    .title(Component.translatable("creativetab.{{MOD_ID}}.mod_tab"))
                    .icon(() -> new ItemStack(Items.DIAMOND))
                    .displayItems((parameters, output) ->
                            ModItems.ITEMS.getEntries().forEach(item -> output.accept(item.get())))
                    .build());

    private ModCreativeTabs() {}
}
`;

const DATA_GENERATORS = `package {{PACKAGE_PATH}}.datagen;

import java.util.concurrent.CompletableFuture;
import net.minecraft.core.HolderLookup;
import net.minecraft.data.DataGenerator;
import net.minecraft.data.PackOutput;
import net.neoforged.neoforge.common.data.ExistingFileHelper;
import net.neoforged.neoforge.data.event.GatherDataEvent;

public final class DataGenerators {
    private DataGenerators() {}

    public static void gatherData(GatherDataEvent event) {
        DataGenerator generator = event.getGenerator();
        PackOutput output = generator.getPackOutput();
        ExistingFileHelper existingFileHelper = event.getExistingFileHelper();
        CompletableFuture<HolderLookup.Provider> lookupProvider = event.getLookupProvider();

        generator.addProvider(event.includeServer(), new ModRecipeProvider(output, lookupProvider));
        generator.addProvider(event.includeServer(), ModLootTableProvider.create(output, lookupProvider));
        generator.addProvider(event.includeClient(), new ModBlockStateProvider(output, existingFileHelper));
        generator.addProvider(event.includeClient(), new ModItemModelProvider(output, existingFileHelper));
        generator.addProvider(event.includeClient(), new ModLanguageProvider(output, "en_us"));
    }
}
`;

const BLOCK_STATE_PROVIDER = `package {{PACKAGE_PATH}}.datagen;

import {{PACKAGE_PATH}}.{{MOD_NAME}};
import net.minecraft.data.PackOutput;
import net.neoforged.neoforge.client.model.generators.BlockStateProvider;
import net.neoforged.neoforge.common.data.ExistingFileHelper;

public class ModBlockStateProvider extends BlockStateProvider {
    public ModBlockStateProvider(PackOutput output, ExistingFileHelper existingFileHelper) {
        super(output, {{MOD_NAME}}.MOD_ID, existingFileHelper);
    }

    @Override
    protected void registerStatesAndModels() {
    }
}
`;

const ITEM_MODEL_PROVIDER = `package {{PACKAGE_PATH}}.datagen;

import {{PACKAGE_PATH}}.{{MOD_NAME}};
import net.minecraft.data.PackOutput;
import net.neoforged.neoforge.client.model.generators.ItemModelProvider;
import net.neoforged.neoforge.common.data.ExistingFileHelper;

public class ModItemModelProvider extends ItemModelProvider {
    public ModItemModelProvider(PackOutput output, ExistingFileHelper existingFileHelper) {
        super(output, {{MOD_NAME}}.MOD_ID, existingFileHelper);
    }

    @Override
    protected void registerModels() {
    }
}
`;

const RECIPE_PROVIDER = `package {{PACKAGE_PATH}}.datagen;

import java.util.concurrent.CompletableFuture;
import net.minecraft.core.HolderLookup;
import net.minecraft.data.PackOutput;
import net.minecraft.data.recipes.RecipeOutput;
import net.minecraft.data.recipes.RecipeProvider;

public class ModRecipeProvider extends RecipeProvider {
    public ModRecipeProvider(PackOutput output, CompletableFuture<HolderLookup.Provider> registries) {
        super(output, registries);
    }

    @Override
    protected void buildRecipes(RecipeOutput recipeOutput) {
    }
}
`;

const LOOT_TABLE_PROVIDER = `package {{PACKAGE_PATH}}.datagen;

import {{PACKAGE_PATH}}.datagen.loot.ModBlockLootTables;
import java.util.List;
import java.util.Set;
import java.util.concurrent.CompletableFuture;
import net.minecraft.core.HolderLookup;
import net.minecraft.data.PackOutput;
import net.minecraft.data.loot.LootTableProvider;
import net.minecraft.world.level.storage.loot.parameters.LootContextParamSets;

public final class ModLootTableProvider {
    private ModLootTableProvider() {}

    public static LootTableProvider create(PackOutput output, CompletableFuture<HolderLookup.Provider> registries) {
        return new LootTableProvider(output, Set.of(),
                List.of(new LootTableProvider.SubProviderEntry(ModBlockLootTables::new, LootContextParamSets.BLOCK)),
                registries);
    }
}
`;

const BLOCK_LOOT_TABLES = `package {{PACKAGE_PATH}}.datagen.loot;

import {{PACKAGE_PATH}}.core.registries.ModBlocks;
import java.util.Set;
import net.minecraft.core.Holder;
import net.minecraft.core.HolderLookup;
import net.minecraft.data.loot.BlockLootSubProvider;
import net.minecraft.world.flag.FeatureFlags;
import net.minecraft.world.level.block.Block;

public class ModBlockLootTables extends BlockLootSubProvider {
    public ModBlockLootTables(HolderLookup.Provider registries) {
        super(Set.of(), FeatureFlags.REGISTRY.allFlags(), registries);
    }

    @Override
    protected void generate() {
    }

    @Override
    protected Iterable<Block> getKnownBlocks() {
        return ModBlocks.BLOCKS.getEntries().stream().map(Holder::value).map(Block.class::cast)::iterator;
    }
}
`;

const LANGUAGE_PROVIDER = `package {{PACKAGE_PATH}}.datagen;

import {{PACKAGE_PATH}}.{{MOD_NAME}};
import net.minecraft.data.PackOutput;
import net.neoforged.neoforge.common.data.LanguageProvider;

public class ModLanguageProvider extends LanguageProvider {
    public ModLanguageProvider(PackOutput output, String locale) {
        super(output, {{MOD_NAME}}.MOD_ID, locale);
    }

    @Override
    protected void addTranslations() {
        add("creativetab.{{MOD_ID}}.mod_tab", "{{MOD_NAME}}");
    }
}
`;

/** The creative tab's name, where no language provider writes it. */
const LANGUAGE_FILE = `{
  "creativetab.{{MOD_ID}}.mod_tab": "{{MOD_NAME}}"
}
`;

/** The NeoForge project of a version from the table of real values. */
export function neoforgeTemplateFor(values: NeoForgeVersionValues): ProjectTemplate {
  const { idInProperties } = values;
  const files: TemplateFile[] = [
    { path: 'build.gradle', content: buildGradle(values) },
    { path: 'gradle.properties', content: gradleProperties(values) },
    { path: 'settings.gradle', content: SETTINGS_GRADLE },
    { path: `src/main/resources/META-INF/${values.metadataFile}`, content: modsToml(values) },
    { path: 'src/main/resources/pack.mcmeta', content: packMcmeta(values) },
    { path: `${JAVA_ROOT}/{{MOD_NAME}}.java`, content: mainClass(values.dataGeneration) },
    { path: `${JAVA_ROOT}/core/registries/ModBlocks.java`, content: modBlocks(idInProperties) },
    { path: `${JAVA_ROOT}/core/registries/ModItems.java`, content: modItems(idInProperties) },
    { path: `${JAVA_ROOT}/core/registries/ModCreativeTabs.java`, content: MOD_CREATIVE_TABS },
    ...(values.dataGeneration
      ? [
          { path: `${JAVA_ROOT}/datagen/DataGenerators.java`, content: DATA_GENERATORS },
          { path: `${JAVA_ROOT}/datagen/ModBlockStateProvider.java`, content: BLOCK_STATE_PROVIDER },
          { path: `${JAVA_ROOT}/datagen/ModItemModelProvider.java`, content: ITEM_MODEL_PROVIDER },
          { path: `${JAVA_ROOT}/datagen/ModRecipeProvider.java`, content: RECIPE_PROVIDER },
          { path: `${JAVA_ROOT}/datagen/ModLootTableProvider.java`, content: LOOT_TABLE_PROVIDER },
          { path: `${JAVA_ROOT}/datagen/loot/ModBlockLootTables.java`, content: BLOCK_LOOT_TABLES },
          { path: `${JAVA_ROOT}/datagen/ModLanguageProvider.java`, content: LANGUAGE_PROVIDER },
        ]
      : [{ path: 'src/main/resources/assets/{{MOD_ID}}/lang/en_us.json', content: LANGUAGE_FILE }]),
    { path: 'LICENSE', content: 'This mod is licensed under the MIT License.\n' },
    { path: '.gitignore', content: GITIGNORE },
  ];
  return { id: 'neoforge-1.21', label: `NeoForge ${values.minecraft}`, loader: 'NeoForge', files };
}

/** The NeoForge 1.21.1 project, the one the knowledge context shows. */
export const neoforgeTemplate: ProjectTemplate = neoforgeTemplateFor(neoforgeValuesFor('1.21.1')!);
