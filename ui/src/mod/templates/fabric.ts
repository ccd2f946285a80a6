// The two Fabric templates (1.21.1 and 1.21.10). They share every file but parts of the build script, the
// properties and the game dependency of fabric.mod.json, so both are built from one set of parts; the
// built-in 1.21.11 project (scaffold.ts) builds its settings, build script and entry point from them too.
import {
  FABRIC_LOADER_VERSION,
  FABRIC_LOOM_VERSION,
  fabricValuesFor,
  type FabricVersionValues,
  type JavaRelease,
} from './projectValues';
import { GITIGNORE, type ProjectTemplate, type TemplateFile } from './types';

/** The settings script's plugin repositories; the built-in 1.21.11 project adds its root project's name. */
export const FABRIC_SETTINGS_GRADLE = `pluginManagement {
    repositories {
        maven {
            name = 'Fabric'
            url = 'https://maven.fabricmc.net/'
        }
        mavenCentral()
        gradlePluginPortal()
    }
}
`;

/** The Gradle daemon lines every Fabric project's gradle.properties starts with. */
export const FABRIC_GRADLE_DAEMON_PROPERTIES = `org.gradle.jvmargs=-Xmx1G
org.gradle.parallel=true
org.gradle.configuration-cache=false
`;

/** What sets one Fabric build script apart from another; the rest of the script is the same in all. */
export interface FabricBuildScript {
  /** The Loom plugin's line (with a comment line before it where wanted), indented. */
  loomPlugin: string;
  /** The lines inside `repositories { }`, indented; empty for none. */
  repositories: string;
  /** The block between the repositories and the dependencies. */
  setup: string;
  /** The lines inside `dependencies { }`, indented. */
  dependencies: string;
  /** Whether the jar carries the licence, renamed after the mod. */
  licenceInJar: boolean;
  /** Whether the script explains its steps in comments. */
  explained: boolean;
  /** The Java release the sources are compiled for; 21 when not given. */
  java?: JavaRelease;
}

/** Gradle's name of a Java release: VERSION_1_8 for Java 8, VERSION_17 and so on after. */
function javaVersionName(java: JavaRelease): string {
  return java === 8 ? 'VERSION_1_8' : `VERSION_${java}`;
}

export function fabricBuildGradle(script: FabricBuildScript): string {
  const note = (indent: string, text: string) => (script.explained ? `${indent}// ${text}\n` : '');
  const java = script.java ?? 21;
  const jar = script.licenceInJar
    ? `jar {
    inputs.property "archivesName", project.base.archivesName

${note('    ', 'The licence travels inside the jar, named after the mod.')}    from("LICENSE") {
        rename { "\${it}_\${inputs.properties.archivesName}" }
    }
}

`
    : '';
  return `plugins {
${script.loomPlugin}
    id 'maven-publish'
}

version = project.mod_version
group = project.maven_group

base {
    archivesName = project.archives_base_name
}

repositories {
${script.repositories}}

${script.setup}
dependencies {
${script.dependencies}}

processResources {
    inputs.property "version", project.version

    filesMatching("fabric.mod.json") {
        expand "version": inputs.properties.version
    }
}

tasks.withType(JavaCompile).configureEach {
${note('    ', `The game runs on Java ${java}.`)}    it.options.release = ${java}
}

java {
${note('    ', 'Also publish a sources jar.')}    withSourcesJar()

    sourceCompatibility = JavaVersion.${javaVersionName(java)}
    targetCompatibility = JavaVersion.${javaVersionName(java)}
}

${jar}publishing {
    publications {
        create("mavenJava", MavenPublication) {
            artifactId = project.archives_base_name
            from components.java
        }
    }
    repositories {
${note('        ', 'Where to publish, for example a local or remote Maven repository.')}    }
}
`;
}

function dataGeneration(explained: boolean): string {
  const note = explained ? '    // Data generation runs on the client side, so client-only providers work too.\n' : '';
  return `fabricApi {
${note}    configureDataGeneration {
        client = true
    }
}
`;
}

function yarnBuildGradle(java: JavaRelease, withDataGeneration: boolean): string {
  return fabricBuildGradle({
    loomPlugin: `    id 'fabric-loom' version '${FABRIC_LOOM_VERSION}'`,
    repositories: '',
    setup: withDataGeneration ? dataGeneration(false) : '',
    dependencies: `    minecraft "com.mojang:minecraft:\${minecraft_version}"
    mappings "net.fabricmc:yarn:\${yarn_mappings}:v2"
    modImplementation "net.fabricmc:fabric-loader:\${loader_version}"
    modImplementation "net.fabricmc.fabric-api:fabric-api:\${fabric_api_version}"
`,
    licenceInJar: true,
    explained: false,
    java,
  });
}

