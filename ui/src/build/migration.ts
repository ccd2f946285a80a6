// The migration assistant's plan: moving a mod to another Minecraft version (recipe folders and encodings; a
// Fabric project's names, build script, toolchain, game dependency and pack format; a NeoForge project's
// versions, Parchment, Java release, metadata file and pack format) as actions the user picks, applied on a copy
// of the mod. The values are the ones the program's own project of the target version names.
import type { GeneratedModPayload, ModFilePayload } from '../bridge/records';
import { isRecord } from '../lib/json';
import { makeLocalId } from '../lib/localId';
import { escapeRegExp } from '../lib/text';
import {
  compareGameVersions,
  packFormatIsRange,
  parseGameVersion,
  recipeFolderFor,
  resolveRecipeFormatProfile,
  resourcePackFormat,
  type IngredientEncoding,
  type RecipeFormatProfile,
} from '../mod/versions';
import {
  fabricValuesFor,
  neoforgeValuesFor,
  projectAvailability,
  type FabricVersionValues,
  type NeoForgeVersionValues,
} from '../mod/templates/projectValues';
import { fabricMetadataForVersion, previewText } from './doctor';
import {
  gradlePropertyLine,
  hasGradleProperty,
  setGradleProperty,
  parseGradleProperties,
} from '../mod/gradleProperties';
import { effectiveMappingProfile, moveYarnToMojang } from './mapping';
import { mojangIdentifierClass, recipeFolderOfPath, slashPath } from '../mod/checks/prevalidation';

export type MigrationPatch =
  | { type: 'replace_content'; filePath: string; afterContent: string }
  | { type: 'rename_file'; fromPath: string; toPath: string };

export interface MigrationAction {
  id: string;
  title: string;
  description: string;
  filePath: string;
  canApply: boolean;
  beforePreview: string;
  afterPreview: string;
  patch: MigrationPatch;
}

export interface MigrationPlan {
  fromVersion: string;
  toVersion: string;
  loader: string;
  generatedAt: number;
  actions: MigrationAction[];
}

export interface MigrationToolchain {
  loaderVersion: string;
  fabricApiVersion: string;
  loomVersion: string;
}

/** The toolchain the program's own Fabric project of the version names, or none for a version it has none of. */
export function migrationTarget(version: string): MigrationToolchain | null {
  const values = fabricValuesFor(version);
  return values ? { loaderVersion: values.loader, fabricApiVersion: values.fabricApi, loomVersion: values.loom } : null;
}

const isFabric = (loader: string) => String(loader ?? '').toLowerCase() === 'fabric';
const isNeoForge = (loader: string) => String(loader ?? '').toLowerCase() === 'neoforge';

/** The later of two versions: a migration never moves the loader or Loom back (fabric.mod.json may ask for it). */
function laterVersion(current: string | undefined, target: string): string {
  const now = String(current ?? '').trim();
  if (!now) return target;
  const a = parseGameVersion(now);
  const b = parseGameVersion(target);
  for (let i = 0; i < 3; i += 1) if (a[i] !== b[i]) return a[i] > b[i] ? now : target;
  return target;
}

function migrateFabricProperties(text: string, values: FabricVersionValues, mojang: boolean): string {
  const current = parseGradleProperties(text);
  let next = setGradleProperty(text, 'minecraft_version', values.minecraft);
  next = setGradleProperty(next, 'loader_version', laterVersion(current.loader_version, values.loader));
  next = setGradleProperty(next, 'loom_version', laterVersion(current.loom_version, values.loom));
  for (const key of ['fabric_version', 'fabric_api_version']) {
    if (hasGradleProperty(next, key)) next = setGradleProperty(next, key, values.fabricApi);
  }
  if (mojang) next = withoutGradleProperties(next, ['yarn_mappings']);
  else if (hasGradleProperty(next, 'yarn_mappings')) {
    next = setGradleProperty(next, 'yarn_mappings', values.yarn);
  }
  return next;
}

/** A Yarn mappings line of a build script, in Groovy or Kotlin. */
const YARN_MAPPINGS_LINE = /^([ \t]*)mappings\b[ \t(]*["']net\.fabricmc:yarn:[^"'\n]*["'][ \t)]*$/gm;

