// The page's own check of a generated mod before a build: every problem it finds, under a PREVAL_ code, in
// the order the checks run. It never blocks the build (the native side runs its own checks); its result
// feeds the Riziz Arudez, the mapping profile and the auto-fix.
import type { GeneratedModPayload, ModFilePayload } from '../../bridge/records';
import { isRecord } from '../../lib/json';
import { isBinaryFile } from '../binaryTypes';
import { parseGradleProperties } from '../gradleProperties';
import { COLOUR_TEXT } from '../placeholders';
import { DEFAULT_GAME_VERSION, compareGameVersions, resolveRecipeFormatProfile } from '../versions';
import {
  buildRoleOf,
  buildScriptsOf,
  catalogLibrary,
  judgedByBuildChecks,
  metadataFilesOf,
  modMetadataOf,
  readBuild,
  recipeFolderIn,
  versionCatalogOf,
  withoutComments,
  type BuildReads,
  type VersionCatalog,
} from './buildReads';
import { judgeGameJson, toleranceText } from './gameJson';
import { checkGameStart, type GameStartCode } from './gameStart';
import { checkRecipeForm } from './recipeForms';

export type LoaderName = 'Fabric' | 'NeoForge' | 'Forge';
export type MappingProfile = 'mojang' | 'yarn';
export type IssueSeverity = 'error' | 'warning';

export type PrevalidationCode =
  | 'PREVAL_EMPTY_PAYLOAD'
  | 'PREVAL_REQUIRED_BUILD_FILE'
  | 'PREVAL_REQUIRED_GRADLE_PROPERTIES'
  | 'PREVAL_RECOMMENDED_SETTINGS_GRADLE'
  | 'PREVAL_LOADER_MISMATCH'
  | 'PREVAL_MULTIPLE_LOADERS'
  | 'PREVAL_REQUIRED_FABRIC_METADATA'
  | 'PREVAL_REQUIRED_NEOFORGE_METADATA'
  | 'PREVAL_LOADER_VERSION_UNVERIFIED'
  | 'PREVAL_NO_JAVA_SOURCES'
  | 'PREVAL_VERSION_MISMATCH'
  | 'PREVAL_MISSING_MINECRAFT_VERSION'
  | 'PREVAL_PLACEHOLDER_UNRESOLVED'
  | 'PREVAL_FAKE_PNG_PLACEHOLDER'
  | 'PREVAL_TEMPLATE_TOKEN_UNRESOLVED'
  | 'PREVAL_PROJECT_PLACEHOLDER_UNRESOLVED'
  | 'PREVAL_RECIPE_FOLDER_INCOMPATIBLE'
  | 'PREVAL_RECIPE_INVALID_JSON'
  | 'PREVAL_RECIPE_JSON_TOLERATED'
  | 'PREVAL_RECIPE_RESULT_MISSING'
  | 'PREVAL_RECIPE_RESULT_FIELD_INCOMPATIBLE'
  | 'PREVAL_RECIPE_KEY_INVALID'
  | 'PREVAL_RECIPE_INGREDIENT_ENCODING_INCOMPATIBLE'
  | 'PREVAL_RECIPE_INGREDIENTS_INVALID'
  | 'PREVAL_SMITHING_INGREDIENT_ENCODING_INCOMPATIBLE'
  | 'PREVAL_SMITHING_RESULT_ENCODING_INCOMPATIBLE'
  | 'PREVAL_FABRIC_MAPPING_MISMATCH'
  | 'PREVAL_GRADLE_WRAPPER_TOO_OLD'
  | GameStartCode;

export interface PrevalidationIssue {
  severity: IssueSeverity;
  code: PrevalidationCode;
  message: string;
  /** The offending file's path as the mod gives it, a fixed name, or none. */
  file: string | null;
}

export interface PrevalidationResult {
  valid: boolean;
  errors: PrevalidationIssue[];
  warnings: PrevalidationIssue[];
  issues: PrevalidationIssue[];
  detectedLoader: 'Fabric' | 'NeoForge' | null;
  effectiveLoader: LoaderName;
  mappingProfile: MappingProfile | null;
}

export interface PrevalidationInput {
  mod: GeneratedModPayload | null | undefined;
  requestedVersion?: string | null;
  requestedLoader?: string | null;
}

