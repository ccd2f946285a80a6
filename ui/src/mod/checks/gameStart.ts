// What Gradle builds without a word and the game then refuses, or silently leaves out, when it starts: a mod
// id the loader refuses, an `@Mod` that names no mod of the metadata, a dependency on another game version,
// mixin configurations and classes the mod lacks, a metadata file without its required keys or of another
// version's name, data folders of another version. Each is an error only where the loader's own rule makes it
// certain; the native pre-validation (src/build/game_start.cpp) refuses a build for the same errors, with the
// same messages. Java faults the compiler names anyway (a package off its folder, brackets that do not pair up)
// and Yarn mappings of another version are the page's alone.
import { parseGradleProperties } from '../gradleProperties';
import type { ModFilePayload } from '../../bridge/records';
import { isRecord } from '../../lib/json';
import { isBinaryFile } from '../binaryTypes';
import {
  DATA_FOLDER_RENAMES,
  MOD_ID_RULES,
  neoforgeMetadataFile,
  neoforgeModLoaderRequired,
  usesDataPacks,
  usesSingularDataFolders,
} from '../versionFacts';
import { fabricPredicateMatches, mavenRangeMatches } from './dependencyRanges';
import { javaSyntaxIssues } from './javaSyntax';
import { judgedByBuildChecks, readBuild } from './buildReads';
import { readModsToml, tablesNamed, type TomlValue } from './modsToml';
import type { IssueSeverity, LoaderName, MappingProfile, PrevalidationIssue } from './prevalidation';

export type GameStartCode =
  | 'PREVAL_MOD_ID_INVALID'
  | 'PREVAL_MOD_ID_ENTRYPOINT_MISMATCH'
  | 'PREVAL_MOD_ID_PROJECT_MISMATCH'
  | 'PREVAL_GAME_DEPENDENCY_MISMATCH'
  | 'PREVAL_MIXIN_CONFIG_MISSING'
  | 'PREVAL_MIXIN_CLASS_MISSING'
  | 'PREVAL_MIXIN_PACKAGE_MISMATCH'
  | 'PREVAL_METADATA_FIELD_MISSING'
  | 'PREVAL_METADATA_FILE_OF_OTHER_VERSION'
  | 'PREVAL_DATA_FOLDER_OF_OTHER_VERSION'
  | 'PREVAL_YARN_OF_OTHER_VERSION'
  | 'PREVAL_JAVA_PACKAGE_MISMATCH'
  | 'PREVAL_JAVA_SYNTAX';

/** The codes the page alone reports: the compiler or the build names these faults on its own terms. */
const PAGE_ONLY: ReadonlySet<GameStartCode> = new Set([
  'PREVAL_MOD_ID_PROJECT_MISMATCH',
  'PREVAL_YARN_OF_OTHER_VERSION',
  'PREVAL_JAVA_PACKAGE_MISMATCH',
  'PREVAL_JAVA_SYNTAX',
]);

const GAME_START_CODES: ReadonlySet<string> = new Set<GameStartCode>([
  'PREVAL_MOD_ID_INVALID',
  'PREVAL_MOD_ID_ENTRYPOINT_MISMATCH',
  'PREVAL_MOD_ID_PROJECT_MISMATCH',
  'PREVAL_GAME_DEPENDENCY_MISMATCH',
  'PREVAL_MIXIN_CONFIG_MISSING',
  'PREVAL_MIXIN_CLASS_MISSING',
  'PREVAL_MIXIN_PACKAGE_MISMATCH',
  'PREVAL_METADATA_FIELD_MISSING',
  'PREVAL_METADATA_FILE_OF_OTHER_VERSION',
  'PREVAL_DATA_FOLDER_OF_OTHER_VERSION',
  'PREVAL_YARN_OF_OTHER_VERSION',
  'PREVAL_JAVA_PACKAGE_MISMATCH',
  'PREVAL_JAVA_SYNTAX',
]);

