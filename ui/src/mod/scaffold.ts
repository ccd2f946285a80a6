// The scaffold every mod the page creates starts from: a template filled with names made from the mod
// details, or the Fabric 1.21.11 project built in code.
import type { ModFilePayload } from '../bridge/records';
import {
  FABRIC_GRADLE_DAEMON_PROPERTIES,
  FABRIC_SETTINGS_GRADLE,
  fabric12110Template,
  fabric1211Template,
  fabricBuildGradle,
  fabricMainClass,
} from './templates/fabric';
import { fabricTemplateFor } from './templates/fabric';
import { neoforgeTemplate, neoforgeTemplateFor } from './templates/neoforge';
import { fabricValuesFor, neoforgeValuesFor, projectAvailability } from './templates/projectValues';
import type { ProjectTemplate } from './templates/types';
import type { PageMod } from './types';

export type { ProjectTemplate, TemplateFile } from './templates/types';

/** The parts of the mod details (the project metadata record) that the scaffold reads. */
export interface ScaffoldDetails {
  name?: string | null;
  author?: string | null;
  description?: string | null;
  website?: string | null;
  license?: string | null;
}

export interface ScaffoldValues {
  displayName: string;
  modClassName: string;
  modDescription: string;
  modid: string;
  author: string;
  authorId: string;
  mavenGroup: string;
  packageBase: string;
  packagePath: string;
}

export const projectTemplates: readonly ProjectTemplate[] = [fabric1211Template, fabric12110Template, neoforgeTemplate];
export { fabric12110Template, fabric1211Template, neoforgeTemplate };

/**
 * The homepage a Fabric 1.21.11 mod names when its details give none: the maker's service at its stable
 * channel's built-in address (the same default the native runtime configuration has).
 */
export const MAKER_SERVICE_ADDRESS = 'https://api.velkor.ai';

/** The seven lines the native build writes when a mod brings no wrapper properties of its own. */
export const GRADLE_WRAPPER_PROPERTIES =
  'distributionBase=GRADLE_USER_HOME\n' +
  'distributionPath=wrapper/dists\n' +
  'distributionUrl=https\\://services.gradle.org/distributions/gradle-9.2.1-bin.zip\n' +
  'networkTimeout=10000\n' +
  'validateDistributionUrl=true\n' +
  'zipStoreBase=GRADLE_USER_HOME\n' +
  'zipStorePath=wrapper/dists\n';

/** "my cool-mod" → "MyCoolMod". */
export function toClassName(text: string): string {
  return String(text ?? '')
    .replace(/[^A-Za-z0-9 ]/g, ' ')
    .split(' ')
    .filter((word) => word.length > 0)
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1).toLowerCase())
    .join('');
}

/** "My Cool Mod!" → "my_cool_mod"; letters outside a–z (accented ones included) are dropped. */
export function toModId(text: string): string {
  return String(text ?? '')
    .toLowerCase()
    .replace(/[^a-z0-9 ]/g, '')
    .trim()
    .replace(/\s+/g, '_');
}

function trimmed(value: string | null | undefined): string {
  return typeof value === 'string' ? value.trim() : '';
}

export function scaffoldValuesFrom(details: ScaffoldDetails | null | undefined): ScaffoldValues {
  const displayName = trimmed(details?.name) || 'MyMod';
  const modClassName = toClassName(displayName) || 'MyMod';
  const modid = toModId(displayName) || 'mymod';
  const modDescription = trimmed(details?.description) || `Mod ${displayName} gerado com o Velkor`;
  const author = trimmed(details?.author) || 'User';
  const authorId = author.toLowerCase().replace(/[^a-z0-9]/g, '') || 'user';
  const mavenGroup = `com.${authorId}`;
  const packageBase = `${mavenGroup}.${modid}`;
  return {
    displayName,
    modClassName,
    modDescription,
    modid,
    author,
    authorId,
    mavenGroup,
    packageBase,
    packagePath: packageBase.replace(/\./g, '/'),
  };
}