const BUILD_GRADLE_1_21_1 = fabricBuildGradle({
  loomPlugin: "    id 'fabric-loom' version '1.14-SNAPSHOT'",
  repositories: '',
  setup: dataGeneration(false),
  dependencies: `    minecraft "com.mojang:minecraft:\${minecraft_version}"
    mappings "net.fabricmc:yarn:\${yarn_mappings}:v2"
    modImplementation "net.fabricmc:fabric-loader:\${loader_version}"
    modImplementation "net.fabricmc.fabric-api:fabric-api:\${fabric_api_version}"
`,
  licenceInJar: true,
  explained: false,
});

const BUILD_GRADLE_1_21_10 = fabricBuildGradle({
  loomPlugin: `    // Loom with remapping: the Yarn-named sources are remapped to the game's names when the jar is built.
    id 'net.fabricmc.fabric-loom-remap' version "\${loom_version}"`,
  repositories:
    "    // Extra Maven repositories for dependencies go here; Loom adds the game's and Fabric's on its own.\n",
  setup: dataGeneration(true),
  dependencies: `    // Versions come from gradle.properties.
    minecraft "com.mojang:minecraft:\${project.minecraft_version}"
    mappings "net.fabricmc:yarn:\${project.yarn_mappings}:v2"
    modImplementation "net.fabricmc:fabric-loader:\${project.loader_version}"

    // Fabric API: the hooks most mods need.
    modImplementation "net.fabricmc.fabric-api:fabric-api:\${project.fabric_api_version}"
`,
  licenceInJar: true,
  explained: true,
});

/** The gradle.properties of a Yarn-mapped project of the version, with the toolchain its row names. */
export function fabricGradleProperties(values: FabricVersionValues): string {
  return `# Memory for Gradle
${FABRIC_GRADLE_DAEMON_PROPERTIES}
# Fabric (see https://fabricmc.net/develop)
minecraft_version=${values.minecraft}
yarn_mappings=${values.yarn}
loader_version=${values.loader}
loom_version=${values.loom}

# Mod
mod_version={{MOD_VERSION}}
maven_group={{MAVEN_GROUP}}
archives_base_name={{MOD_ID}}

# Dependencies
fabric_api_version=${values.fabricApi}
`;
}

function fabricModJson(minecraftRange: string, java: JavaRelease = 21, dataGeneration = true): string {
  return `{
  "schemaVersion": 1,
  "id": "{{MOD_ID}}",
  "version": "\${version}",
  "name": "{{MOD_NAME}}",
  "description": "{{MOD_DESCRIPTION}}",
  "authors": [
    "{{MOD_AUTHOR}}"
  ],
  "contact": {
    "homepage": "",
    "sources": ""
  },
  "license": "CC0-1.0",
  "icon": "assets/{{MOD_ID}}/icon.png",
  "environment": "*",
  "entrypoints": {
    "main": [
      "{{MAIN_CLASS}}"
    ]${
      dataGeneration
        ? `,
    "fabric-datagen": [
      "{{DATAGEN_CLASS}}"
    ]`
        : ''
    }
  },
  "mixins": [
    "{{MOD_ID}}.mixins.json"
  ],
  "depends": {
    "fabricloader": ">=${FABRIC_LOADER_VERSION}",
    "minecraft": "${minecraftRange}",
    "java": ">=${java}",
    "fabric-api": "*"
  }
}`;
}

const mixinsJson = (java: JavaRelease) => `{
  "required": true,
  "package": "{{MAVEN_GROUP}}.{{MOD_ID}}.mixin",
  "compatibilityLevel": "JAVA_${java}",
  "mixins": [],
  "injectors": {
    "defaultRequire": 1
  }
}`;

/** The mod's entry point; the arguments are Java source text (tokens or names). */
export function fabricMainClass(packageName: string, className: string, modId: string, greeting: string): string {
  return `package ${packageName};

import net.fabricmc.api.ModInitializer;
import org.slf4j.Logger;
import org.slf4j.LoggerFactory;

public class ${className} implements ModInitializer {
    public static final String MOD_ID = "${modId}";
    public static final Logger LOGGER = LoggerFactory.getLogger(MOD_ID);

    @Override
    public void onInitialize() {
        LOGGER.info(${greeting});
    }
}
`;
}