/** A `${name}` of a build file is checked only for these names, or for `project.` references. */
const KNOWN_PROPERTY_NAMES = new Set([
  'minecraft_version',
  'yarn_mappings',
  'loader_version',
  'fabric_api_version',
  'loom_version',
  'mod_version',
  'maven_group',
  'archives_base_name',
]);

/** `project.` references Gradle resolves on its own. */
const UNCHECKED_PROJECT_REFERENCES = new Set([
  'project.version',
  'project.group',
  'project.name',
  'project.path',
  'project.base.archivesName',
  'project.archives_base_name',
  'project.mod_version',
  'project.maven_group',
]);

/**
 * Properties Gradle gives every project (and the extensions of the plugins a mod build applies): a
 * `${project.buildDir}` or `${project.layout.buildDirectory}` is Gradle's own, never a gradle.properties key.
 * The first name after `project.` decides.
 */
const GRADLE_PROJECT_PROPERTIES = new Set([
  'allprojects',
  'ant',
  'archivesBaseName',
  'artifacts',
  'base',
  'buildDir',
  'buildFile',
  'buildscript',
  'childProjects',
  'components',
  'configurations',
  'convention',
  'defaultTasks',
  'dependencies',
  'depth',
  'description',
  'displayName',
  'distsDirName',
  'distsDirectory',
  'docsDirName',
  'ext',
  'extensions',
  'extra',
  'file',
  'gradle',
  'group',
  'java',
  'javaToolchains',
  'layout',
  'libsDirName',
  'libsDirectory',
  'logger',
  'logging',
  'loom',
  'name',
  'neoForge',
  'objects',
  'parent',
  'path',
  'plugins',
  'projectDir',
  'properties',
  'providers',
  'publishing',
  'reporting',
  'repositories',
  'resources',
  'rootDir',
  'rootProject',
  'sourceCompatibility',
  'sourceSets',
  'state',
  'status',
  'subprojects',
  'targetCompatibility',
  'tasks',
  'testReportDirName',
  'testResultsDirName',
  'version',
]);

/**
 * A name the build script gives a value itself: `archivesBaseName = …`, `version = …`, `ext.x = …`,
 * `project.ext.x = …`, a line `x = …` of an `ext { }` block, `def x = …` (Groovy), `val x by extra`,
 * `extra["x"] = …`, `ext.set("x", …)` or `extra.set("x", …)` (Kotlin).
 */
const ASSIGNED_NAME =
  /^[ \t]*(?:(?:def|val|var)[ \t]+)?(?:(?:project|rootProject)\.)?(?:(?:ext|extra)\.)?([A-Za-z_$][\w$]*)[ \t]*(?::[ \t]*[\w.<>?]+[ \t]*)?=(?!=)/gm;