/** Whether an issue is one of these checks' that refuses a build, on the page and natively alike. */
export function blocksBuild(issue: PrevalidationIssue): boolean {
  return issue.severity === 'error' && GAME_START_CODES.has(issue.code) && !PAGE_ONLY.has(issue.code as GameStartCode);
}

export interface GameStartInput {
  files: readonly ModFilePayload[];
  /** The project's game version. */
  version: string;
  /** None for a loader of another name: then only the checks of every loader run. */
  loader: LoaderName | null;
  /** The Fabric mapping profile, when known: Yarn's version is judged only where the build compiles with it. */
  mappingProfile?: MappingProfile | null;
}

interface TextFile {
  path: string;
  content: string;
}

function slashed(path: string): string {
  return String(path ?? '')
    .replace(/\\/g, '/')
    .replace(/^(?:\.\/|\/)+/, '');
}

/** The build's output and tool folders hold copies, never the mod's own files. */
const OUTPUT_FOLDER = /^(?:build|out|bin|run|\.gradle|\.idea)\//;

/** What the game meets at start is what the build packs: a copy in the documentation or a CI folder is none of it. */
function textFiles(files: readonly ModFilePayload[]): TextFile[] {
  const reads = readBuild(files);
  return files
    .filter((file) => file && typeof file.path === 'string' && !isBinaryFile(file))
    .filter((file) => judgedByBuildChecks(reads, file.path))
    .map((file) => ({ path: slashed(file.path), content: typeof file.content === 'string' ? file.content : '' }))
    .filter((file) => !OUTPUT_FOLDER.test(file.path));
}

function gradleProperties(files: readonly TextFile[]): Record<string, string> {
  return parseGradleProperties(files.find((entry) => entry.path.toLowerCase() === 'gradle.properties')?.content);
}

/** A text with its `${name}` filled in from gradle.properties, as resource processing expands it; none if one is unknown. */
function expand(text: string, properties: Record<string, string>): string | null {
  let unknown = false;
  const filled = text.replace(/\$\{([A-Za-z0-9_.-]+)\}/g, (whole, name: string) => {
    if (name in properties) return properties[name];
    unknown = true;
    return whole;
  });
  return unknown ? null : filled;
}

function buildScripts(files: readonly TextFile[]): TextFile[] {
  return files.filter((file) => /(?:^|\/)(?:build|settings)\.gradle(?:\.kts)?$/i.test(file.path));
}

function baseName(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text.replace(/^\uFEFF/, ''));
  } catch {
    return undefined;
  }
}

/** JSON as Gson's lenient reader takes a mixin configuration: comments allowed. */
function parseLenientJson(text: string): unknown {
  const strict = parseJson(text);
  if (strict !== undefined) return strict;
  let out = '';
  let inString = false;
  for (let i = 0; i < text.length; i += 1) {
    const char = text[i];
    if (inString) {
      out += char;
      if (char === '\\') out += text[++i] ?? '';
      else if (char === '"') inString = false;
    } else if (char === '"') {
      inString = true;
      out += char;
    } else if (text.startsWith('//', i)) {
      while (i < text.length && text[i] !== '\n') i += 1;
      out += '\n';
    } else if (text.startsWith('/*', i)) {
      const end = text.indexOf('*/', i + 2);
      i = end < 0 ? text.length : end + 1;
    } else {
      out += char;
    }
  }
  return parseJson(out);
}

// ---------------------------------------------------------------------------------------------------------
// The mod's classes

interface SourceIndex {
  /** Fully qualified names of the declared top-level types. */
  classes: Set<string>;
  /** Simple name → the packages that declare a type of that name. */
  packagesOf: Map<string, string[]>;
}

const SOURCE_FILE = /\.(?:java|kt|groovy|scala)$/;
const PACKAGE_LINE = /^\s*package\s+([A-Za-z_$][\w$]*(?:\s*\.\s*[A-Za-z_$][\w$]*)*)\s*;?/m;
const TYPE_DECLARATION = /\b(?:class|interface|enum|record|object|trait)\s+([A-Za-z_$][\w$]*)/g;

