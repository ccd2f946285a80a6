// The migration assistant's plan: moving a mod to another Minecraft version (recipe folders and encodings, the
// Fabric project's names, build script, toolchain and game dependency) as actions the user picks, applied on a
// copy of the mod. The toolchain is the one the program's own project of the target version names.
import type { GeneratedModPayload, ModFilePayload } from '../bridge/records';
import { isRecord } from '../lib/json';
import { makeLocalId } from '../lib/localId';
import {
  parseGameVersion,
  recipeFolderFor,
  resolveRecipeFormatProfile,
  type IngredientEncoding,
  type RecipeFormatProfile,
} from '../mod/versions';
import { fabricValuesFor, projectAvailability, type FabricVersionValues } from '../mod/templates/projectValues';
import { fabricMetadataForVersion, previewText } from './doctor';
import { gradlePropertyLine, hasGradleProperty, setGradleProperty } from './gradleProperties';
import { effectiveMappingProfile, moveYarnToMojang } from './mapping';
import { parseGradleProperties, recipeFolderOfPath, slashPath } from '../mod/checks/prevalidation';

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
  if (mojang) {
    const line = gradlePropertyLine('yarn_mappings');
    next = next
      .split('\n')
      .filter((entry) => !line.test(entry))
      .join('\n');
  } else if (hasGradleProperty(next, 'yarn_mappings')) {
    next = setGradleProperty(next, 'yarn_mappings', values.yarn);
  }
  return next;
}

/** A Yarn mappings line of a build script, in Groovy or Kotlin. */
const YARN_MAPPINGS_LINE = /^([ \t]*)mappings\b[ \t(]*["']net\.fabricmc:yarn:[^"'\n]*["'][ \t)]*$/gm;

/** The Java release a build script compiles for, where it names one. */
function scriptJavaRelease(text: string): number | null {
  const found =
    /options\.release(?:\.set\(|\s*=\s*)\s*(\d+)/.exec(text) ?? /JavaVersion\.VERSION_(?:1_)?(\d+)/.exec(text);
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
  if (encoding === 'string') return name;
  const rest = isRecord(result)
    ? Object.fromEntries(Object.entries(result).filter(([key]) => key !== 'id' && key !== 'item'))
    : {};
  return encoding === 'id_object' ? { id: name, ...rest } : { item: name, ...rest };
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
  if (!values) {
    if (properties) {
      actions.push({
        ...replaceAction(
          'migration-gradle-props',
          properties,
          properties.content,
          'Atualizar gradle.properties (Fabric)',
          projectAvailability(toVersion, 'Fabric').message,
        ),
        canApply: false,
      });
    }
    return actions;
  }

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

  if (properties) {
    const afterContent = migrateFabricProperties(properties.content, values, mojang);
    if (afterContent !== properties.content) {
      actions.push(
        replaceAction(
          'migration-gradle-props',
          properties,
          afterContent,
          'Atualizar gradle.properties (Fabric)',
          `Atualiza versões de Minecraft/Loader/Loom/Fabric API para ${toVersion}.`,
        ),
      );
    }
  }

  const metadata = files.find((file) => slashPath(file.path).toLowerCase().endsWith('fabric.mod.json'));
  if (metadata) {
    const afterContent = migrateFabricMetadata(metadata.content, toVersion, values.java);
    if (afterContent !== metadata.content) {
      actions.push(
        replaceAction(
          'migration-mod-metadata',
          metadata,
          afterContent,
          'Atualizar fabric.mod.json',
          `A dependência "minecraft" passa a ~${toVersion}.`,
        ),
      );
    }
  }
  return actions;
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
