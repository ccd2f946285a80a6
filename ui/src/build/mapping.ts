// The Fabric mapping profile of a mod and the auto-fix that rewrites the item API of its Java files to that
// profile just before a build (AI answers mix Mojang and Yarn names freely).
import type { GeneratedModPayload } from '../bridge/records';
import { escapeRegExp } from '../lib/text';
import { readBuild } from '../mod/checks/buildReads';
import {
  compiledSources,
  mojangIdentifierClass,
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
 * Rewrites the item API of the Java files the Fabric mod's build compiles to its profile; the mod itself when
 * nothing changes (Java files the build does not compile, an example kept aside say, stay as they are).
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
  const compiled = new Set(compiledSources(readBuild(mod.files), mod.files));
  const files = mod.files.map((file) => {
    if (!file || !compiled.has(file)) return file;
    const content = typeof file.content === 'string' ? file.content : '';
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

/**
 * Yarn classes and the Mojang classes of the same thing, as the program's own projects, builders and AI answers
 * use them. Longer names first, so a package prefix never takes a class it does not name.
 */
function yarnToMojangClasses(version: string): (readonly [yarn: string, mojang: string])[] {
  return [
    ['net.minecraft.item.ItemGroups', 'net.minecraft.world.item.CreativeModeTabs'],
    ['net.minecraft.item.ItemGroup', 'net.minecraft.world.item.CreativeModeTab'],
    ['net.minecraft.item.ItemConvertible', 'net.minecraft.world.level.ItemLike'],
    ['net.minecraft.item.ItemUsageContext', 'net.minecraft.world.item.context.UseOnContext'],
    ['net.minecraft.item.', 'net.minecraft.world.item.'],
    ['net.minecraft.block.AbstractBlock', 'net.minecraft.world.level.block.state.BlockBehaviour'],
    ['net.minecraft.block.BlockState', 'net.minecraft.world.level.block.state.BlockState'],
    ['net.minecraft.block.MapColor', 'net.minecraft.world.level.material.MapColor'],
    ['net.minecraft.block.', 'net.minecraft.world.level.block.'],
    ['net.minecraft.registry.tag.', 'net.minecraft.tags.'],
    ['net.minecraft.registry.RegistryKeys', 'net.minecraft.core.registries.Registries'],
    ['net.minecraft.registry.RegistryKey', 'net.minecraft.resources.ResourceKey'],
    ['net.minecraft.registry.Registries', 'net.minecraft.core.registries.BuiltInRegistries'],
    ['net.minecraft.registry.Registry', 'net.minecraft.core.Registry'],
    ['net.minecraft.util.Identifier', mojangIdentifierClass(version)],
    [
      mojangIdentifierClass(version).endsWith('.Identifier')
        ? 'net.minecraft.resources.ResourceLocation'
        : 'net.minecraft.resources.Identifier',
      mojangIdentifierClass(version),
    ],
    ['net.minecraft.util.Rarity', 'net.minecraft.world.item.Rarity'],
    ['net.minecraft.util.Formatting', 'net.minecraft.ChatFormatting'],
    ['net.minecraft.util.ActionResult', 'net.minecraft.world.InteractionResult'],
    ['net.minecraft.util.Hand', 'net.minecraft.world.InteractionHand'],
    ['net.minecraft.util.math.BlockPos', 'net.minecraft.core.BlockPos'],
    ['net.minecraft.util.math.Direction', 'net.minecraft.core.Direction'],
    ['net.minecraft.text.Text', 'net.minecraft.network.chat.Component'],
    ['net.minecraft.sound.BlockSoundGroup', 'net.minecraft.world.level.block.SoundType'],
    ['net.minecraft.sound.', 'net.minecraft.sounds.'],
    ['net.minecraft.entity.player.PlayerEntity', 'net.minecraft.world.entity.player.Player'],
    ['net.minecraft.entity.', 'net.minecraft.world.entity.'],
    ['net.minecraft.component.type.FoodComponent', 'net.minecraft.world.food.FoodProperties'],
    ['net.minecraft.recipe.book.RecipeCategory', 'net.minecraft.data.recipes.RecipeCategory'],
    ['net.minecraft.world.World', 'net.minecraft.world.level.Level'],
  ];
}

/** Simple names that differ between the two, renamed in a file that imported the Yarn class; in this order. */
const YARN_TO_MOJANG_SIMPLE_NAMES: readonly (readonly [yarn: string, mojang: string, importedClass: string])[] = [
  ['ItemGroups', 'CreativeModeTabs', 'net.minecraft.item.ItemGroups'],
  ['ItemGroup', 'CreativeModeTab', 'net.minecraft.item.ItemGroup'],
  ['ItemConvertible', 'ItemLike', 'net.minecraft.item.ItemConvertible'],
  ['ItemUsageContext', 'UseOnContext', 'net.minecraft.item.ItemUsageContext'],
  ['AbstractBlock', 'BlockBehaviour', 'net.minecraft.block.AbstractBlock'],
  ['Registries', 'BuiltInRegistries', 'net.minecraft.registry.Registries'],
  ['RegistryKeys', 'Registries', 'net.minecraft.registry.RegistryKeys'],
  ['RegistryKey', 'ResourceKey', 'net.minecraft.registry.RegistryKey'],
  ['Formatting', 'ChatFormatting', 'net.minecraft.util.Formatting'],
  ['ActionResult', 'InteractionResult', 'net.minecraft.util.ActionResult'],
  ['Hand', 'InteractionHand', 'net.minecraft.util.Hand'],
  ['Text', 'Component', 'net.minecraft.text.Text'],
  ['BlockSoundGroup', 'SoundType', 'net.minecraft.sound.BlockSoundGroup'],
  ['PlayerEntity', 'Player', 'net.minecraft.entity.player.PlayerEntity'],
  ['FoodComponent', 'FoodProperties', 'net.minecraft.component.type.FoodComponent'],
  ['World', 'Level', 'net.minecraft.world.World'],
];

/** Mojang named the identifier class `Identifier` from 1.21.11 and `ResourceLocation` before. */
function identifierRenames(version: string): (readonly [from: string, to: string, importedClass: string])[] {
  const current = mojangIdentifierClass(version);
  const simple = current.slice(current.lastIndexOf('.') + 1);
  const other = simple === 'Identifier' ? 'ResourceLocation' : 'Identifier';
  return [
    [other, simple, `net.minecraft.resources.${other}`],
    ...(simple === 'Identifier' ? [] : [['Identifier', simple, 'net.minecraft.util.Identifier'] as const]),
  ];
}

/** Methods whose Yarn name differs, on the Mojang class that has them. */
const YARN_TO_MOJANG_CALLS: readonly (readonly [RegExp, string])[] = [
  [/\bResourceKey\.of\(/g, 'ResourceKey.create('],
  [/\b(Identifier|ResourceLocation)\.of\(\s*("[^"]*")\s*\)/g, '$1.parse($2)'],
  [/\b(Identifier|ResourceLocation)\.of\(/g, '$1.fromNamespaceAndPath('],
  [/\bBlockBehaviour\.Settings\.create\(\)/g, 'BlockBehaviour.Properties.of()'],
  [/\bBlockBehaviour\.Settings\.copy\(/g, 'BlockBehaviour.Properties.ofFullCopy('],
  [/\.registryKey\(/g, '.setId('],
  [/\.requiresTool\(\)/g, '.requiresCorrectToolForDrops()'],
  [/\.sounds\(SoundType\./g, '.sound(SoundType.'],
];

/**
 * Yarn packages and classes that have no class of that name in Mojang's names: a file that still imports one
 * after the move would not compile against Mojang's names.
 */
const YARN_ONLY_NAMES =
  /\bnet\.minecraft\.(?:item|block|entity|registry|text|sound|recipe|screen|state|loot|particle|component|enchantment|fluid|village|predicate|scoreboard|command)\.|\bnet\.minecraft\.util\.(?:math|hit|shape|collection|Identifier|Formatting|ActionResult|Hand|Rarity|Util)\b|\bnet\.minecraft\.world\.(?:World|ServerWorld|BlockView|WorldView|WorldAccess)\b|\bnet\.minecraft\.data\.(?:recipe|server|client)\.|\bnet\.minecraft\.server\.world\.|\bnet\.minecraft\.client\.(?:render|gui\.screen)\./g;

export interface MojangMove {
  text: string;
  /** The Yarn names left in the text that this move has no Mojang name for. */
  unmoved: string[];
}

/** A Java text written in Yarn names, in Mojang's names of the version, and what it could not move. */
export function moveYarnToMojang(text: string, version: string): MojangMove {
  const original = String(text ?? '');
  let result = original;
  for (const [yarn, mojang, importedClass] of [...YARN_TO_MOJANG_SIMPLE_NAMES, ...identifierRenames(version)]) {
    if (!new RegExp(`\\bimport\\s+${escapeRegExp(importedClass)}\\s*;`).test(original)) continue;
    result = result.replace(new RegExp(`(?<![\\w$.])${escapeRegExp(yarn)}\\b`, 'g'), mojang);
  }
  // The simple names never follow a dot, so the imports keep their Yarn names until this pass moves them.
  for (const [yarn, mojang] of yarnToMojangClasses(version)) {
    const pattern = yarn.endsWith('.')
      ? new RegExp(escapeRegExp(yarn), 'g')
      : new RegExp(`${escapeRegExp(yarn)}(?![\\w$])`, 'g');
    result = result.replace(pattern, mojang);
  }
  result = rewriteItemApi(result, 'mojang');
  for (const [pattern, replacement] of YARN_TO_MOJANG_CALLS) result = result.replace(pattern, replacement);
  const unmoved = [...new Set([...result.matchAll(YARN_ONLY_NAMES)].map((match) => match[0]))];
  return { text: result, unmoved };
}