/** The package a source declares ("" for none), comments ahead of it skipped. */
function packageOf(content: string): string {
  const code = content.replace(/\/\*[\s\S]*?\*\//g, ' ').replace(/\/\/[^\n]*/g, ' ');
  const found = PACKAGE_LINE.exec(code);
  return found ? found[1].replace(/\s+/g, '') : '';
}

function indexSources(files: readonly TextFile[]): SourceIndex {
  const classes = new Set<string>();
  const packagesOf = new Map<string, string[]>();
  for (const file of files) {
    if (!SOURCE_FILE.test(file.path)) continue;
    const pkg = packageOf(file.content);
    const names = new Set([baseName(file.path).replace(SOURCE_FILE, '')]);
    for (const match of file.content.matchAll(TYPE_DECLARATION)) names.add(match[1]);
    for (const name of names) {
      classes.add(pkg ? `${pkg}.${name}` : name);
      packagesOf.set(name, [...(packagesOf.get(name) ?? []), pkg]);
    }
  }
  return { classes, packagesOf };
}

// ---------------------------------------------------------------------------------------------------------
// Metadata

interface FabricMetadata {
  file: TextFile;
  value: Record<string, unknown>;
}

interface TomlMetadata {
  file: TextFile;
  /** The file's name: neoforge.mods.toml or mods.toml. */
  name: string;
}

function fabricMetadata(files: readonly TextFile[]): FabricMetadata | null {
  const candidates = files.filter((file) => /(?:^|\/)src\/[^/]+\/resources\/fabric\.mod\.json$/.test(file.path));
  const file = candidates.find((entry) => entry.path === 'src/main/resources/fabric.mod.json') ?? candidates[0];
  if (!file) return null;
  const value = parseJson(file.content);
  return isRecord(value) ? { file, value } : null;
}

const TOML_METADATA = /(?:^|\/)src\/[^/]+\/(?:resources|templates)\/META-INF\/((?:neoforge\.)?mods\.toml)$/;

function tomlMetadataFiles(files: readonly TextFile[]): TomlMetadata[] {
  return files.flatMap((file) => {
    const found = TOML_METADATA.exec(file.path);
    return found ? [{ file, name: found[1] }] : [];
  });
}

// ---------------------------------------------------------------------------------------------------------
// The checks

type Push = (severity: IssueSeverity, code: GameStartCode, message: string, file: string | null) => void;

function checkFabric(
  metadata: FabricMetadata,
  files: readonly TextFile[],
  version: string,
  properties: Record<string, string>,
  push: Push,
): string[] {
  const { file, value } = metadata;
  const ids: string[] = [];
  const idValue = typeof value.id === 'string' ? expand(value.id, properties) : null;
  if (idValue !== null) {
    ids.push(idValue);
    if (!MOD_ID_RULES.fabric.test(idValue)) {
      push(
        'error',
        'PREVAL_MOD_ID_INVALID',
        `O id '${idValue}' de fabric.mod.json é recusado pelo Fabric Loader: use de 2 a 64 caracteres, começando por letra minúscula, só com a-z, 0-9, '-' e '_'.`,
        file.path,
      );
    }
  }
  for (const provided of Array.isArray(value.provides) ? value.provides : []) {
    const id = typeof provided === 'string' ? expand(provided, properties) : null;
    if (id !== null && !MOD_ID_RULES.fabric.test(id)) {
      push(
        'error',
        'PREVAL_MOD_ID_INVALID',
        `O id '${id}' em "provides" de fabric.mod.json é recusado pelo Fabric Loader: use de 2 a 64 caracteres, começando por letra minúscula, só com a-z, 0-9, '-' e '_'.`,
        file.path,
      );
    }
  }

  const depends = isRecord(value.depends) ? value.depends : {};
  const predicate = depends.minecraft;
  const expanded = Array.isArray(predicate)
    ? predicate.map((entry) => (typeof entry === 'string' ? expand(entry, properties) : null))
    : typeof predicate === 'string'
      ? expand(predicate, properties)
      : null;
  if (expanded !== null && (!Array.isArray(expanded) || expanded.every((entry) => entry !== null))) {
    if (fabricPredicateMatches(expanded, version) === false) {
      push(
        'error',
        'PREVAL_GAME_DEPENDENCY_MISMATCH',
        `fabric.mod.json depende de Minecraft ${JSON.stringify(expanded)}, mas o projeto é para ${version}: o Fabric Loader recusa o mod ao iniciar.`,
        file.path,
      );
    }
  }

  const configs: string[] = [];
  for (const entry of Array.isArray(value.mixins) ? value.mixins : []) {
    const name = typeof entry === 'string' ? entry : isRecord(entry) ? entry.config : null;
    if (typeof name === 'string') configs.push(name);
  }
  checkMixins(configs, file.path, 'fabric.mod.json', files, properties, push);
  return ids;
}

function tomlString(value: TomlValue | undefined): string | null {
  return typeof value === 'string' ? value : null;
}

function checkToml(
  metadata: TomlMetadata,
  files: readonly TextFile[],
  version: string,
  loader: LoaderName,
  properties: Record<string, string>,
  push: Push,
): string[] | null {
  const { file } = metadata;
  const toml = readModsToml(file.content);
  const path = file.path;
  if (!('modLoader' in toml.top)) {
    const rule = loader === 'NeoForge' ? neoforgeModLoaderRequired(version) : 'required';
    if (rule !== 'optional') {
      push(
        rule === 'required' ? 'error' : 'warning',
        'PREVAL_METADATA_FIELD_MISSING',
        rule === 'required'
          ? `${metadata.name} sem 'modLoader' (por exemplo modLoader="javafml"): o loader de ${version} recusa o arquivo ao iniciar.`
          : `${metadata.name} sem 'modLoader': versões do loader para ${version} podem recusar o arquivo; escreva modLoader="javafml".`,
        path,
      );
    }
  }
  const mods = tablesNamed(toml, 'mods');
  if (mods.length === 0) {
    push(
      'error',
      'PREVAL_METADATA_FIELD_MISSING',
      `${metadata.name} sem nenhuma tabela [[mods]]: o loader recusa o arquivo ao iniciar.`,
      path,
    );
    return null;
  }
  const ids: string[] = [];
  let allKnown = true;
  for (const table of mods) {
    const raw = tomlString(table.values.modId);
    if (raw === null) {
      push(
        'error',
        'PREVAL_METADATA_FIELD_MISSING',
        `${metadata.name}: uma tabela [[mods]] sem 'modId': o loader recusa o arquivo ao iniciar.`,
        path,
      );
      allKnown = false;
      continue;
    }
    const id = expand(raw, properties);
    if (id === null) {
      allKnown = false;
      continue;
    }
    ids.push(id);
    if (!MOD_ID_RULES.neoforge.test(id)) {
      push(
        'error',
        'PREVAL_MOD_ID_INVALID',
        `O modId '${id}' de ${metadata.name} é recusado pelo loader: use de 2 a 64 caracteres, começando por letra minúscula, só com a-z, 0-9 e '_'.`,
        path,
      );
    }
  }

  for (const table of toml.tables) {
    if (!table.array || !table.name.startsWith('dependencies.')) continue;
    if (tomlString(table.values.modId) !== 'minecraft') continue;
    const type = tomlString(table.values.type)?.toLowerCase();
    if (type === 'incompatible' || type === 'discouraged') continue;
    const range = tomlString(table.values.versionRange);
    const expanded = range === null ? null : expand(range, properties);
    if (expanded === null) continue;
    if (mavenRangeMatches(expanded, version) === false) {
      push(
        'error',
        'PREVAL_GAME_DEPENDENCY_MISMATCH',
        `${metadata.name} depende de Minecraft "${expanded}", mas o projeto é para ${version}: o loader recusa o mod ao iniciar.`,
        path,
      );
    }
  }

  const configs = tablesNamed(toml, 'mixins').flatMap((table) => {
    const config = tomlString(table.values.config);
    return config === null ? [] : [config];
  });
  checkMixins(configs, path, metadata.name, files, properties, push);
  return allKnown ? ids : null;
}

/** Where a mixin configuration of that name stands among the mod's files, if anywhere. */
function findConfig(files: readonly TextFile[], name: string): TextFile | undefined {
  return files.find((file) => file.path === name || file.path.endsWith(`/${name}`));
}

function checkMixins(
  configs: readonly string[],
  metadataPath: string,
  metadataName: string,
  files: readonly TextFile[],
  properties: Record<string, string>,
  push: Push,
) {
  if (configs.length === 0) return;
  const scripts = buildScripts(files)
    .map((file) => file.content)
    .join('\n');
  const sources = indexSources(files);
  for (const raw of configs) {
    const name = expand(raw, properties);
    if (name === null || name.trim() === '') continue;
    const file = findConfig(files, name);
    if (!file) {
      // A configuration the build script writes or names itself is made at build time.
      if (scripts.includes(name)) continue;
      push(
        'error',
        'PREVAL_MIXIN_CONFIG_MISSING',
        `${metadataName} lista a configuração de mixin '${name}', mas o projeto não tem esse arquivo: os mixins dela nunca são aplicados.`,
        metadataPath,
      );
      continue;
    }
    checkMixinClasses(file, sources, push);
  }
}

function checkMixinClasses(file: TextFile, sources: SourceIndex, push: Push) {
  const config = parseLenientJson(file.content);
  if (!isRecord(config) || typeof config.package !== 'string' || config.package.includes('${')) return;
  const pkg = config.package.trim();
  // Mixin stops the game for a required configuration's missing class; for any other it logs and goes on.
  const severity: IssueSeverity = config.required === true ? 'error' : 'warning';
  const consequence = config.required === true ? 'o jogo para ao iniciar' : 'o mixin é ignorado';
  for (const list of ['mixins', 'client', 'server']) {
    const entries = config[list];
    if (!Array.isArray(entries)) continue;
    for (const entry of entries) {
      if (typeof entry !== 'string' || !entry.trim() || entry.includes('${')) continue;
      const name = entry.trim();
      const qualified = pkg ? `${pkg}.${name}` : name;
      if (sources.classes.has(qualified)) continue;
      const simple = name.slice(name.lastIndexOf('.') + 1);
      const nested = name.includes('.') ? name.slice(0, name.lastIndexOf('.')) : '';
      const elsewhere = (sources.packagesOf.get(simple) ?? []).filter(
        (other) => other !== pkg && other !== `${pkg}.${nested}`,
      );
      if (elsewhere.length > 0) {
        push(
          severity,
          'PREVAL_MIXIN_PACKAGE_MISMATCH',
          `A configuração de mixin lista '${qualified}', mas a classe ${simple} está no pacote '${elsewhere[0]}': o pacote "${pkg}" não a contém e ${consequence}.`,
          file.path,
        );
      } else {
        push(
          severity,
          'PREVAL_MIXIN_CLASS_MISSING',
          `A configuração de mixin lista '${qualified}', mas o projeto não tem essa classe: ${consequence}.`,
          file.path,
        );
      }
    }
  }
}

const FML_MOD_IMPORT = /\bimport\s+net\.(?:neoforged|minecraftforge)\.fml\.common\.Mod\s*(?:;|$)/m;
const MOD_ANNOTATION = /@(?:net\.(?:neoforged|minecraftforge)\.fml\.common\.)?Mod\s*\(([^)]*)\)/g;

