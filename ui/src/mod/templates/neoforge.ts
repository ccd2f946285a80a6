// The NeoForge template, used for every NeoForge version: registries for blocks, items and one creative tab,
// and the data generators wired to the mod event bus.
import { GITIGNORE, type ProjectTemplate, type TemplateFile } from './types';

const BUILD_GRADLE = `plugins {
    id 'java-library'
    id 'net.neoforged.neoforgegradle' version '7.0.156'
    id 'maven-publish'
}

repositories {
    mavenLocal()
    mavenCentral()
    maven {
        name = 'ParchmentMC'
        url = 'https://maven.parchmentmc.org'
    }
}

base {
    archivesName = '{{MOD_ID}}'
}

java.toolchain.languageVersion = JavaLanguageVersion.of(21)

neoForge {
    version = '1.21.1-7.0.1'

    mods {
        '{{MOD_ID}}' {
            sourceSet(sourceSets.main)
        }
    }

    runs {
        client {
            client()
            systemProperty 'neoforge.enabledGameTestNamespaces', '{{MOD_ID}}'
        }

        server {
            server()
            systemProperty 'neoforge.enabledGameTestNamespaces', '{{MOD_ID}}'
        }

        data {
            data()
            programArguments.addAll '--mod', '{{MOD_ID}}', '--all', '--output', file('src/generated/resources/').getAbsolutePath(), '--existing', file('src/main/resources/').getAbsolutePath()
        }
    }
}

sourceSets.main.resources {
    srcDir 'src/generated/resources'
}

dependencies {
}

tasks.withType(ProcessResources).configureEach {
    var replaceProperties = [
            minecraft_version_range: '[1.21.1, 1.22)',
            neo_version_range      : '[7.0,)',
            loader_version_range   : '[2,)',
            mod_id                 : '{{MOD_ID}}',
            mod_name               : '{{MOD_NAME}}',
            mod_license            : 'MIT',
            mod_version            : project.version,
            mod_authors            : '{{MOD_AUTHOR}}',
            mod_description        : '{{MOD_DESCRIPTION}}',
    ]
    inputs.properties replaceProperties

    filesMatching(['META-INF/neoforge.mods.toml']) {
        expand replaceProperties
    }
}

jar {
    manifest {
        attributes([
                'Specification-Title'     : '{{MOD_ID}}',
                'Specification-Vendor'    : '{{MOD_AUTHOR}}',
                'Specification-Version'   : '1',
                'Implementation-Title'    : project.name,
                'Implementation-Version'  : project.version,
                'Implementation-Vendor'   : '{{MOD_AUTHOR}}',
                'Implementation-Timestamp': new Date().format("yyyy-MM-dd'T'HH:mm:ssZ"),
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

const GRADLE_PROPERTIES = `org.gradle.jvmargs=-Xmx3G
org.gradle.parallel=true

version={{MOD_VERSION}}
group={{MAVEN_GROUP}}
`;

const SETTINGS_GRADLE = `pluginManagement {
    repositories {
        maven {
            name = 'NeoForged'
            url = 'https://maven.neoforged.net/releases'
        }
        mavenCentral()
        gradlePluginPortal()
    }
}

plugins {
    id 'org.gradle.toolchains.foojay-resolver-convention' version '0.8.0'
}

rootProject.name = '{{MOD_NAME}}'
`;

const MODS_TOML = `modLoader="javafml"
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

const PACK_MCMETA = `{
  "pack": {
    "description": "Resources for {{MOD_NAME}}",
    "pack_format": 34
  }
}`;

const JAVA_ROOT = 'src/main/java/{{PACKAGE_PATH}}';

const MAIN_CLASS = `package {{PACKAGE_PATH}};

import {{PACKAGE_PATH}}.core.registries.ModBlocks;
import {{PACKAGE_PATH}}.core.registries.ModCreativeTabs;
import {{PACKAGE_PATH}}.core.registries.ModItems;
import {{PACKAGE_PATH}}.datagen.DataGenerators;
import net.neoforged.bus.api.IEventBus;
import net.neoforged.fml.common.Mod;

@Mod({{MOD_NAME}}.MOD_ID)
public class {{MOD_NAME}} {
    public static final String MOD_ID = "{{MOD_ID}}";

    public {{MOD_NAME}}(IEventBus modEventBus) {
        ModBlocks.BLOCKS.register(modEventBus);
        ModItems.ITEMS.register(modEventBus);
        ModCreativeTabs.CREATIVE_TABS.register(modEventBus);
        modEventBus.addListener(DataGenerators::gatherData);
    }
}
`;

const MOD_BLOCKS = `package {{PACKAGE_PATH}}.core.registries;

import {{PACKAGE_PATH}}.{{MOD_NAME}};
import net.neoforged.neoforge.registries.DeferredRegister;

public final class ModBlocks {
    public static final DeferredRegister.Blocks BLOCKS = DeferredRegister.createBlocks({{MOD_NAME}}.MOD_ID);

    private ModBlocks() {}
}
`;

const MOD_ITEMS = `package {{PACKAGE_PATH}}.core.registries;

import {{PACKAGE_PATH}}.{{MOD_NAME}};
import net.neoforged.neoforge.registries.DeferredRegister;

public final class ModItems {
    public static final DeferredRegister.Items ITEMS = DeferredRegister.createItems({{MOD_NAME}}.MOD_ID);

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

const files: TemplateFile[] = [
  { path: 'build.gradle', content: BUILD_GRADLE },
  { path: 'gradle.properties', content: GRADLE_PROPERTIES },
  { path: 'settings.gradle', content: SETTINGS_GRADLE },
  { path: 'src/main/resources/META-INF/neoforge.mods.toml', content: MODS_TOML },
  { path: 'src/main/resources/pack.mcmeta', content: PACK_MCMETA },
  { path: `${JAVA_ROOT}/{{MOD_NAME}}.java`, content: MAIN_CLASS },
  { path: `${JAVA_ROOT}/core/registries/ModBlocks.java`, content: MOD_BLOCKS },
  { path: `${JAVA_ROOT}/core/registries/ModItems.java`, content: MOD_ITEMS },
  { path: `${JAVA_ROOT}/core/registries/ModCreativeTabs.java`, content: MOD_CREATIVE_TABS },
  { path: `${JAVA_ROOT}/datagen/DataGenerators.java`, content: DATA_GENERATORS },
  { path: `${JAVA_ROOT}/datagen/ModBlockStateProvider.java`, content: BLOCK_STATE_PROVIDER },
  { path: `${JAVA_ROOT}/datagen/ModItemModelProvider.java`, content: ITEM_MODEL_PROVIDER },
  { path: `${JAVA_ROOT}/datagen/ModRecipeProvider.java`, content: RECIPE_PROVIDER },
  { path: `${JAVA_ROOT}/datagen/ModLootTableProvider.java`, content: LOOT_TABLE_PROVIDER },
  { path: `${JAVA_ROOT}/datagen/loot/ModBlockLootTables.java`, content: BLOCK_LOOT_TABLES },
  { path: `${JAVA_ROOT}/datagen/ModLanguageProvider.java`, content: LANGUAGE_PROVIDER },
  { path: 'LICENSE', content: 'This mod is licensed under the MIT License.\n' },
  { path: '.gitignore', content: GITIGNORE },
];

export const neoforgeTemplate: ProjectTemplate = {
  id: 'neoforge-1.21',
  label: 'NeoForge 1.21.x',
  loader: 'NeoForge',
  files,
};
