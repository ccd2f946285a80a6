// The Fabric mapping profile of a mod and the auto-fix that rewrites the item API of its Java files to that
// profile just before a build (AI answers mix Mojang and Yarn names freely).
import type { GeneratedModPayload } from '../bridge/records';
import { escapeRegExp } from '../lib/text';
import {
  normalizeLoaderName,
  prevalidateBuild,
  wrongMappingNameIn,
  type MappingProfile,
} from '../mod/checks/prevalidation';

/** "yarn" only for a Fabric mod whose pre-validation finds Yarn; "mojang" otherwise, also when it fails. */
export function effectiveMappingProfile(
  mod: GeneratedModPayload | null | undefined,
  version: string,
  loader: string,
): MappingProfile {
  if (normalizeLoaderName(loader) !== 'Fabric') return 'mojang';
  try {
    return prevalidateBuild({ mod, requestedVersion: version, requestedLoader: loader }).mappingProfile === 'yarn'
      ? 'yarn'
      : 'mojang';
  } catch {
    return 'mojang';
  }
}

const FOOD_COMPONENT_IMPORT = /^[ \t]*import\s+net\.minecraft\.component\.type\.FoodComponent\s*;[ \t]*(?:\r?\n)?/gm;
/** A `.food(new FoodComponent.Builder()...build())` link of a chain, on a line of its own. */
const FOOD_COMPONENT_CHAIN =
  /^[ \t]*\.food\(\s*new\s+FoodComponent\.Builder\([\s\S]*?\.build\(\)\s*\)(?:[ \t]*\r?\n)?/gm;
const ITEM_CLASS_DECLARATION = /public\s+class\s+([A-Za-z_$][\w$]*)\s+extends\s+Item\s*\{/;
const ITEM_FIELD = /public\s+static\s+final\s+Item\s+[A-Za-z_$][\w$]*\s*=\s*new\s+Item\(/;

/**
 * A class that only holds `new Item(...)` fields but extends Item cannot be built (Item has no no-argument
 * constructor); it becomes a final holder class with a private constructor.
 */
function rewriteItemHolderClass(text: string): string {
  const declaration = ITEM_CLASS_DECLARATION.exec(text);
  if (!declaration || !ITEM_FIELD.test(text)) return text;
  const name = declaration[1];
  if (new RegExp(`\\b(?:public|protected|private)\\s+${escapeRegExp(name)}\\s*\\(`).test(text)) return text;
  const result = text.replace(declaration[0], () => `public final class ${name} {`);
  // The constructor goes before the class's closing brace when that brace ends the text on a line of its own.
  return result.replace(
    /(^|\n)\}[ \t]*\r?\n?$/,
    (_match, before: string) => `${before}\n    private ${name}() {}\n}\n`,
  );
}

/** The item API of a Java text in the names of the profile. */
export function rewriteItemApi(text: string, profile: MappingProfile): string {
  let result = String(text ?? '');
  if (profile === 'mojang') {
    result = result
      .replace(/import\s+net\.minecraft\.item\.Item\s*;/g, 'import net.minecraft.world.item.Item;')
      .replace(/\bnew\s+Item\.Settings\s*\(/g, 'new Item.Properties(')
      .replace(/\bnew\s+Settings\s*\(/g, 'new Item.Properties(')
      .replace(/\.maxCount\(/g, '.stacksTo(')
      .replace(/\.maxDamage\(/g, '.durability(')
      .replace(/\.fireproof\(/g, '.fireResistant(')
      .replace(FOOD_COMPONENT_IMPORT, '')
      .replace(FOOD_COMPONENT_CHAIN, '');
  } else {
    result = result
      .replace(/import\s+net\.minecraft\.world\.item\.Item\s*;/g, 'import net.minecraft.item.Item;')
      .replace(/\bnew\s+Item\.Properties\s*\(/g, 'new Item.Settings(')
      .replace(/\bnew\s+Properties\s*\(/g, 'new Item.Settings(')
      .replace(/\.stacksTo\(/g, '.maxCount(')
      .replace(/\.durability\(/g, '.maxDamage(')
      .replace(/\.fireResistant\(/g, '.fireproof(');
  }
  return rewriteItemHolderClass(result);
}

/**
 * A Java file is rewritten only when it shows names of the other profile: a file already written in the
 * profile's own names (a Mojang-mapped mod's `new Settings(` of its own config class, say) stays as it is.
 */
const OTHER_PROFILE_NAMES: Record<MappingProfile, RegExp> = {
  mojang: /\bnet\.minecraft\.item\.|\bItem\.Settings\b/,
  yarn: /\bnet\.minecraft\.world\.item\.|\bItem\.Properties\b/,
};

export interface MappingFixResult<T extends GeneratedModPayload> {
  mod: T;
  mappingProfile: MappingProfile;
  changedFiles: string[];
  /** Java files the rewrite would have left with names of the other profile: they stay as they are. */
  leftFiles: string[];
}

/** Whether a Java text uses only names that exist in the profile at the version (as far as the checks know). */
function consistentWith(text: string, profile: MappingProfile, version: string): boolean {
  return !OTHER_PROFILE_NAMES[profile].test(text) && wrongMappingNameIn(text, profile, version) === null;
}

/**
 * Rewrites the item API of the Fabric mod's Java files to its profile; the mod itself when nothing changes.
 * A file is rewritten only when the result is consistent with the profile: a half-moved file (its item
 * imports moved, its entity or identifier imports still of the other profile) builds no better and is
 * harder to read, so such a file stays as the user has it, and the build's checks name its first wrong name.
 */
export function fixMappingBeforeBuild<T extends GeneratedModPayload>(
  mod: T,
  version: string,
  loader: string,
): MappingFixResult<T> {
  const mappingProfile = effectiveMappingProfile(mod, version, loader);
  if (normalizeLoaderName(loader) !== 'Fabric' || !Array.isArray(mod?.files)) {
    return { mod, mappingProfile, changedFiles: [], leftFiles: [] };
  }
  const changedFiles: string[] = [];
  const leftFiles: string[] = [];
  const files = mod.files.map((file) => {
    if (!file) return file;
    const content = typeof file.content === 'string' ? file.content : '';
    const isJava = typeof file.path === 'string' && file.path.replace(/\\/g, '/').toLowerCase().endsWith('.java');
    if (!isJava) return file;
    const rewritten = OTHER_PROFILE_NAMES[mappingProfile].test(content)
      ? rewriteItemApi(content, mappingProfile)
      : rewriteItemHolderClass(content);
    if (rewritten === content) return file;
    if (!consistentWith(rewritten, mappingProfile, version)) {
      leftFiles.push(file.path);
      return file;
    }
    changedFiles.push(file.path);
    return { ...file, content: rewritten };
  });
  if (changedFiles.length === 0) return { mod, mappingProfile, changedFiles, leftFiles };
  return { mod: { ...mod, files, timestamp: Date.now() }, mappingProfile, changedFiles, leftFiles };
}