/** The id argument of `@Mod(…)`: the one value, or `value = …` among named ones. */
function modAnnotationValue(argumentsText: string): string | null {
  const text = argumentsText.trim();
  if (!text.includes('=')) return text;
  const named = /(?:^|,)\s*value\s*=\s*([^,]+)/.exec(text);
  return named ? named[1].trim() : null;
}

/** The text of a `static final String NAME = "…"` (Java) or `const val NAME = "…"` (Kotlin) in the sources. */
function stringConstant(files: readonly TextFile[], owner: string | null, name: string, here: TextFile): string | null {
  const quoted = (text: string) => text.replace(/\$/g, '\\$');
  const declaration = new RegExp(
    `(?:\\bstatic\\s+final\\s+String|\\bfinal\\s+static\\s+String|\\bconst\\s+val)\\s+${quoted(name)}\\s*(?::\\s*String\\s*)?=\\s*"([^"\\\\]*)"`,
  );
  const candidates = owner
    ? files.filter(
        (file) =>
          SOURCE_FILE.test(file.path) &&
          new RegExp(`\\b(?:class|interface|object)\\s+${quoted(owner)}\\b`).test(file.content),
      )
    : [here];
  for (const file of candidates) {
    const found = declaration.exec(file.content);
    if (found) return found[1];
  }
  return null;
}