const MAIN_CLASS = fabricMainClass(
  '{{MAVEN_GROUP}}.{{MOD_ID}}',
  '{{MOD_NAME}}',
  '{{MOD_ID}}',
  '"Initializing {{MOD_NAME}}!"',
);

/** The entry point of a game before 1.18, which logs through Log4j (SLF4J came with 1.18). */
const LOG4J_MAIN_CLASS = `package {{MAVEN_GROUP}}.{{MOD_ID}};

import net.fabricmc.api.ModInitializer;
import org.apache.logging.log4j.LogManager;
import org.apache.logging.log4j.Logger;

public class {{MOD_NAME}} implements ModInitializer {
    public static final String MOD_ID = "{{MOD_ID}}";
    public static final Logger LOGGER = LogManager.getLogger(MOD_ID);

    @Override
    public void onInitialize() {
        LOGGER.info("Initializing {{MOD_NAME}}!");
    }
}
`;

const DATAGEN_CLASS = `package {{MAVEN_GROUP}}.{{MOD_ID}};

import net.fabricmc.fabric.api.datagen.v1.DataGeneratorEntrypoint;
import net.fabricmc.fabric.api.datagen.v1.FabricDataGenerator;

public class {{MOD_NAME}}DataGenerator implements DataGeneratorEntrypoint {
    @Override
    public void onInitializeDataGenerator(FabricDataGenerator fabricDataGenerator) {
        FabricDataGenerator.Pack pack = fabricDataGenerator.createPack();
    }
}
`;

const CC0_LICENSE = `CC0 1.0 Universal: to the extent possible under law, the author has waived all copyright and related
or neighboring rights to this mod. See https://creativecommons.org/publicdomain/zero/1.0/ for the full text.
`;

function fabricFiles(
  buildGradle: string,
  properties: string,
  minecraftRange: string,
  java: JavaRelease = 21,
  dataGeneration = true,
): TemplateFile[] {
  return [
    { path: 'build.gradle', content: buildGradle },
    { path: 'gradle.properties', content: properties },
    { path: 'settings.gradle', content: FABRIC_SETTINGS_GRADLE },
    { path: 'src/main/resources/fabric.mod.json', content: fabricModJson(minecraftRange, java, dataGeneration) },
    { path: 'src/main/resources/template-mod.mixins.json', content: mixinsJson(java) },
    { path: 'src/main/java/com/example/TemplateMod.java', content: java === 8 ? LOG4J_MAIN_CLASS : MAIN_CLASS },
    ...(dataGeneration
      ? [{ path: 'src/main/java/com/example/TemplateModDataGenerator.java', content: DATAGEN_CLASS }]
      : []),
    { path: 'LICENSE', content: CC0_LICENSE },
    { path: '.gitignore', content: GITIGNORE },
  ];
}

export const fabric1211Template: ProjectTemplate = {
  id: 'fabric-1.21.1',
  label: 'Fabric 1.21.1',
  loader: 'Fabric',
  files: fabricFiles(BUILD_GRADLE_1_21_1, fabricGradleProperties(fabricValuesFor('1.21.1')!), '~1.21.1'),
};

export const fabric12110Template: ProjectTemplate = {
  id: 'fabric-1.21.10',
  label: 'Fabric 1.21.10',
  loader: 'Fabric',
  files: fabricFiles(BUILD_GRADLE_1_21_10, fabricGradleProperties(fabricValuesFor('1.21.10')!), '~1.21.10'),
};

/**
 * The Yarn-mapped Fabric project of a version, from the table of real values: the 1.21.1 template's files
 * with that version's game, Yarn build, Fabric API, Java release and game dependency.
 */
export function fabricTemplateFor(values: FabricVersionValues): ProjectTemplate {
  if (values.minecraft === '1.21.1') return fabric1211Template;
  if (values.minecraft === '1.21.10') return fabric12110Template;
  return {
    id: 'fabric-1.21.1',
    label: `Fabric ${values.minecraft}`,
    loader: 'Fabric',
    files: fabricFiles(
      yarnBuildGradle(values.java, values.dataGeneration),
      fabricGradleProperties(values),
      `~${values.minecraft}`,
      values.java,
      values.dataGeneration,
    ),
  };
}