const TEMPLATE_TOKEN =
  /\{\{(MOD_NAME|MOD_ID|MOD_VERSION|MOD_DESCRIPTION|MOD_AUTHOR|MAVEN_GROUP|PACKAGE_PATH|MAIN_CLASS|DATAGEN_CLASS)\}\}/g;

/**
 * Free text (the description and the author) lands inside JSON strings and single-quoted Groovy strings;
 * escaping it keeps a quote in the details from breaking fabric.mod.json or build.gradle.
 */
function escaperFor(path: string): (value: string) => string {
  const lower = path.toLowerCase();
  if (lower.endsWith('.json') || lower.endsWith('.mcmeta')) return (value) => JSON.stringify(value).slice(1, -1);
  if (lower.endsWith('.gradle')) return (value) => value.replace(/\\/g, '\\\\').replace(/'/g, "\\'");
  if (lower.endsWith('.properties')) {
    return (value) => value.replace(/\\/g, '\\\\').replace(/\r?\n/g, '\\n');
  }
  return (value) => value;
}

function replaceTokens(text: string, values: ScaffoldValues, inPath: boolean, escape: (value: string) => string) {
  const table: Record<string, string> = {
    MOD_NAME: values.modClassName,
    MOD_ID: values.modid,
    MOD_VERSION: '1.0.0',
    MOD_DESCRIPTION: values.modDescription,
    MOD_AUTHOR: values.author,
    MAVEN_GROUP: values.mavenGroup,
    PACKAGE_PATH: inPath ? values.packagePath : values.packageBase,
    MAIN_CLASS: `${values.packageBase}.${values.modClassName}`,
    DATAGEN_CLASS: `${values.packageBase}.${values.modClassName}DataGenerator`,
  };
  // One pass over the text, so a value that itself reads like a token is never replaced again.
  return text.replace(TEMPLATE_TOKEN, (_match, name: string) => (inPath ? table[name] : escape(table[name])));
}

function renamedPath(path: string, values: ScaffoldValues): string {
  if (path === 'src/main/java/com/example/TemplateMod.java') {
    return `src/main/java/${values.packagePath}/${values.modClassName}.java`;
  }
  if (path === 'src/main/java/com/example/TemplateModDataGenerator.java') {
    return `src/main/java/${values.packagePath}/${values.modClassName}DataGenerator.java`;
  }
  if (path === 'src/main/resources/template-mod.mixins.json') return `src/main/resources/${values.modid}.mixins.json`;
  return path;
}

export function fillProjectTemplate(template: ProjectTemplate, details: ScaffoldDetails | null | undefined): PageMod {
  const values = scaffoldValuesFrom(details);
  const files: ModFilePayload[] = template.files.map((file) => {
    const path = renamedPath(
      replaceTokens(file.path, values, true, (value) => value),
      values,
    );
    return { path, content: replaceTokens(file.content, values, false, escaperFor(path)) };
  });
  return {
    name: values.displayName,
    modid: values.modid,
    description: values.modDescription,
    files,
    timestamp: Date.now(),
  };
}

function groovyQuoted(value: string): string {
  return `'${value.replace(/\\/g, '\\\\').replace(/'/g, "\\'")}'`;
}

/** The Fabric 1.21.11 project: Mojang mappings, split client sources and the Gradle 9.2.1 wrapper. */
export function scaffoldFabric1211(details: ScaffoldDetails | null | undefined): PageMod {
  const values = scaffoldValuesFrom(details);
  const { displayName, modClassName, modid, author, authorId } = values;
  const packageName = `com.${authorId}.${modid}`;
  const homepage = trimmed(details?.website) || MAKER_SERVICE_ADDRESS;
  const license = trimmed(details?.license) || 'MIT';

  const settingsGradle = `${FABRIC_SETTINGS_GRADLE}
rootProject.name = ${groovyQuoted(displayName)}
`;

  const toolchain = fabricValuesFor('1.21.11')!;
  const gradleProperties = `${FABRIC_GRADLE_DAEMON_PROPERTIES}
minecraft_version=${toolchain.minecraft}
loader_version=${toolchain.loader}
loom_version=${toolchain.loom}
fabric_version=${toolchain.fabricApi}

mod_version=1.0.0
maven_group=com.${authorId}
archives_base_name=${modid}
`;

  const buildGradle = fabricBuildGradle({
    loomPlugin: `    id 'fabric-loom' version "\${loom_version}"`,
    repositories: '    mavenCentral()\n',
    setup: `loom {
    splitEnvironmentSourceSets()

    mods {
        "${modid}" {
            sourceSet sourceSets.main
            sourceSet sourceSets.client
        }
    }
}
`,
    dependencies: `    minecraft "com.mojang:minecraft:\${minecraft_version}"
    mappings loom.officialMojangMappings()
    modImplementation "net.fabricmc:fabric-loader:\${loader_version}"
    modImplementation "net.fabricmc.fabric-api:fabric-api:\${fabric_version}"
`,
    licenceInJar: false,
    explained: false,
  });

  const packMcmeta = JSON.stringify({ pack: { pack_format: 61, description: `${displayName} resources` } }, null, 2);

  const fabricModJson = JSON.stringify(
    {
      schemaVersion: 1,
      id: modid,
      version: '${version}',
      name: displayName,
      description: values.modDescription,
      authors: [author, 'velkor'],
      contact: { homepage },
      license,
      environment: '*',
      entrypoints: { main: [`${packageName}.${modClassName}`] },
      depends: {
        fabricloader: `>=${toolchain.loader}`,
        minecraft: `~${toolchain.minecraft}`,
        java: `>=${toolchain.java}`,
        'fabric-api': '*',
      },
    },
    null,
    2,
  );

  const mainClass = fabricMainClass(packageName, modClassName, modid, JSON.stringify(`Initializing ${displayName}`));

  const lang = JSON.stringify({ [`itemGroup.${modid}`]: displayName }, null, 2);

  return {
    name: displayName,
    modid,
    description: values.modDescription,
    files: [
      { path: 'settings.gradle', content: settingsGradle },
      { path: 'gradle.properties', content: gradleProperties },
      { path: 'build.gradle', content: buildGradle },
      { path: 'gradle/wrapper/gradle-wrapper.properties', content: GRADLE_WRAPPER_PROPERTIES },
      { path: 'src/main/resources/pack.mcmeta', content: packMcmeta },
      { path: 'src/main/resources/fabric.mod.json', content: fabricModJson },
      { path: `src/main/java/${packageName.replace(/\./g, '/')}/${modClassName}.java`, content: mainClass },
      { path: `src/main/resources/assets/${modid}/lang/en_us.json`, content: lang },
      { path: `src/main/resources/assets/${modid}/lang/pt_br.json`, content: lang },
    ],
    timestamp: Date.now(),
  };
}

/**
 * The base of every new mod: the built-in 1.21.11 project, or the loader's template filled with the real
 * values of the version. Where no project of that loader and version can be had, it fails with the text
 * that says why, rather than writing a project of another loader or version.
 */
export function scaffoldModProject(
  details: ScaffoldDetails | null | undefined,
  version: string,
  loader: string,
): PageMod {
  const availability = projectAvailability(version, loader);
  if (!availability.available) throw new Error(availability.message);
  const game = String(version).trim();
  if (String(loader).trim().toLowerCase() === 'neoforge') {
    return fillProjectTemplate(neoforgeTemplateFor(neoforgeValuesFor(game)!), details);
  }
  if (game === '1.21.11') return scaffoldFabric1211(details);
  return fillProjectTemplate(fabricTemplateFor(fabricValuesFor(game)!), details);
}