function checkModAnnotations(
  files: readonly TextFile[],
  ids: readonly string[],
  metadataName: string,
  loader: LoaderName,
  push: Push,
) {
  for (const file of files) {
    if (!/\.(?:java|kt)$/.test(file.path)) continue;
    if (
      !FML_MOD_IMPORT.test(file.content) &&
      !/@net\.(?:neoforged|minecraftforge)\.fml\.common\.Mod\b/.test(file.content)
    ) {
      continue;
    }
    for (const match of file.content.matchAll(MOD_ANNOTATION)) {
      const argument = modAnnotationValue(match[1]);
      if (argument === null) continue;
      let id: string | null = null;
      const literal = /^"([^"\\]*)"$/.exec(argument);
      const reference = /^(?:([A-Za-z_$][\w$]*)\s*\.\s*)?([A-Za-z_$][\w$]*)$/.exec(argument);
      if (literal) id = literal[1];
      else if (reference) id = stringConstant(files, reference[1] ?? null, reference[2], file);
      if (id === null || ids.includes(id)) continue;
      push(
        loader === 'NeoForge' ? 'error' : 'warning',
        'PREVAL_MOD_ID_ENTRYPOINT_MISMATCH',
        `@Mod("${id}") não corresponde a nenhum modId de ${metadataName} (${ids.map((entry) => `'${entry}'`).join(', ')}): o loader recusa o mod ao iniciar.`,
        file.path,
      );
    }
  }
}

