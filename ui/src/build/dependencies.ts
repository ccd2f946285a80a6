// The dependency editor: a few known libraries added to or removed from the root build file and
// gradle.properties of a mod, as a new mod object.
import type { GeneratedModPayload } from '../bridge/records';
import { gradlePropertyLine, setGradleProperty } from '../mod/gradleProperties';
import { slashPath } from '../mod/checks/prevalidation';
import { escapeRegExp } from '../lib/text';
import { FABRIC_VERSION_VALUES, fabricValuesFor } from '../mod/templates/projectValues';
import { DEFAULT_GAME_VERSION } from '../mod/versions';

export interface DependencyRow {
  id: string;
  label: string;
  loader: 'Fabric' | 'NeoForge';
  description: string;
  coordinates: string;
  propertyKey: string;
  defaultVersion: string;
  versionsByMinecraft: Record<string, string>;
  /** The Maven repository the library is published in; none for one the loader's plugin adds itself. */
  repository: { name: string; url: string } | null;
}

export const dependencyCatalogue: readonly DependencyRow[] = [
  {
    id: 'fabric-api',
    label: 'Fabric API',
    loader: 'Fabric',
    description: 'APIs oficiais da comunidade Fabric.',
    coordinates: 'net.fabricmc.fabric-api:fabric-api',
    propertyKey: 'fabric_api_version_ext',
    defaultVersion: fabricValuesFor(DEFAULT_GAME_VERSION)!.fabricApi,
    // Fabric API of every version the program makes projects of, from the same table as its projects.
    versionsByMinecraft: Object.fromEntries(FABRIC_VERSION_VALUES.map((row) => [row.minecraft, row.fabricApi])),
    repository: null,
  },
  {
    id: 'modmenu',
    label: 'Mod Menu',
    loader: 'Fabric',
    description: 'Lista de mods no menu principal.',
    coordinates: 'com.terraformersmc:modmenu',
    propertyKey: 'modmenu_version',
    defaultVersion: '11.0.1',
    versionsByMinecraft: { '1.21.10': '11.0.1', '1.21.11': '11.0.2' },
    repository: { name: 'TerraformersMC', url: 'https://maven.terraformersmc.com/releases/' },
  },
  {
    id: 'cloth-config',
    label: 'Cloth Config',
    loader: 'Fabric',
    description: 'Tela de configuração para mods Fabric.',
    coordinates: 'me.shedaniel.cloth:cloth-config-fabric',
    propertyKey: 'cloth_config_version',
    defaultVersion: '15.0.140',
    versionsByMinecraft: { '1.21.10': '15.0.140', '1.21.11': '15.0.141' },
    repository: { name: 'Shedaniel', url: 'https://maven.shedaniel.me/' },
  },
  {
    id: 'geckolib-neoforge',
    label: 'GeckoLib',
    loader: 'NeoForge',
    description: 'Biblioteca de animação para entidades/modelos.',
    coordinates: 'software.bernie.geckolib:geckolib-neoforge',
    propertyKey: 'geckolib_version',
    defaultVersion: '4.6.6',
    versionsByMinecraft: { '1.21.1': '4.6.6' },
    repository: { name: 'GeckoLib', url: 'https://dl.cloudsmith.io/public/geckolib3/geckolib/maven/' },
  },
];

export const NO_BUILD_FILES_WARNING =
  'Projeto sem build.gradle/gradle.properties; não foi possível aplicar dependências.';
export const NOTHING_CHANGED_WARNING = 'Nenhuma alteração necessária nas dependências.';

export function catalogueFor(loader: string): DependencyRow[] {
  const wanted = String(loader ?? '').toLowerCase();
  return dependencyCatalogue.filter((row) => row.loader.toLowerCase() === wanted);
}

function rootBuildFileIndex(mod: GeneratedModPayload | null): number {
  return (mod?.files ?? []).findIndex((file) => {
    const path = slashPath(file.path).toLowerCase();
    return path === 'build.gradle' || path === 'build.gradle.kts';
  });
}