/** The lines of the keys taken out of a gradle.properties text, with the comment lines right above them. */
function withoutGradleProperties(text: string, keys: readonly string[], comment?: RegExp): string {
  const patterns = keys.map(gradlePropertyLine);
  const lines = text.split('\n');
  const drop = new Set(lines.flatMap((line, at) => (patterns.some((key) => key.test(line)) ? [at] : [])));
  return withoutLines(lines, drop, comment ? (line) => /^\s*[#!]/.test(line) && comment.test(line) : null);
}

/**
 * The lines without the dropped ones and the comment lines right above a dropped run; where the run stood
 * between two blank lines, one of them goes with it.
 */
function withoutLines(lines: readonly string[], drop: Set<number>, isComment: ((line: string) => boolean) | null) {
  const gone = new Set(drop);
  for (const at of drop) {
    for (let up = at - 1; up >= 0 && !gone.has(up) && isComment?.(lines[up]); up -= 1) gone.add(up);
  }
  const blank = (at: number) => at >= 0 && at < lines.length && !gone.has(at) && lines[at].trim() === '';
  const runs: [number, number][] = [];
  for (let at = 0; at < lines.length; at += 1) {
    if (!gone.has(at)) continue;
    if (gone.has(at - 1)) runs[runs.length - 1][1] = at;
    else runs.push([at, at]);
  }
  for (const [start, end] of runs) if (blank(start - 1) && blank(end + 1)) gone.add(end + 1);
  return lines.filter((_line, at) => !gone.has(at)).join('\n');
}

/** The Java release a build script compiles for, where it names one. */
function scriptJavaRelease(text: string): number | null {
  const found =
    /options\.release(?:\.set\(|\s*=\s*)\s*(\d+)/.exec(text) ??
    /JavaVersion\.VERSION_(?:1_)?(\d+)/.exec(text) ??
    /JavaLanguageVersion\.of\(\s*(\d+)/.exec(text);
  return found ? Number.parseInt(found[1], 10) : null;
}

function raiseJavaRelease(text: string, java: number): string {
  return text
    .replace(/(options\.release(?:\.set\(|\s*=\s*)\s*)\d+/g, `$1${java}`)
    .replace(/JavaVersion\.VERSION_(?:1_)?\d+/g, `JavaVersion.VERSION_${java}`)
    .replace(/(JavaLanguageVersion\.of\(\s*)\d+/g, `$1${java}`);
}

function migrateBuildScript(text: string, kotlin: boolean, java: number, mojang: boolean): string {
  let next = text;
  if (mojang) {
    next = next.replace(YARN_MAPPINGS_LINE, (_line, indent: string) =>
      kotlin ? `${indent}mappings(loom.officialMojangMappings())` : `${indent}mappings loom.officialMojangMappings()`,
    );
  }
  const release = scriptJavaRelease(next);
  if (release !== null && release < java) next = raiseJavaRelease(next, java);
  return next;
}

function migrateFabricMetadata(text: string, toVersion: string, java: number): string {
  const next = fabricMetadataForVersion(text, toVersion);
  return next.replace(/("java"\s*:\s*)">=\s*(\d+)"/, (whole, key: string, release: string) =>
    Number.parseInt(release, 10) < java ? `${key}">=${java}"` : whole,
  );
}

// ---------------------------------------------------------------------------------------------------------
// Recipes in the encoding of the target version

function ingredientIn(value: unknown, encoding: IngredientEncoding): unknown {
  if (Array.isArray(value)) return value.map((entry) => ingredientIn(entry, encoding));
  if (encoding === 'string_or_tag') {
    if (isRecord(value) && typeof value.item === 'string' && Object.keys(value).length === 1) return value.item;
    if (isRecord(value) && typeof value.tag === 'string' && Object.keys(value).length === 1) return `#${value.tag}`;
    return value;
  }
  if (typeof value === 'string') return value.startsWith('#') ? { tag: value.slice(1) } : { item: value };
  return value;
}

function craftingResultIn(result: unknown, field: 'item' | 'id'): unknown {
  if (!isRecord(result)) return result;
  const other = field === 'id' ? 'item' : 'id';
  if (typeof result[field] === 'string' || typeof result[other] !== 'string') return result;
  const { [other]: name, ...rest } = result;
  return { [field]: name, ...rest };
}

function smithingResultIn(result: unknown, encoding: RecipeFormatProfile['smithingResultEncoding']): unknown {
  const name =
    typeof result === 'string'
      ? result
      : isRecord(result) && typeof result.id === 'string'
        ? result.id
        : isRecord(result) && typeof result.item === 'string'
          ? result.item
          : null;
  if (name === null) return result;
  // A plain id is read from 1.21.5 on; it stays as it is there, and becomes an object elsewhere.
  if (encoding === 'id_object_or_string' && typeof result === 'string') return result;
  const rest = isRecord(result)
    ? Object.fromEntries(Object.entries(result).filter(([key]) => key !== 'id' && key !== 'item'))
    : {};
  return encoding === 'item_object' ? { item: name, ...rest } : { id: name, ...rest };
}

/** A cooking or stonecutting result in the profile's form: a plain id before item stacks, {"id": …} after. */
function cookingResultIn(result: unknown, encoding: RecipeFormatProfile['cookingResultEncoding']): unknown {
  if (encoding === 'id_object') {
    if (typeof result === 'string') return { id: result };
    return craftingResultIn(result, 'id');
  }
  if (isRecord(result) && typeof result.id === 'string' && Object.keys(result).length === 1) return result.id;
  return result;
}

/** A recipe of the game's own crafting and smithing types in the encodings of the profile; others as they are. */
export function recipeInProfile(recipe: unknown, profile: RecipeFormatProfile): unknown {
  if (!isRecord(recipe) || typeof recipe.type !== 'string') return recipe;
  switch (recipe.type) {
    case 'minecraft:crafting_shaped': {
      const key = isRecord(recipe.key)
        ? Object.fromEntries(
            Object.entries(recipe.key).map(([symbol, value]) => [
              symbol,
              ingredientIn(value, profile.craftingIngredientEncoding),
            ]),
          )
        : recipe.key;
      return { ...recipe, key, result: craftingResultIn(recipe.result, profile.craftingResultField) };
    }
    case 'minecraft:crafting_shapeless':
      return {
        ...recipe,
        ingredients: Array.isArray(recipe.ingredients)
          ? recipe.ingredients.map((value: unknown) => ingredientIn(value, profile.craftingIngredientEncoding))
          : recipe.ingredients,
        result: craftingResultIn(recipe.result, profile.craftingResultField),
      };
    case 'minecraft:smelting':
    case 'minecraft:blasting':
    case 'minecraft:smoking':
    case 'minecraft:campfire_cooking':
      return {
        ...recipe,
        ingredient: ingredientIn(recipe.ingredient, profile.craftingIngredientEncoding),
        result: cookingResultIn(recipe.result, profile.cookingResultEncoding),
      };
    case 'minecraft:stonecutting': {
      const ingredient = ingredientIn(recipe.ingredient, profile.craftingIngredientEncoding);
      const { count, ...rest } = recipe;
      if (profile.cookingResultEncoding === 'id_object' && typeof recipe.result === 'string') {
        return { ...rest, ingredient, result: { id: recipe.result, ...(count === undefined ? {} : { count }) } };
      }
      if (
        profile.cookingResultEncoding === 'string' &&
        isRecord(recipe.result) &&
        typeof recipe.result.id === 'string'
      ) {
        const { id, count: stacked, ...other } = recipe.result;
        if (Object.keys(other).length > 0) return { ...recipe, ingredient };
        return { ...rest, ingredient, result: id, ...(stacked === undefined ? {} : { count: stacked }) };
      }
      return { ...recipe, ingredient };
    }
    case 'minecraft:smithing_transform':
    case 'minecraft:smithing_trim': {
      const moved: Record<string, unknown> = { ...recipe };
      for (const field of ['template', 'base', 'addition']) {
        if (field in recipe) moved[field] = ingredientIn(recipe[field], profile.smithingIngredientEncoding);
      }
      if ('result' in recipe) moved.result = smithingResultIn(recipe.result, profile.smithingResultEncoding);
      return moved;
    }
    default:
      return recipe;
  }
}

export interface MigrationRequest {
  mod: GeneratedModPayload | null;
  fromVersion: string;
  toVersion: string;
  loader: string;
}

export function planMigration({ mod, fromVersion, toVersion, loader }: MigrationRequest): MigrationPlan {
  const files = mod?.files ?? [];
  const actions: MigrationAction[] = [];
  const fromFolder = recipeFolderFor(fromVersion);
  const toFolder = recipeFolderFor(toVersion);

  if (fromFolder !== toFolder) {
    const needle = `/${fromFolder}/`;
    for (const file of files) {
      const path = slashPath(file.path);
      const lower = path.toLowerCase();
      if (!lower.endsWith('.json') || !lower.includes('/data/') || !lower.includes(needle)) continue;
      const at = lower.indexOf(needle);
      const toPath = `${path.slice(0, at)}/${toFolder}/${path.slice(at + needle.length)}`;
      actions.push({
        id: makeLocalId('migration-recipe-folder'),
        title: 'Migrar pasta de receitas',
        description: `Renomear ${fromFolder}/ para ${toFolder}/ para compatibilidade com ${toVersion}.`,
        filePath: file.path,
        canApply: toPath !== path,
        beforePreview: file.path,
        afterPreview: toPath,
        patch: { type: 'rename_file', fromPath: file.path, toPath },
      });
    }
  }

  const profile = resolveRecipeFormatProfile(toVersion);
  if (resolveRecipeFormatProfile(fromVersion).id !== profile.id) {
    for (const file of files) {
      if (!slashPath(file.path).toLowerCase().endsWith('.json') || !recipeFolderOfPath(file.path)) continue;
      let recipe: unknown;
      try {
        recipe = JSON.parse(file.content);
      } catch {
        continue;
      }
      const moved = recipeInProfile(recipe, profile);
      if (JSON.stringify(moved) === JSON.stringify(recipe)) continue;
      actions.push(
        replaceAction(
          'migration-recipe-format',
          file,
          `${JSON.stringify(moved, null, 2)}\n`,
          'Atualizar formato da receita',
          `Ingredientes e resultado no formato de receitas do Minecraft ${toVersion}.`,
        ),
      );
    }
  }

  if (isFabric(loader)) actions.push(...fabricActions(files, mod, fromVersion, toVersion, loader));
  if (isNeoForge(loader)) actions.push(...neoforgeActions(files, fromVersion, toVersion));
  return { fromVersion, toVersion, loader, generatedAt: Date.now(), actions };
}

const isJavaFile = (file: ModFilePayload) => slashPath(file.path).toLowerCase().endsWith('.java');
const rootFile = (files: readonly ModFilePayload[], ...names: string[]) =>
  files.find((file) => names.includes(slashPath(file.path).toLowerCase()));

/**
 * A Fabric project moves to the toolchain of the program's own project of the target version. It moves to
 * Mojang's names when it uses them already, or when that project does and every Yarn name of its sources has a
 * Mojang name here; otherwise it keeps Yarn, at the target's Yarn build, and says which names kept it there.
 */
function fabricActions(
  files: readonly ModFilePayload[],
  mod: GeneratedModPayload | null,
  fromVersion: string,
  toVersion: string,
  loader: string,
): MigrationAction[] {
  const actions: MigrationAction[] = [];
  const values = fabricValuesFor(toVersion);
  const properties = rootFile(files, 'gradle.properties');
  if (!values) return unavailable(properties, toVersion, 'Fabric');

  const yarnSource = effectiveMappingProfile(mod, fromVersion, loader) === 'yarn';
  const moves = files.filter(isJavaFile).map((file) => ({ file, move: moveYarnToMojang(file.content, toVersion) }));
  const unmoved = [...new Set(moves.flatMap(({ move }) => move.unmoved))];
  const mojang = !yarnSource || (values.mappings === 'mojang' && unmoved.length === 0);

  if (mojang) {
    for (const { file, move } of moves) {
      if (move.text === file.content) continue;
      actions.push(
        replaceAction(
          'migration-mapping-import',
          file,
          move.text,
          'Ajustar imports Mojang',
          'Troca os nomes Yarn (net.minecraft.item.*, Identifier, Registries…) pelos nomes Mojang da versão.',
        ),
      );
    }
  }

  const build = rootFile(files, 'build.gradle', 'build.gradle.kts');
  if (build) {
    const kotlin = slashPath(build.path).toLowerCase().endsWith('.kts');
    const afterContent = migrateBuildScript(build.content, kotlin, values.java, mojang);
    const kept = yarnSource && !mojang && values.mappings === 'mojang';
    if (afterContent !== build.content || kept) {
      actions.push({
        ...replaceAction(
          'migration-build-script',
          build,
          afterContent,
          'Atualizar build.gradle (Fabric)',
          kept
            ? `O projeto continua com Yarn ${values.yarn}: o assistente não tem nome Mojang para ${unmoved.join(', ')}.`
            : mojang && yarnSource
              ? `Compila com os nomes Mojang (loom.officialMojangMappings()) e Java ${values.java}.`
              : `Compila para Java ${values.java}.`,
        ),
        canApply: afterContent !== build.content,
      });
    }
  }

  actions.push(
    ...changedFileActions(
      properties ? [properties] : [],
      (text) => migrateFabricProperties(text, values, mojang),
      'migration-gradle-props',
      'Atualizar gradle.properties (Fabric)',
      `Atualiza versões de Minecraft/Loader/Loom/Fabric API para ${toVersion}.`,
    ),
    ...changedFileActions(
      files.filter((file) => slashPath(file.path).toLowerCase().endsWith('fabric.mod.json')).slice(0, 1),
      (text) => migrateFabricMetadata(text, toVersion, values.java),
      'migration-mod-metadata',
      'Atualizar fabric.mod.json',
      `A dependência "minecraft" passa a ~${toVersion}.`,
    ),
    ...packMetadataActions(files, toVersion),
  );
  return actions;
}

// ---------------------------------------------------------------------------------------------------------
// NeoForge projects

/** One interval of a Maven version range: "[1.21.1]", "[1.20.4,1.21)", "[21.1.0,)". */
interface VersionRange {
  low: string;
  lowIncluded: boolean;
  high: string;
  highIncluded: boolean;
  exact: boolean;
}

function parseVersionRange(text: string): VersionRange | null {
  const found = /^\s*([[(])\s*([^,[\]()\s]*)\s*(,\s*([^,[\]()\s]*)\s*)?([\])])\s*$/.exec(String(text ?? ''));
  if (!found) return null;
  const [, open, low, comma, high = '', close] = found;
  if (!comma) {
    return low && open === '[' && close === ']'
      ? { low, lowIncluded: true, high: low, highIncluded: true, exact: true }
      : null;
  }
  return { low, lowIncluded: open === '[', high, highIncluded: close === ']', exact: false };
}

function rangeAdmits(range: VersionRange, version: string): boolean {
  const at = parseGameVersion(version);
  const low = range.low ? compareGameVersions(range.low, at) : -1;
  const high = range.high ? compareGameVersions(range.high, at) : 1;
  return (low < 0 || (low === 0 && range.lowIncluded)) && (high > 0 || (high === 0 && range.highIncluded));
}

const formatRange = (range: VersionRange) =>
  `${range.lowIncluded ? '[' : '('}${range.low},${range.high}${range.highIncluded ? ']' : ')'}`;
const sameVersion = (a: string, b: string) => compareGameVersions(a, parseGameVersion(b)) === 0;
const versionDepth = (version: string) => Math.min(3, version.split('.').length);

/** The next version at the depth: 1.20.4 at depth 2 is 1.21, 1.21 at depth 3 is 1.21.1. */
function nextVersion(version: string, depth: number): string {
  const parts = parseGameVersion(version).slice(0, depth);
  parts[depth - 1] += 1;
  return parts.join('.');
}

/**
 * The game versions the mod declares, moved to the target. "[from]" becomes "[to]"; a range that starts at the
 * old version starts at the new one, and its end moves along when it was the old version's next line or patch
 * ("[1.20.4,1.21)" to "[1.21.1,1.22)"); a range that admits the target already stays; any other becomes "[to]".
 */
function movedMinecraftRange(text: string, from: string, to: string): string {
  const range = parseVersionRange(text);
  if (!range) return text;
  if (range.exact) return `[${to}]`;
  if (from && range.low && sameVersion(range.low, from)) {
    const endMoves =
      range.high && !range.highIncluded && sameVersion(range.high, nextVersion(from, versionDepth(range.high)));
    const moved = { ...range, low: to, high: endMoves ? nextVersion(to, versionDepth(range.high)) : range.high };
    if (rangeAdmits(moved, to)) return formatRange(moved);
  } else if (rangeAdmits(range, to)) return text;
  return `[${to}]`;
}

/** NeoForge numbers its builds after the game: 21.1.x is 1.21.1, 20.4.x is 1.20.4. */
const sameNeoForgeLine = (a: string, b: string) => {
  const [x, y] = [parseGameVersion(a), parseGameVersion(b)];
  return x[0] === y[0] && x[1] === y[1];
};

/** A range of the project's own NeoForge line that admits the build stays; else the build onwards. */
function movedNeoForgeRange(text: string, neoforge: string): string {
  const range = parseVersionRange(text);
  const kept =
    range && !range.exact && range.low && sameNeoForgeLine(range.low, neoforge) && rangeAdmits(range, neoforge);
  return kept ? text : `[${neoforge},)`;
}

const PARCHMENT_KEYS = [
  ['parchment_minecraft_version', 'parchment_mappings_version'],
  ['neoForge.parchment.minecraftVersion', 'neoForge.parchment.mappingsVersion'],
] as const;
const MENTIONS_PARCHMENT = /parchment/i;

function migrateNeoForgeProperties(text: string, values: NeoForgeVersionValues): string {
  const current = parseGradleProperties(text);
  const from = current.minecraft_version ?? '';
  let next = setGradleProperty(text, 'minecraft_version', values.minecraft);
  if (current.minecraft_version_range !== undefined) {
    next = setGradleProperty(
      next,
      'minecraft_version_range',
      movedMinecraftRange(current.minecraft_version_range, from, values.minecraft),
    );
  }
  // Within the target's own line a newer build the project names already stays.
  const now = current.neo_version ?? '';
  const neoforge = now && sameNeoForgeLine(now, values.neoforge) ? laterVersion(now, values.neoforge) : values.neoforge;
  if (current.neo_version !== undefined) next = setGradleProperty(next, 'neo_version', neoforge);
  if (current.neo_version_range !== undefined) {
    next = setGradleProperty(next, 'neo_version_range', movedNeoForgeRange(current.neo_version_range, neoforge));
  }
  const { parchment } = values;
  if (!parchment) return withoutGradleProperties(next, PARCHMENT_KEYS.flat(), MENTIONS_PARCHMENT);
  for (const [minecraftKey, mappingsKey] of PARCHMENT_KEYS) {
    if (!hasGradleProperty(next, minecraftKey) && !hasGradleProperty(next, mappingsKey)) continue;
    const sameGame = current[minecraftKey] !== undefined && sameVersion(current[minecraftKey], parchment.minecraft);
    next = setGradleProperty(next, minecraftKey, parchment.minecraft);
    next = setGradleProperty(
      next,
      mappingsKey,
      sameGame ? laterVersion(current[mappingsKey], parchment.mappings) : parchment.mappings,
    );
  }
  return next;
}

/** The lines of a build script's Parchment configuration: its `parchment { }` block and `parchment.x = …` lines. */
function parchmentLines(lines: readonly string[]): Set<number> {
  const found = new Set<number>();
  for (let at = 0; at < lines.length; at += 1) {
    if (/^\s*(?:neoForge\.)?parchment\.\w+\s*(?:=|\.set\()/.test(lines[at])) found.add(at);
    if (!/^\s*parchment\s*\{/.test(lines[at])) continue;
    let depth = 0;
    for (let end = at; end < lines.length; end += 1) {
      found.add(end);
      depth += (lines[end].match(/\{/g)?.length ?? 0) - (lines[end].match(/\}/g)?.length ?? 0);
      if (depth <= 0) {
        at = end;
        break;
      }
    }
  }
  return found;
}

/**
 * The build script of the target: a NeoForge version it names itself, the metadata file it expands, Java 21
 * where the game needs it, and, for a game without its own Parchment, no Parchment. Parchment only names the
 * parameters of the game's sources, so the project compiles the same without it; the names of another game
 * version are not what the program's own project of the target uses, and the tool that applies them is not
 * checked against a game they were not made for.
 */
function migrateNeoForgeBuildScript(text: string, values: NeoForgeVersionValues, toVersion: string) {
  const notes: string[] = [];
  const step = (next: string, note: string) => {
    if (next !== text) notes.push(note);
    text = next;
  };
  step(
    text.replace(
      /(\bneoForge\s*\{\s*(?:\/\/[^\n]*\n\s*)*version\s*=\s*)(["'])([^"'$\n]+)\2/,
      (_whole, head: string, quote: string, now: string) =>
        `${head}${quote}${sameNeoForgeLine(now, values.neoforge) ? laterVersion(now, values.neoforge) : values.neoforge}${quote}`,
    ),
    `NeoForge ${values.neoforge}`,
  );
  step(
    values.metadataFile === 'neoforge.mods.toml'
      ? text.replace(/(?<=[/'"])mods\.toml\b/g, 'neoforge.mods.toml')
      : text.replace(/(?<=[/'"])neoforge\.mods\.toml\b/g, 'mods.toml'),
    `metadados em META-INF/${values.metadataFile}`,
  );
  const release = scriptJavaRelease(text);
  if (release !== null && release < values.java) step(raiseJavaRelease(text, values.java), `Java ${values.java}`);
  if (!values.parchment) {
    const lines = text.split('\n');
    const block = parchmentLines(lines);
    const comment = (line: string) => /^\s*\/\//.test(line) && MENTIONS_PARCHMENT.test(line);
    if (block.size > 0) step(withoutLines(lines, block, comment), `sem Parchment, que não existe para ${toVersion}`);
  }
  return { text, notes };
}

/** pack.mcmeta with the target's format, and its `min_format`/`max_format` range from 1.21.9 on. */
function migratePackMetadata(text: string, packFormat: number, packFormatRange: boolean): string {
  const format = String(packFormat);
  const value = String.raw`(?:\[[^\]]*\]|\d+(?:\.\d+)?)`;
  let next = text.replace(/("pack_format"\s*:\s*)\d+/, `$1${format}`);
  const ranged = /"(?:min|max)_format"/.test(next);
  if (packFormatRange && ranged) {
    next = next.replace(new RegExp(String.raw`("(?:min|max)_format"\s*:\s*)${value}`, 'g'), `$1${format}`);
  } else if (packFormatRange) {
    next = next.replace(
      /^([ \t]*)("pack_format"\s*:\s*\d+)(\s*,)?/m,
      (_all, indent: string, entry: string, comma = '') =>
        `${indent}${entry},\n${indent}"min_format": ${format},\n${indent}"max_format": ${format}${comma}`,
    );
  } else if (ranged) {
    next = next
      .replace(new RegExp(String.raw`\s*"(?:min|max)_format"\s*:\s*${value}\s*,`, 'g'), '')
      .replace(new RegExp(String.raw`\s*,(\s*)"(?:min|max)_format"\s*:\s*${value}`, 'g'), '');
  }
  return next;
}

/** Mojang named the identifier class `Identifier` from 1.21.11 and `ResourceLocation` before it. */
function movedIdentifierClass(text: string, version: string): string {
  const to = mojangIdentifierClass(version);
  const from = to.endsWith('.Identifier')
    ? 'net.minecraft.resources.ResourceLocation'
    : 'net.minecraft.resources.Identifier';
  const name = (qualified: string) => qualified.slice(qualified.lastIndexOf('.') + 1);
  const qualified = new RegExp(`${escapeRegExp(from)}(?![\\w$])`, 'g');
  if (!qualified.test(text)) return text;
  const imported = new RegExp(`\\bimport\\s+${escapeRegExp(from)}\\s*;`).test(text);
  let next = text.replace(qualified, to);
  if (imported) next = next.replace(new RegExp(`(?<![\\w$.])${name(from)}\\b`, 'g'), name(to));
  return next;
}

/** APIs the program's own projects of the two versions use differently, and the names that tell a source uses them. */
function changedApis(from: NeoForgeVersionValues | null, to: NeoForgeVersionValues): [string, RegExp][] {
  if (!from) return [];
  const apis: [string, RegExp][] = [];
  if (from.idInProperties !== to.idInProperties) {
    apis.push(['id nas propriedades de itens e blocos', /\b(?:Item|BlockBehaviour)\.Properties\b/]);
  }
  if (from.dataGeneration !== to.dataGeneration) {
    apis.push([
      'geração de dados',
      /\bnet\.neoforged\.neoforge\.(?:data\.event|common\.data|client\.model\.generators)\./,
    ]);
  }
  return apis;
}

const metadataPath = /^(src\/main\/(?:resources|templates)\/meta-inf\/)(neoforge\.)?mods\.toml$/i;

/** A NeoForge project moved to the values of the program's own NeoForge project of the target version. */
function neoforgeActions(files: readonly ModFilePayload[], fromVersion: string, toVersion: string): MigrationAction[] {
  const actions: MigrationAction[] = [];
  const values = neoforgeValuesFor(toVersion);
  const properties = rootFile(files, 'gradle.properties');
  if (!values) return unavailable(properties, toVersion, 'NeoForge');

  const javaFiles = files.filter(isJavaFile);
  const identifier = mojangIdentifierClass(toVersion).endsWith('.Identifier')
    ? 'ResourceLocation por Identifier'
    : 'Identifier por ResourceLocation';
  actions.push(
    ...changedFileActions(
      javaFiles,
      (text) => movedIdentifierClass(text, toVersion),
      'migration-mapping-import',
      'Ajustar imports Mojang',
      `Troca ${identifier}, o nome da classe no Minecraft ${toVersion}.`,
    ),
  );

  const build = rootFile(files, 'build.gradle', 'build.gradle.kts');
  const apis = changedApis(neoforgeValuesFor(fromVersion), values).flatMap(([api, use]) => {
    const users = javaFiles
      .filter((file) => use.test(file.content))
      .map((file) => slashPath(file.path).split('/').pop());
    return users.length > 0 ? [`${api} (${users.join(', ')})`] : [];
  });
  const untouchedJava =
    apis.length > 0
      ? ` O código Java não é reescrito: a API muda entre ${fromVersion} e ${toVersion} em ${apis.join('; ')}.`
      : '';
  const script = build ? migrateNeoForgeBuildScript(build.content, values, toVersion) : null;
  if (build && script && script.notes.length > 0) {
    const description = `Compila para ${toVersion}: ${script.notes.join('; ')}.`;
    actions.push(
      replaceAction('migration-build-script', build, script.text, 'Atualizar build.gradle (NeoForge)', description),
    );
  }
  actions.push(
    ...changedFileActions(
      properties ? [properties] : [],
      (text) => migrateNeoForgeProperties(text, values),
      'migration-gradle-props',
      'Atualizar gradle.properties (NeoForge)',
      `Atualiza versões de Minecraft/NeoForge/Parchment para ${toVersion}.${untouchedJava}`,
    ),
  );

  for (const file of files) {
    const found = metadataPath.exec(slashPath(file.path));
    if (!found) continue;
    const toPath = `${slashPath(file.path).slice(0, found[1].length)}${values.metadataFile}`;
    if (toPath.toLowerCase() === slashPath(file.path).toLowerCase()) continue;
    actions.push({
      id: makeLocalId('migration-mod-metadata'),
      title: `Renomear para ${values.metadataFile}`,
      description: `O NeoForge do Minecraft ${toVersion} lê os metadados do mod de META-INF/${values.metadataFile}.`,
      filePath: file.path,
      canApply: true,
      beforePreview: file.path,
      afterPreview: toPath,
      patch: { type: 'rename_file', fromPath: file.path, toPath },
    });
  }

  actions.push(...packMetadataActions(files, toVersion));
  return actions;
}

/** The mod's pack.mcmeta moved to the resource pack format of the target version. */
function packMetadataActions(files: readonly ModFilePayload[], toVersion: string): MigrationAction[] {
  const format = resourcePackFormat(toVersion);
  if (format === null) return [];
  return changedFileActions(
    files.filter((file) => /^src\/main\/(?:resources|templates)\/pack\.mcmeta$/i.test(slashPath(file.path))),
    (text) => migratePackMetadata(text, format, packFormatIsRange(toVersion)),
    'migration-pack-format',
    'Atualizar pack.mcmeta',
    `Formato de pacote ${format}, o do Minecraft ${toVersion}.`,
  );
}

/** An action for each of the files whose text the move changes. */
function changedFileActions(
  files: readonly ModFilePayload[],
  move: (text: string) => string,
  prefix: string,
  title: string,
  description: string,
): MigrationAction[] {
  return files.flatMap((file) => {
    const afterContent = move(file.content);
    return afterContent === file.content ? [] : [replaceAction(prefix, file, afterContent, title, description)];
  });
}

/** For a version the program has no project of: the gradle.properties action, not applicable, with the reason. */
function unavailable(
  properties: ModFilePayload | undefined,
  toVersion: string,
  loader: 'Fabric' | 'NeoForge',
): MigrationAction[] {
  if (!properties) return [];
  const { message } = projectAvailability(toVersion, loader);
  const title = `Atualizar gradle.properties (${loader})`;
  return [
    { ...replaceAction('migration-gradle-props', properties, properties.content, title, message), canApply: false },
  ];
}

function replaceAction(
  prefix: string,
  file: ModFilePayload,
  afterContent: string,
  title: string,
  description: string,
): MigrationAction {
  return {
    id: makeLocalId(prefix),
    title,
    description,
    filePath: file.path,
    canApply: true,
    beforePreview: previewText(file.content),
    afterPreview: previewText(afterContent),
    patch: { type: 'replace_content', filePath: file.path, afterContent },
  };
}

const samePath = (a: string, b: string) => slashPath(a).toLowerCase() === slashPath(b).toLowerCase();

export interface MigrationApplyResult<T extends GeneratedModPayload> {
  mod: T;
  applied: MigrationAction[];
  skipped: MigrationAction[];
}

/**
 * The selected actions in plan order on a copy of the files. An action whose file is gone is skipped, and so is
 * a rename onto a path another file already has, which would leave two files of one path.
 */
export function applyMigrationActions<T extends GeneratedModPayload>(
  mod: T,
  plan: MigrationPlan,
  selectedIds: Iterable<string>,
): MigrationApplyResult<T> {
  const selected = new Set(selectedIds);
  const files = (mod.files ?? []).map((file) => ({ ...file }));
  const applied: MigrationAction[] = [];
  const skipped: MigrationAction[] = [];
  // A content change of a file renamed earlier in the plan (a recipe moved to the new folder) finds it there.
  const renamed = new Map<string, string>();
  const current = (path: string) => renamed.get(slashPath(path).toLowerCase()) ?? path;
  for (const action of plan.actions) {
    if (!selected.has(action.id)) continue;
    const { patch } = action;
    const file = files.find((f) =>
      samePath(f.path, patch.type === 'rename_file' ? patch.fromPath : current(patch.filePath)),
    );
    const taken =
      patch.type === 'rename_file' && files.some((other) => other !== file && samePath(other.path, patch.toPath));
    if (!action.canApply || !file || taken) {
      skipped.push(action);
      continue;
    }
    if (patch.type === 'rename_file') {
      renamed.set(slashPath(patch.fromPath).toLowerCase(), patch.toPath);
      file.path = patch.toPath;
    } else file.content = patch.afterContent;
    applied.push(action);
  }
  return { mod: { ...mod, files, timestamp: Date.now() }, applied, skipped };
}