/** A data file's root-relative path (`data/{ns}/…`) when it lies in a resource or generated-resource folder. */
const DATA_FILE = /(?:^|\/)(?:resources|generated)\/data\/([^/]+)\/(.+)$/;

function checkDataFolders(files: readonly ModFilePayload[], version: string, push: Push) {
  if (!usesDataPacks(version)) return;
  const singular = usesSingularDataFolders(version);
  // Binary files count too: a structure is an .nbt file.
  const paths = new Set(
    files.filter((file) => file && typeof file.path === 'string').map((file) => slashed(file.path)),
  );
  for (const path of paths) {
    if (OUTPUT_FOLDER.test(path)) continue;
    const found = DATA_FILE.exec(path);
    if (!found) continue;
    const rest = found[2];
    for (const [plural, single] of DATA_FOLDER_RENAMES) {
      // Recipes have their own check, with the build's own message.
      if (plural === 'recipes') continue;
      const wrong = singular ? plural : single;
      const right = singular ? single : plural;
      if (!rest.startsWith(`${wrong}/`)) continue;
      // The same file under the version's own name as well: a mod for several versions, each reading its own.
      const twin = path.slice(0, path.length - rest.length) + right + rest.slice(wrong.length);
      if (paths.has(twin)) continue;
      const folder = path.slice(0, path.length - rest.length + wrong.length);
      push(
        'error',
        'PREVAL_DATA_FOLDER_OF_OTHER_VERSION',
        `Para Minecraft ${version}, a pasta de dados é '${right}/', não '${wrong}/': o jogo não lê ${folder}/.`,
        path,
      );
    }
  }
}