/** The keys real projects name a library's version with besides the catalogue's, most used first. */
const OTHER_PROPERTY_KEYS: Readonly<Record<string, readonly string[]>> = {
  'fabric-api': ['fabric_version', 'fabric_api_version'],
};

/** The gradle.properties key a dependency line reads: `${key}`, `${project.key}`, `property("key")`, `$key`. */
function keyOfLine(line: string, coordinates: string): string | null {
  const rest = line.slice(line.indexOf(coordinates) + coordinates.length);
  const called = /^:\$\{\s*(?:project\.)?(?:property|findProperty)\(\s*["']([\w.-]+)["']\s*\)/.exec(rest);
  const named = /^:\$\{?\s*(?:project\.)?(?:ext\.)?([A-Za-z_]\w*)/.exec(rest);
  return called?.[1] ?? named?.[1] ?? null;
}

/**
 * The key a row's version goes under in this project: the one its build file's line for the library reads,
 * else one of the row's usual keys that gradle.properties has, else the catalogue's.
 */
export function propertyKeyIn(row: DependencyRow, mod: GeneratedModPayload | null): string {
  const build = mod?.files[rootBuildFileIndex(mod)];
  const line = build?.content.split('\n').find((text) => text.includes(`${row.coordinates}:`));
  const read = line ? keyOfLine(line, row.coordinates) : null;
  if (read) return read;
  const properties = mod?.files.find((file) => slashPath(file.path).toLowerCase() === 'gradle.properties');
  const keys = [row.propertyKey, ...(OTHER_PROPERTY_KEYS[row.id] ?? [])];
  return keys.find((key) => properties && gradlePropertyLine(key).test(properties.content)) ?? row.propertyKey;
}

export function installedDependencies(mod: GeneratedModPayload | null, loader: string): string[] {
  const build = mod?.files[rootBuildFileIndex(mod)];
  if (!build) return [];
  return catalogueFor(loader)
    .filter((row) => build.content.includes(row.coordinates))
    .map((row) => row.id);
}

/**
 * The line that declares a row. NeoForge's Gradle plugin has no `modImplementation` configuration, so its
 * projects get `implementation`; a Kotlin build script reads a gradle.properties key through `property`,
 * since `${key}` there names a Kotlin variable that does not exist.
 */
export function dependencyLine(row: DependencyRow, loader: string, kotlin: boolean, key = row.propertyKey): string {
  const configuration = String(loader ?? '').toLowerCase() === 'neoforge' ? 'implementation' : 'modImplementation';
  return kotlin
    ? `    ${configuration}("${row.coordinates}:\${property("${key}")}")`
    : `    ${configuration} "${row.coordinates}:\${${key}}"`;
}

function addDependencyLine(text: string, line: string): string {
  if (text.split('\n').some((existing) => existing.trim() === line.trim())) return text;
  const block = /dependencies\s*\{/.exec(text);
  if (block) {
    const end = block.index + block[0].length;
    return `${text.slice(0, end)}\n${line}${text.slice(end)}`;
  }
  return `${text.replace(/\s+$/, '')}\n\ndependencies {\n${line}\n}\n`;
}

/** The line that names a row's Maven repository inside `repositories { }`. */
export function repositoryLine(repository: { name: string; url: string }, kotlin: boolean): string {
  return kotlin
    ? `    maven("${repository.url}") { name = "${repository.name}" }`
    : `    maven { name = '${repository.name}'; url = '${repository.url}' }`;
}

/**
 * The repository in the script's own top-level `repositories { }` (a block at the start of a line; the ones
 * inside `pluginManagement` or `publishing` are indented), made before the dependencies when there is none. A
 * script that names the address already is left alone.
 */
function addRepositoryLine(text: string, repository: { name: string; url: string }, kotlin: boolean): string {
  if (text.includes(repository.url)) return text;
  const line = repositoryLine(repository, kotlin);
  const block = /^repositories\s*\{/m.exec(text);
  if (block) {
    const end = block.index + block[0].length;
    return `${text.slice(0, end)}\n${line}${text.slice(end)}`;
  }
  const dependencies = /^dependencies\s*\{/m.exec(text);
  const created = `repositories {\n${line}\n}\n\n`;
  if (dependencies) return `${text.slice(0, dependencies.index)}${created}${text.slice(dependencies.index)}`;
  return `${text.replace(/\s+$/, '')}\n\n${created.trimEnd()}\n`;
}

/** Removes the repository lines a row added, unless another library of the script still comes from there. */
function removeRepositoryLine(text: string, row: DependencyRow): string {
  const { repository } = row;
  if (!repository) return text;
  const stillUsed = dependencyCatalogue.some(
    (other) => other.id !== row.id && other.repository?.url === repository.url && text.includes(other.coordinates),
  );
  if (stillUsed) return text;
  const ours = new Set([repositoryLine(repository, false).trim(), repositoryLine(repository, true).trim()]);
  return text
    .split('\n')
    .filter((line) => !ours.has(line.trim()))
    .join('\n');
}

export interface DependencySelection {
  loader: string;
  minecraftVersion: string;
  selectedDependencyIds: Iterable<string>;
}

export interface DependencyApplyResult<T extends GeneratedModPayload> {
  mod: T;
  added: string[];
  removed: string[];
  warnings: string[];
}

export function applyDependencySelection<T extends GeneratedModPayload>(
  mod: T,
  { loader, minecraftVersion, selectedDependencyIds }: DependencySelection,
): DependencyApplyResult<T> {
  const buildIndex = rootBuildFileIndex(mod);
  const propertiesIndex = mod.files.findIndex((file) => slashPath(file.path).toLowerCase() === 'gradle.properties');
  if (buildIndex < 0 || propertiesIndex < 0) return { mod, added: [], removed: [], warnings: [NO_BUILD_FILES_WARNING] };

  const buildFile = mod.files[buildIndex];
  const kotlin = slashPath(buildFile.path).toLowerCase().endsWith('.kts');
  let build = buildFile.content;
  let properties = mod.files[propertiesIndex].content;
  const selected = new Set(selectedDependencyIds);
  const installed = new Set(installedDependencies(mod, loader));
  const added: string[] = [];
  const removed: string[] = [];

  for (const row of catalogueFor(loader)) {
    const key = propertyKeyIn(row, mod);
    if (selected.has(row.id) && !installed.has(row.id)) {
      properties = setGradleProperty(properties, key, row.versionsByMinecraft[minecraftVersion] ?? row.defaultVersion);
      build = addDependencyLine(build, dependencyLine(row, loader, kotlin, key));
      if (row.repository) build = addRepositoryLine(build, row.repository, kotlin);
      added.push(row.id);
    } else if (!selected.has(row.id) && installed.has(row.id)) {
      build = build
        .split('\n')
        .filter((line) => !line.includes(row.coordinates))
        .join('\n');
      build = removeRepositoryLine(build, row);
      // The key goes with the library unless something else still reads it (an expanded fabric.mod.json).
      const stillRead = [
        build,
        ...mod.files
          .filter((_file, index) => index !== buildIndex && index !== propertiesIndex)
          .map((file) => file.content),
      ].some((text) => new RegExp(`\\b${escapeRegExp(key)}\\b`).test(text));
      if (!stillRead) {
        const keyLine = gradlePropertyLine(key);
        properties = properties
          .split('\n')
          .filter((line) => !keyLine.test(line))
          .join('\n');
      }
      removed.push(row.id);
    }
  }

  if (build === buildFile.content && properties === mod.files[propertiesIndex].content) {
    return { mod, added, removed, warnings: [NOTHING_CHANGED_WARNING] };
  }
  const files = mod.files.map((file, index) => {
    if (index === buildIndex) return { ...file, content: build };
    if (index === propertiesIndex) return { ...file, content: properties };
    return file;
  });
  return { mod: { ...mod, files, timestamp: Date.now() }, added, removed, warnings: [] };
}