const EXTRA_NAME =
  /\b(?:ext|extra)(?:\.set)?\(\s*["']([A-Za-z_$][\w$.]*)["']|\bextra\[\s*["']([A-Za-z_$][\w$.]*)["']\s*\]|\bval\s+([A-Za-z_$][\w$]*)(?:\s*:\s*[\w.<>?]+)?\s+by\s+extra\b/g;

/** The names the build scripts assign themselves, which no gradle.properties key needs to give. */
export function buildScriptAssignedNames(buildFiles: readonly ModFilePayload[]): Set<string> {
  const names = new Set<string>();
  for (const file of buildFiles) {
    const text = contentOf(file);
    for (const match of text.matchAll(ASSIGNED_NAME)) names.add(match[1]);
    for (const match of text.matchAll(EXTRA_NAME)) names.add(match[1] ?? match[2] ?? match[3]);
  }
  return names;
}

/**
 * Whether a `${project.…}` reference of a build file names a key that gradle.properties lacks, that Gradle
 * does not give and that the build scripts do not assign themselves.
 */
export function isUnresolvedProjectReference(
  reference: string,
  properties: Record<string, string>,
  assigned: ReadonlySet<string> = new Set(),
): boolean {
  if (!reference.startsWith('project.') || UNCHECKED_PROJECT_REFERENCES.has(reference)) return false;
  const rest = reference.slice('project.'.length);
  if (rest in properties) return false;
  const first = rest.split('.')[0];
  return !GRADLE_PROJECT_PROPERTIES.has(first) && !assigned.has(first);
}

/** Backslashes as slashes; for the pre-validation also without a leading "./" and leading slashes. */
export function slashPath(path: string): string {
  return String(path ?? '').replace(/\\/g, '/');
}

export function normalizePrevalidationPath(path: string): string {
  return slashPath(path).replace(/^(?:\.\/|\/)+/, '');
}

export function normalizeLoaderName(loader: string | null | undefined): LoaderName | null {
  const value = String(loader ?? '')
    .trim()
    .toLowerCase();
  if (value === 'fabric') return 'Fabric';
  if (value === 'neoforge') return 'NeoForge';
  if (value === 'forge') return 'Forge';
  return null;
}

function filesOf(files: readonly ModFilePayload[] | null | undefined): ModFilePayload[] {
  return Array.isArray(files) ? files.filter((file) => file && typeof file.path === 'string') : [];
}

function contentOf(file: ModFilePayload): string {
  return typeof file.content === 'string' ? file.content : '';
}

/**
 * The loader whose metadata the files hold: the metadata the build puts into the jar, else (for a folder whose
 * build the checks cannot follow) a metadata file anywhere; none when they hold both or neither.
 */
export function detectLoaderFromFiles(
  files: readonly ModFilePayload[] | null | undefined,
): 'Fabric' | 'NeoForge' | null {
  const list = filesOf(files);
  const reads = readBuild(list);
  const built = metadataFilesOf(reads, list);
  let fabric = built.fabric.length > 0;
  let neoforge = built.neoforge.length > 0;
  if (fabric !== neoforge) return fabric ? 'Fabric' : 'NeoForge';
  const anywhere = modMetadataOf(reads, list);
  fabric = anywhere.fabric.length > 0;
  neoforge = anywhere.neoforge.length > 0;
  if (fabric && neoforge) return null;
  if (fabric) return 'Fabric';
  return neoforge ? 'NeoForge' : null;
}

const YARN_MODULE = 'net.fabricmc:yarn';
/** A `mappings` dependency of a build script, up to the end of its line. */
const MAPPINGS_DECLARATION = /\bmappings\b[^\n]*/g;
const CATALOG_ACCESSOR = /\blibs\.([\w.]+)/g;

/**
 * The profile the build scripts' own mappings declarations name, or none when they name neither: Mojang's
 * official mappings, Yarn by its artefact, or Yarn through the version catalog (`mappings(libs.yarn)`, with or
 * without its `v2` classifier). Commented-out declarations count for nothing; the program's own marker
 * `velkor.mapping.profile=…` counts wherever it stands.
 */
export function buildScriptMappingProfile(
  buildFiles: readonly ModFilePayload[],
  catalog: VersionCatalog | null = null,
): MappingProfile | null {
  const raw = buildFiles.map((file) => contentOf(file).toLowerCase()).join('\n');
  const code = buildFiles.map((file) => withoutComments(file.path, contentOf(file)).toLowerCase()).join('\n');
  if (code.includes('officialmojangmappings()') || raw.includes('velkor.mapping.profile=mojang')) return 'mojang';
  if (code.includes(YARN_MODULE)) return 'yarn';
  for (const [declaration] of code.matchAll(MAPPINGS_DECLARATION)) {
    if (declaration.includes(':v2')) return 'yarn';
    for (const [, accessor] of declaration.matchAll(CATALOG_ACCESSOR)) {
      if (catalogLibrary(catalog, accessor)?.module?.toLowerCase() === YARN_MODULE) return 'yarn';
    }
  }
  if (raw.includes('velkor.mapping.profile=yarn')) return 'yarn';
  return null;
}

/**
 * The Fabric mapping profile: the explicit property; then what the build scripts themselves compile against
 * (a Mojang-mapped mod often keeps a `yarn_mappings` key it no longer uses); only then Yarn's version in
 * gradle.properties or Yarn among the version catalog's libraries; else Mojang, the default of every version.
 */
export function detectMappingProfile(
  loader: string | null | undefined,
  properties: Record<string, string>,
  buildFiles: readonly ModFilePayload[],
  catalog: VersionCatalog | null = null,
): MappingProfile | null {
  if (loader !== 'Fabric') return null;
  const explicit = (properties.velkor_mapping_profile ?? '').trim().toLowerCase();
  if (explicit === 'mojang' || explicit === 'yarn') return explicit;
  const fromScript = buildScriptMappingProfile(buildFiles, catalog);
  if (fromScript) return fromScript;
  if ((properties.yarn_mappings ?? '').trim()) return 'yarn';
  if (catalog && [...catalog.libraries.values()].some((entry) => entry.module?.toLowerCase() === YARN_MODULE)) {
    return 'yarn';
  }
  return 'mojang';
}

/** The Mojang name of the identifier class: `Identifier` from 1.21.11, `ResourceLocation` before. */
export function mojangIdentifierClass(version: string): string {
  return compareGameVersions(version, [1, 21, 11]) >= 0
    ? 'net.minecraft.resources.Identifier'
    : 'net.minecraft.resources.ResourceLocation';
}

/** Mojang name → Yarn name of the same thing, in the version's names. */
export function mappingNamePairs(version: string): (readonly [mojang: string, yarn: string])[] {
  return [
    ['net.minecraft.world.item.', 'net.minecraft.item.'],
    ['net.minecraft.world.entity.player.Player', 'net.minecraft.entity.player.PlayerEntity'],
    [mojangIdentifierClass(version), 'net.minecraft.util.Identifier'],
  ];
}

/**
 * Names that do not exist in the profile at the version, each with the name that replaces it, in the order
 * they are checked: the other profile's names, and the Mojang identifier class of the other side of 1.21.11.
 */
export function wrongMappingNames(
  profile: MappingProfile,
  version: string = DEFAULT_GAME_VERSION,
): (readonly [wrong: string, replacement: string])[] {
  const pairs = mappingNamePairs(version).map(([mojang, yarn]): readonly [string, string] =>
    profile === 'mojang' ? [yarn, mojang] : [mojang, yarn],
  );
  const current = mojangIdentifierClass(version);
  const other =
    current === 'net.minecraft.resources.Identifier'
      ? 'net.minecraft.resources.ResourceLocation'
      : 'net.minecraft.resources.Identifier';
  pairs.push([other, profile === 'mojang' ? current : 'net.minecraft.util.Identifier']);
  return pairs;
}

/** The name as a whole name: not a prefix of a longer class name ("…Identifier" is no "…IdentifierFactory"). */
function containsName(content: string, name: string): boolean {
  if (name.endsWith('.')) return content.includes(name);
  let at = content.indexOf(name);
  while (at >= 0) {
    if (!/[\w$]/.test(content.charAt(at + name.length))) return true;
    at = content.indexOf(name, at + 1);
  }
  return false;
}

function issue(severity: IssueSeverity, code: PrevalidationCode, message: string, file: string | null = null) {
  return { severity, code, message, file };
}

/** The first name of the text that does not exist in the profile at the version, with its replacement. */
export function wrongMappingNameIn(
  content: string,
  profile: MappingProfile,
  version: string = DEFAULT_GAME_VERSION,
): readonly [wrong: string, replacement: string] | null {
  return wrongMappingNames(profile, version).find(([wrong]) => containsName(content, wrong)) ?? null;
}

/** One issue at most: the first Java file that uses a name of the other profile. */
export function checkMappingImports(
  files: readonly ModFilePayload[],
  profile: MappingProfile | null,
  issues: PrevalidationIssue[],
  version: string = DEFAULT_GAME_VERSION,
): void {
  if (!profile) return;
  for (const file of files) {
    if (!normalizePrevalidationPath(file.path).toLowerCase().endsWith('.java')) continue;
    const found = wrongMappingNameIn(contentOf(file), profile, version);
    if (!found) continue;
    issues.push(
      issue(
        'error',
        'PREVAL_FABRIC_MAPPING_MISMATCH',
        `Mismatch de mapeamento Fabric (${profile}) detectado. Import incompatível '${found[0]}'. Sugestão Riziz Arudez: substituir por '${found[1]}'.`,
        file.path,
      ),
    );
    return;
  }
}

/** {"item": "..."} or {"tag": "..."}. */
export function isItemOrTagObject(value: unknown): boolean {
  return isRecord(value) && (typeof value.item === 'string' || typeof value.tag === 'string');
}

/**
 * A recipe is a JSON file in the recipe folder right under a data namespace (data/{ns}/recipe/…); a
 * "recipes" folder deeper down, such as data/{ns}/advancement/recipes/ of the recipe advancements, is none.
 */
const RECIPE_PATH = /\/data\/[^/]+\/(recipes?)\//;

/** The recipe folder ("recipe" or "recipes") a path lies in, or none. */
export function recipeFolderOfPath(path: string): 'recipe' | 'recipes' | null {
  const found = RECIPE_PATH.exec(normalizePrevalidationPath(path));
  return found ? (found[1] as 'recipe' | 'recipes') : null;
}

/**
 * Folder, JSON and, for the game's own crafting and smithing types, the encodings of the version, for the
 * recipes the build packs (JSON files under data/{namespace}/recipe/ or recipes/ of its resources). The JSON is
 * read as the game's data loaders of the version read it: a recipe they load is never refused, and what they
 * tolerate in it is named in a warning.
 */
export function checkRecipeFiles(
  files: readonly ModFilePayload[],
  version: string,
  issues: PrevalidationIssue[],
  reads: BuildReads = readBuild(files),
): void {
  const profile = resolveRecipeFormatProfile(version);
  for (const file of files) {
    const folder = recipeFolderIn(reads, file.path);
    if (!folder) continue;
    if (profile.recipeFolder === 'recipe' && folder === 'recipes') {
      issues.push(
        issue(
          'error',
          'PREVAL_RECIPE_FOLDER_INCOMPATIBLE',
          `Para Minecraft ${version}, use pasta 'recipe/' em vez de 'recipes/'.`,
          file.path,
        ),
      );
    } else if (profile.recipeFolder === 'recipes' && folder === 'recipe') {
      issues.push(
        issue(
          'error',
          'PREVAL_RECIPE_FOLDER_INCOMPATIBLE',
          `Para Minecraft ${version}, use pasta 'recipes/' em vez de 'recipe/'.`,
          file.path,
        ),
      );
    }
    const read = judgeGameJson(contentOf(file), 'data', version);
    if (read.verdict === 'refused') {
      issues.push(issue('error', 'PREVAL_RECIPE_INVALID_JSON', 'Arquivo de receita JSON inválido.', file.path));
      continue;
    }
    if (read.verdict === 'tolerated') {
      issues.push(
        issue(
          'warning',
          'PREVAL_RECIPE_JSON_TOLERATED',
          `Receita lida pelo jogo com tolerância a: ${toleranceText(read.tolerated)}.`,
          file.path,
        ),
      );
    }
    const recipe = read.value;
    if (!isRecord(recipe) || typeof recipe.type !== 'string' || !recipe.type.startsWith('minecraft:')) continue;
    issues.push(...checkRecipeForm(recipe, version, file.path));
  }
}

const SHORT_PLAIN_TEXT = /^[\p{L}\p{N}_ \t:,.#{}[\]()"';=+-]{1,120}$/u;

/** True for contents that are a colour, a bracketed or short plain text, or nothing: not image data. */
export function looksLikeTextPlaceholder(content: string | null | undefined): boolean {
  const text = String(content ?? '').trim();
  if (text.length === 0) return true;
  if (text.length <= 120 && (COLOUR_TEXT.test(text) || SHORT_PLAIN_TEXT.test(text))) return true;
  return text.startsWith('{') || text.startsWith('[') || text.startsWith('<');
}

const BUILD_PLACEHOLDER = /\$\{([A-Za-z0-9_.-]+)\}/g;
/**
 * A template placeholder: "{{", blanks, one identifier, blanks, "}}", not right after a "$" (a workflow's
 * `${{ … }}`). Braces that only pair up, such as a Java array `{{1, 2}, {3}}` or compact JSON, are none.
 */
const TEMPLATE_PLACEHOLDER = /(?<!\$)\{\{[ \t]*[A-Za-z_][A-Za-z0-9_.-]*[ \t]*\}\}/;

export function hasTemplatePlaceholder(text: string): boolean {
  return TEMPLATE_PLACEHOLDER.test(String(text ?? ''));
}
const ESCAPED_PROJECT_PLACEHOLDER = /\\\$\{project\.[^}]*\}/;

function checkBuildPlaceholders(
  buildFiles: readonly ModFilePayload[],
  properties: Record<string, string>,
  issues: PrevalidationIssue[],
) {
  const assigned = buildScriptAssignedNames(buildFiles);
  for (const file of buildFiles) {
    for (const match of withoutComments(file.path, contentOf(file)).matchAll(BUILD_PLACEHOLDER)) {
      const name = match[1];
      if (name.startsWith('project.')) {
        const rest = name.slice('project.'.length);
        if (!isUnresolvedProjectReference(name, properties, assigned)) continue;
        issues.push(
          issue(
            'error',
            'PREVAL_PLACEHOLDER_UNRESOLVED',
            `Placeholder '${name}' não pode ser resolvido: chave '${rest}' ausente em gradle.properties.`,
            file.path,
          ),
        );
      } else if (KNOWN_PROPERTY_NAMES.has(name) && !(name in properties) && !assigned.has(name)) {
        issues.push(
          issue(
            'error',
            'PREVAL_PLACEHOLDER_UNRESOLVED',
            `Placeholder '\${${name}}' não pode ser resolvido: chave '${name}' ausente em gradle.properties.`,
            file.path,
          ),
        );
      }
    }
  }
}

/** The template tokens left in the files the build reads, outside their comments, and the textures that are none. */
function checkFileTokens(files: readonly ModFilePayload[], issues: PrevalidationIssue[], reads: BuildReads) {
  for (const file of files) {
    const path = normalizePrevalidationPath(file.path);
    if (!judgedByBuildChecks(reads, path)) continue;
    const raw = contentOf(file);
    if (isBinaryFile({ path, content: raw })) {
      if (path.toLowerCase().endsWith('.png') && looksLikeTextPlaceholder(raw)) {
        issues.push(
          issue(
            'error',
            'PREVAL_FAKE_PNG_PLACEHOLDER',
            'Arquivo .png parece placeholder textual e não imagem real/base64.',
            file.path,
          ),
        );
      }
      continue;
    }
    const content = withoutComments(path, raw);
    if (hasTemplatePlaceholder(content)) {
      issues.push(
        issue(
          'error',
          'PREVAL_TEMPLATE_TOKEN_UNRESOLVED',
          "Placeholder de template '{{...}}' não resolvido.",
          file.path,
        ),
      );
    }
    if (content.includes('\\${project.') && ESCAPED_PROJECT_PLACEHOLDER.test(content)) {
      issues.push(
        issue(
          'error',
          'PREVAL_PROJECT_PLACEHOLDER_UNRESOLVED',
          "Placeholder '\\${project.*}' escapado e não resolvido encontrado.",
          file.path,
        ),
      );
    }
  }
}

/**
 * The placeholders left in what the build reads, outside comments: `${…}` of its scripts that nothing gives a
 * value, template tokens and escaped `\${project.…}` in its files, and textures that are text. The checklist
 * names the first file of these; the native build refuses the same files.
 */
export function placeholderIssues(
  files: readonly ModFilePayload[],
  reads: BuildReads = readBuild(files),
  properties: Record<string, string> = parseGradleProperties(
    contentOf(findRootGradleProperties(files) ?? { path: '', content: '' }),
  ),
): PrevalidationIssue[] {
  const issues: PrevalidationIssue[] = [];
  const buildFiles = buildScriptsOf(reads, files).map((file) => ({ path: file.path, content: contentOf(file) }));
  checkBuildPlaceholders(buildFiles, properties, issues);
  checkFileTokens(files, issues, reads);
  return issues;
}

/** The Java sources the build compiles, in the mod's order. */
export function compiledSources<T extends ModFilePayload>(reads: BuildReads, files: readonly T[]): T[] {
  return files.filter(
    (file) =>
      typeof file?.path === 'string' &&
      file.path.toLowerCase().endsWith('.java') &&
      buildRoleOf(reads, file.path)?.role === 'source',
  );
}

export const GRADLE_WRAPPER_PROPERTIES_PATH = 'gradle/wrapper/gradle-wrapper.properties';
/** The oldest Gradle that runs on Java 21, the Java every build of the program runs on. */
export const MIN_GRADLE_FOR_JAVA_21: readonly [number, number] = [8, 5];

/** The Gradle version the mod's own wrapper downloads (`distributionUrl=…/gradle-8.4-bin.zip` → "8.4"), or none. */
export function wrapperGradleVersion(files: readonly ModFilePayload[]): string | null {
  const wrapper = files.find(
    (file) => normalizePrevalidationPath(file.path).toLowerCase() === GRADLE_WRAPPER_PROPERTIES_PATH,
  );
  if (!wrapper) return null;
  const url = parseGradleProperties(contentOf(wrapper)).distributionUrl ?? '';
  const found = /gradle-(\d+(?:\.\d+)*)(?:-[A-Za-z0-9.-]+?)?-(?:bin|all)\.zip\s*$/.exec(url);
  return found ? found[1] : null;
}

/** Whether a Gradle version ("8.4", "7.6.1", "9") is older than the one Java 21 needs. */
export function gradleTooOldForJava21(version: string): boolean {
  const [major = 0, minor = 0] = version.split('.').map((part) => Number.parseInt(part, 10) || 0);
  const [needMajor, needMinor] = MIN_GRADLE_FOR_JAVA_21;
  return major < needMajor || (major === needMajor && minor < needMinor);
}

function checkWrapperVersion(files: readonly ModFilePayload[], issues: PrevalidationIssue[]) {
  const version = wrapperGradleVersion(files);
  if (!version || !gradleTooOldForJava21(version)) return;
  issues.push(
    issue(
      'error',
      'PREVAL_GRADLE_WRAPPER_TOO_OLD',
      `O wrapper do projeto usa Gradle ${version}, que não roda no Java 21 (o build sempre usa Java 21 e precisa de Gradle ${MIN_GRADLE_FOR_JAVA_21.join('.')} ou mais novo).`,
      GRADLE_WRAPPER_PROPERTIES_PATH,
    ),
  );
}

export const VERSION_CATALOG = 'gradle/libs.versions.toml';
const CATALOG_MINECRAFT_KEYS = new Set([
  'minecraft',
  'minecraft_version',
  'minecraft-version',
  'minecraftversion',
  'mc',
]);

/**
 * The game version a build takes from its version catalog: a `minecraft` (or `minecraft_version`,
 * `minecraft-version`, `minecraftVersion`, `mc`) entry of the `[versions]` table of gradle/libs.versions.toml.
 */
export function catalogMinecraftVersion(files: readonly ModFilePayload[]): { key: string; version: string } | null {
  const catalog = files.find((file) => normalizePrevalidationPath(file.path).toLowerCase() === VERSION_CATALOG);
  if (!catalog) return null;
  let inVersions = false;
  for (const rawLine of contentOf(catalog).split(/\r?\n/)) {
    const line = rawLine.replace(/#.*$/, '').trim();
    const table = /^\[\s*([^\]]+?)\s*\]$/.exec(line);
    if (table) {
      inVersions = table[1] === 'versions';
      continue;
    }
    if (!inVersions) continue;
    const entry = /^["']?([A-Za-z0-9_.-]+)["']?\s*=\s*["']([^"']+)["']/.exec(line);
    if (entry && CATALOG_MINECRAFT_KEYS.has(entry[1].toLowerCase())) return { key: entry[1], version: entry[2].trim() };
  }
  return null;
}

/** The root gradle.properties of a mod (first match, case-insensitive), or none. */
export function findRootGradleProperties(files: readonly ModFilePayload[]): ModFilePayload | undefined {
  return files.find((file) => normalizePrevalidationPath(file.path).toLowerCase() === 'gradle.properties');
}

function finish(
  issues: PrevalidationIssue[],
  detectedLoader: PrevalidationResult['detectedLoader'],
  effectiveLoader: LoaderName,
  mappingProfile: MappingProfile | null,
): PrevalidationResult {
  const errors = issues.filter((entry) => entry.severity === 'error');
  return {
    valid: errors.length === 0,
    errors,
    warnings: issues.filter((entry) => entry.severity === 'warning'),
    issues,
    detectedLoader,
    effectiveLoader,
    mappingProfile,
  };
}

export function prevalidateBuild({ mod, requestedVersion, requestedLoader }: PrevalidationInput): PrevalidationResult {
  const version = String(requestedVersion ?? '').trim() || DEFAULT_GAME_VERSION;
  const requested = normalizeLoaderName(requestedLoader);
  const issues: PrevalidationIssue[] = [];
  const files = filesOf(mod?.files);

  const detectedLoader = detectLoaderFromFiles(files);
  const effectiveLoader: LoaderName = requested ?? detectedLoader ?? 'Fabric';
  if (files.length === 0) {
    issues.push(issue('error', 'PREVAL_EMPTY_PAYLOAD', "Payload inválido: 'mod.files' é obrigatório."));
    return finish(issues, detectedLoader, effectiveLoader, null);
  }

  const rootPaths = new Set(files.map((file) => normalizePrevalidationPath(file.path).toLowerCase()));
  const hasBuildFile = rootPaths.has('build.gradle') || rootPaths.has('build.gradle.kts');
  const hasProperties = rootPaths.has('gradle.properties');
  const hasSettings = rootPaths.has('settings.gradle') || rootPaths.has('settings.gradle.kts');
  const reads = readBuild(files);
  const metadata = modMetadataOf(reads, files);
  const hasFabricMetadata = metadata.fabric.length > 0;
  const hasNeoforgeMetadata = metadata.neoforge.length > 0;

  const propertiesFile = findRootGradleProperties(files);
  const properties = parseGradleProperties(propertiesFile ? contentOf(propertiesFile) : '');
  const buildFiles = buildScriptsOf(reads, files).map((file) => ({ path: file.path, content: contentOf(file) }));
  const mappingProfile = detectMappingProfile(effectiveLoader, properties, buildFiles, versionCatalogOf(files));

  if (!hasBuildFile) {
    issues.push(
      issue('error', 'PREVAL_REQUIRED_BUILD_FILE', 'Arquivo obrigatório ausente: build.gradle/build.gradle.kts.'),
    );
  }
  if (!hasProperties) {
    issues.push(issue('error', 'PREVAL_REQUIRED_GRADLE_PROPERTIES', 'Arquivo obrigatório ausente: gradle.properties.'));
  }
  if (!hasSettings) {
    issues.push(
      issue('warning', 'PREVAL_RECOMMENDED_SETTINGS_GRADLE', 'settings.gradle/settings.gradle.kts não encontrado.'),
    );
  }
  if (requested && detectedLoader && requested !== detectedLoader) {
    issues.push(
      issue(
        'error',
        'PREVAL_LOADER_MISMATCH',
        `Loader do payload (${requested}) não corresponde aos metadados detectados (${detectedLoader}).`,
      ),
    );
  }
  if (hasFabricMetadata && hasNeoforgeMetadata) {
    issues.push(
      issue(
        'error',
        'PREVAL_MULTIPLE_LOADERS',
        'Foram detectados metadados de Fabric e NeoForge/Forge no mesmo projeto. Escolha apenas um loader.',
      ),
    );
  }
  if (effectiveLoader === 'Fabric' && !hasFabricMetadata) {
    issues.push(
      issue(
        'error',
        'PREVAL_REQUIRED_FABRIC_METADATA',
        'Projeto Fabric sem arquivo obrigatório: src/main/resources/fabric.mod.json.',
      ),
    );
  }
  if (effectiveLoader !== 'Fabric' && !hasNeoforgeMetadata) {
    issues.push(
      issue(
        'error',
        'PREVAL_REQUIRED_NEOFORGE_METADATA',
        'Projeto NeoForge/Forge sem metadata em src/main/resources/META-INF/neoforge.mods.toml ou mods.toml.',
      ),
    );
  }
  // The versions the program writes NeoForge projects of are verified; an older line is not.
  if (effectiveLoader === 'NeoForge' && compareGameVersions(version, [1, 20, 4]) < 0) {
    issues.push(
      issue(
        'warning',
        'PREVAL_LOADER_VERSION_UNVERIFIED',
        `Compatibilidade NeoForge para ${version} não está validada neste template.`,
      ),
    );
  }
  // A Kotlin mod's sources are .kt files.
  if (!files.some((file) => /\.(?:java|kt)$/.test(normalizePrevalidationPath(file.path)))) {
    issues.push(issue('warning', 'PREVAL_NO_JAVA_SOURCES', 'Nenhum arquivo .java encontrado no projeto.'));
  }
  const fromProperties = (properties.minecraft_version ?? '').trim();
  const fromCatalog = fromProperties ? null : catalogMinecraftVersion(files);
  const declaredVersion = fromProperties || fromCatalog?.version || '';
  if (declaredVersion && declaredVersion !== version) {
    issues.push(
      issue(
        'error',
        'PREVAL_VERSION_MISMATCH',
        fromCatalog
          ? `Versão incompatível: payload pede ${version}, mas ${VERSION_CATALOG} declara ${fromCatalog.key}=${declaredVersion}.`
          : `Versão incompatível: payload pede ${version}, mas gradle.properties declara minecraft_version=${declaredVersion}.`,
        fromCatalog ? VERSION_CATALOG : 'gradle.properties',
      ),
    );
  }
  if (!declaredVersion) {
    issues.push(issue('warning', 'PREVAL_MISSING_MINECRAFT_VERSION', 'gradle.properties sem chave minecraft_version.'));
  }

  checkWrapperVersion(files, issues);
  issues.push(...placeholderIssues(files, reads, properties));
  checkRecipeFiles(files, version, issues, reads);
  checkMappingImports(compiledSources(reads, files), mappingProfile, issues, version);
  issues.push(...checkGameStart({ files, version, loader: effectiveLoader, mappingProfile }));
  return finish(issues, detectedLoader, effectiveLoader, mappingProfile);
}