/**
 * Where a data file of another version's folder belongs in the version ("…/data/m/loot_tables/…" →
 * "…/data/m/loot_table/…"), or none when its folder is the version's own.
 */
export function dataFolderMove(path: string, version: string): string | null {
  const slashedPath = slashed(path);
  const found = DATA_FILE.exec(slashedPath);
  if (!found || !usesDataPacks(version)) return null;
  const rest = found[2];
  const singular = usesSingularDataFolders(version);
  for (const [plural, single] of DATA_FOLDER_RENAMES) {
    const wrong = singular ? plural : single;
    if (!rest.startsWith(`${wrong}/`)) continue;
    return (
      slashedPath.slice(0, slashedPath.length - rest.length) + (singular ? single : plural) + rest.slice(wrong.length)
    );
  }
  return null;
}

function checkMetadataFileName(tomls: readonly TomlMetadata[], version: string, push: Push): TomlMetadata | null {
  const wanted = neoforgeMetadataFile(version);
  const own = tomls.find((entry) => entry.name === wanted);
  if (own) return own;
  const other = tomls[0];
  if (!other) return null;
  push(
    'error',
    'PREVAL_METADATA_FILE_OF_OTHER_VERSION',
    `O NeoForge de ${version} lê META-INF/${wanted}; META-INF/${other.name} não é lido e o mod não carrega.`,
    other.file.path,
  );
  return null;
}

function checkProjectModId(
  ids: readonly string[],
  properties: Record<string, string>,
  metadataPath: string,
  push: Push,
) {
  const projectId = (properties.mod_id ?? '').trim();
  if (!projectId || projectId.includes('${') || ids.length === 0 || ids.includes(projectId)) return;
  push(
    'warning',
    'PREVAL_MOD_ID_PROJECT_MISMATCH',
    `O mod_id do projeto (gradle.properties) é '${projectId}', mas os metadados declaram ${ids.map((id) => `'${id}'`).join(', ')}.`,
    metadataPath,
  );
}

/** The Yarn build the script or its properties name, as "1.21.4+build.8"; none when neither does. */
function yarnVersion(files: readonly TextFile[], properties: Record<string, string>): string | null {
  for (const file of buildScripts(files)) {
    const literal = /net\.fabricmc:yarn:([^"':$\s)]+)/.exec(file.content);
    if (literal) return literal[1];
  }
  const fromProperties = (properties.yarn_mappings ?? '').trim();
  if (fromProperties) return fromProperties;
  const catalog = files.find((file) => file.path.toLowerCase() === 'gradle/libs.versions.toml');
  if (!catalog) return null;
  const inCatalog = /net\.fabricmc:yarn:([^"':$\s]+)/.exec(catalog.content);
  if (inCatalog) return inCatalog[1];
  const versions = readModsToml(catalog.content).tables.find((table) => table.name === 'versions');
  for (const [key, value] of Object.entries(versions?.values ?? {})) {
    if (/^yarn(?:[-_]?mappings)?$/i.test(key) && typeof value === 'string') return value;
  }
  return null;
}

function checkYarn(files: readonly TextFile[], properties: Record<string, string>, version: string, push: Push) {
  const yarn = yarnVersion(files, properties);
  const game = yarn ? /^(\d+\.\d+(?:\.\d+)?)\+build\.\d+$/.exec(yarn)?.[1] : undefined;
  if (!game || game === version.trim()) return;
  push(
    'warning',
    'PREVAL_YARN_OF_OTHER_VERSION',
    `Os mapeamentos Yarn ${yarn} são de Minecraft ${game}, mas o projeto é para ${version}: use o Yarn de ${version}.`,
    (properties.yarn_mappings ?? '').trim() === yarn ? 'gradle.properties' : null,
  );
}

function checkJavaSources(files: readonly TextFile[], push: Push) {
  for (const file of files) {
    if (!file.path.endsWith('.java')) continue;
    const root = /(?:^|\/)src\/[^/]+\/java\/(.*)$/.exec(file.path);
    if (root) {
      const folder = root[1].includes('/') ? root[1].slice(0, root[1].lastIndexOf('/')) : '';
      const pkg = packageOf(file.content);
      // A source without a package is a fragment or of the unnamed package; only a declared one is judged.
      if (pkg && pkg.replace(/\./g, '/') !== folder) {
        push(
          'warning',
          'PREVAL_JAVA_PACKAGE_MISMATCH',
          `O pacote '${pkg}' não corresponde à pasta '${folder || '(raiz)'}' do arquivo.`,
          file.path,
        );
      }
    }
    const syntax = javaSyntaxIssues(file.content)[0];
    if (syntax) push('error', 'PREVAL_JAVA_SYNTAX', `Linha ${syntax.line}: ${syntax.message}`, file.path);
  }
}

/** Every fault of these checks, in the order they run. */
export function checkGameStart({
  files,
  version,
  loader,
  mappingProfile = null,
}: GameStartInput): PrevalidationIssue[] {
  const issues: PrevalidationIssue[] = [];
  const push: Push = (severity, code, message, file) => issues.push({ severity, code, message, file });
  const texts = textFiles(files);
  const properties = gradleProperties(texts);

  if (loader === null) {
    // No loader to judge the metadata by.
  } else if (loader === 'Fabric') {
    const metadata = fabricMetadata(texts);
    if (metadata) {
      const ids = checkFabric(metadata, texts, version, properties, push);
      checkProjectModId(ids, properties, metadata.file.path, push);
    }
    if (mappingProfile === 'yarn') checkYarn(texts, properties, version, push);
  } else {
    const tomls = tomlMetadataFiles(texts);
    const metadata = loader === 'NeoForge' ? checkMetadataFileName(tomls, version, push) : (tomls[0] ?? null);
    if (metadata) {
      const ids = checkToml(metadata, texts, version, loader, properties, push);
      if (ids) {
        checkModAnnotations(texts, ids, metadata.name, loader, push);
        checkProjectModId(ids, properties, metadata.file.path, push);
      }
    }
  }
  checkDataFolders(files, version, push);
  checkJavaSources(texts, push);
  return issues;
}

/** The loader a build names ("Fabric", "neoforge", " FORGE "), or none for another name. */
function loaderOf(name: string | null | undefined): LoaderName | null {
  const value = String(name ?? '')
    .trim()
    .toLowerCase();
  if (value === 'fabric') return 'Fabric';
  if (value === 'neoforge') return 'NeoForge';
  if (value === 'forge') return 'Forge';
  return null;
}

/** The first fault of these checks that refuses a build, or none; the native pre-validation finds the same one. */
export function gameStartFault(
  files: readonly ModFilePayload[],
  version: string,
  loader: string | null | undefined,
): PrevalidationIssue | null {
  return checkGameStart({ files, version, loader: loaderOf(loader) }).find(blocksBuild) ?? null;
}

/** The Build tab's check of these faults: its label, whether it passes and what to do. */
export function gameStartBuildCheck(
  files: readonly ModFilePayload[],
  version: string,
  loader: string | null | undefined,
): { label: string; ok: boolean; hint: string } {
  const fault = gameStartFault(files, version, loader);
  return {
    label: 'Mod aceito pelo jogo ao iniciar',
    ok: fault === null,
    hint: fault
      ? `${fault.message}${fault.file ? ` Arquivo: ${fault.file}` : ''}`
      : 'Nada que o jogo recusaria ao iniciar o mod.',
  };
}
