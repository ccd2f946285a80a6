// The manual road of the builders' output: a builder's record written as the object's files (the Java
// class, models, blockstate, client item definition, texture, both language files and the recipe), in their
// order, for a Fabric mod. Pure: the caller merges the files into the mod and shows the result.
import type { ModFilePayload } from '../../bridge/records';
import { isAtLeastVersion, resolveRecipeFormatProfile, usesClientItemDefinitions } from '../../mod/versions';
import {
  defaultBlockModel,
  defaultItemModel,
  jsonText,
  langFiles,
  modelJsonText,
  textureContent,
  type VisualAssetKeys,
} from '../../mod/visualAssets';
import type { JavaNames, registryKeySetting } from './javaNames';
import { encodeCraftingResult, encodeIngredient, recipeFilesFor, type RecipeEntry } from './recipeFiles';

/** What a manual road needs besides the record: the mod it writes into and the version's rules. */
export interface ManualContext {
  modid: string;
  version: string;
  names: JavaNames;
  /** The registry key setting of the version and mapping, or null before 1.21.2. */
  registryKey: (registry: 'ITEM' | 'BLOCK', name: string) => ReturnType<typeof registryKeySetting>;
  /** The base mod's files, where the language files are read. */
  baseFiles: readonly ModFilePayload[];
}

/** A manual road's files and what the shell says about them. */
export interface ManualOutput {
  files: ModFilePayload[];
  /** The kind's default sentence for the mod's description when the record has none. */
  defaultDescription: string;
  /** Picks the file to select from the merged mod's files. */
  selectedPath(paths: readonly string[]): string | null;
  activity: string;
  success: string;
}

type Loose = Record<string, unknown>;

function str(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function num(value: unknown): number {
  if (typeof value === 'number') return value;
  if (typeof value === 'string' && value.trim() !== '') return Number(value);
  return Number.NaN;
}

/** A record's number (a number, or a text that reads as one), or `fallback` when it is none. */
function numberOr(value: unknown, fallback: number): number {
  const number = num(value);
  return Number.isFinite(number) ? number : fallback;
}

/** The field name of an object name; a leading digit (not allowed in Java) gets a "_" before it. */
function constantOf(name: string): string {
  const constant = name.toUpperCase().replace(/[^A-Z0-9_]/g, '_');
  return /^[0-9]/.test(constant) ? `_${constant}` : constant;
}

/**
 * The class name of a display name: its white space removed, and the characters a Java name cannot hold
 * (such as "-", "'" or "!") too, so the class compiles; the kind's default when nothing or no leading letter
 * is left.
 */
function classNameOf(name: string, fallback: string): string {
  const cleaned = name.replace(/\s+/g, '').replace(/[^\p{L}\p{N}_$]/gu, '');
  return /^\p{L}/u.test(cleaned) ? cleaned : fallback;
}

const BLANK8 = ' '.repeat(8);
const BLANK12 = ' '.repeat(12);
const BLANK16 = ' '.repeat(16);

/** A chained settings call after twelve blanks, or the twelve blanks alone when it is left out. */
function optional(written: boolean, call: string): string {
  return written ? `${BLANK12}.${call}` : BLANK12;
}

function clientItemDefinition(ctx: ManualContext, name: string, reference: string): ModFilePayload[] {
  if (!usesClientItemDefinitions(ctx.version)) return [];
  return [
    {
      path: `src/main/resources/assets/${ctx.modid}/items/${name}.json`,
      content: jsonText({ model: { type: 'minecraft:model', model: reference } }),
    },
  ];
}

/**
 * The item's model (the record's own model JSON, or the default one, `handheld` or generated), its client
 * item definition where the version has them, its texture (the imported PNG or a square of `colour`) and
 * its names in both language files.
 */
function itemAssets(
  ctx: ManualContext,
  config: Loose,
  name: string,
  handheld: boolean,
  colour: string,
  names: { en_us: string; pt_br: string },
): ModFilePayload[] {
  const { modid } = ctx;
  const assets = `src/main/resources/assets/${modid}`;
  return [
    {
      path: `${assets}/models/item/${name}.json`,
      content: modelJsonText(config as VisualAssetKeys, defaultItemModel(modid, name, handheld)),
    },
    ...clientItemDefinition(ctx, name, `${modid}:item/${name}`),
    { path: `${assets}/textures/item/${name}.png`, content: textureContent(config as VisualAssetKeys, colour) },
    ...langFiles(ctx.baseFiles, modid, `item.${modid}.${name}`, names),
  ];
}

function endingWith(suffix: string): (paths: readonly string[]) => string | null {
  return (paths) => paths.find((path) => path === suffix || path.endsWith(`/${suffix}`)) ?? paths[0] ?? null;
}

/** The recipe of an item or block record: its type, the trimmed fields and the kind's default ingredient. */
function builderRecipe(ctx: ManualContext, config: Loose, name: string, fallback: string): ModFilePayload[] {
  if (config.hasRecipe !== true) return [];
  const fields = (Array.isArray(config.recipeIngredients) ? config.recipeIngredients : []).map((value) =>
    str(value).trim(),
  );
  const type = config.recipeType === 'shapeless' || config.recipeType === 'smelting' ? config.recipeType : 'shaped';
  const result = `${ctx.modid}:${name}`;
  let entry: RecipeEntry;
  if (type === 'smelting') {
    entry = {
      type,
      result,
      resultCount: 1,
      ingredients: [fields.find((field) => field) ?? fallback],
      experience: 0.1,
      cookingTime: 200,
    };
  } else if (type === 'shapeless') {
    entry = { type, result, resultCount: 1, ingredients: fields.filter((field) => field) };
  } else {
    const nine = Array.from({ length: 9 }, (_, index) => fields[index] ?? '');
    if (nine.every((field) => !field)) nine[4] = fallback;
    entry = { type, result, resultCount: 1, ingredients: nine };
  }
  return recipeFilesFor(ctx.modid, ctx.version, [entry]);
}

function importLines(ctx: ManualContext, main: string[], registry: 'ITEM' | 'BLOCK', name: string): string[] {
  const key = ctx.registryKey(registry, name);
  return [...main, ...(key?.imports ?? [])].map((path) => `import ${path};`);
}

function registryKeyLine(ctx: ManualContext, registry: 'ITEM' | 'BLOCK', name: string): string[] {
  const key = ctx.registryKey(registry, name);
  return key ? [`${BLANK12}${key.call}`] : [];
}

/**
 * The Java class that holds one registered object: the package, the imports, the class with its constant
 * built from the settings chain (after the registry key line where the version has one) and a private
 * constructor. `extraImports` follow the imports (a blank line stays where one is empty); `comment` stands
 * before the constant.
 */
function settingsClass(
  ctx: ManualContext,
  frame: {
    registry: 'ITEM' | 'BLOCK';
    name: string;
    className: string;
    imports: string[];
    extraImports?: string[];
    comment?: string;
    settings: string;
    lines: string[];
  },
): string {
  const type = frame.registry === 'ITEM' ? 'Item' : 'Block';
  return [
    `package com.example.${ctx.modid};`,
    '',
    ...importLines(ctx, frame.imports, frame.registry, frame.name),
    ...(frame.extraImports ?? []),
    '',
    `public final class ${frame.className} {`,
    ...(frame.comment === undefined ? [] : [`    // ${frame.comment}`]),
    `    public static final ${type} ${constantOf(frame.name)} = new ${type}(`,
    `${BLANK8}${frame.settings}`,
    ...registryKeyLine(ctx, frame.registry, frame.name),
    ...frame.lines,
    '    );',
    '',
    `    private ${frame.className}() {}`,
    '}',
    '',
  ].join('\n');
}

/** The food chain of the Yarn item: FoodComponent moved and `hunger` became `nutrition` in 1.20.5. */
function foodLines(ctx: ManualContext, food: Loose): { importLine: string; lines: string[] } {
  const modern = isAtLeastVersion(ctx.version, 1, 20, 5);
  const nutrition = numberOr(food.nutrition, 4);
  const saturation = numberOr(food.saturation, 0.3);
  return {
    importLine: modern
      ? 'import net.minecraft.component.type.FoodComponent;'
      : 'import net.minecraft.item.FoodComponent;',
    lines: [
      `${BLANK12}.food(new FoodComponent.Builder()`,
      `${BLANK16}.${modern ? 'nutrition' : 'hunger'}(${nutrition})`,
      `${BLANK16}.saturationModifier(${saturation}f)`,
      food.canAlwaysEat === true ? `${BLANK16}.alwaysEdible()` : BLANK16,
      `${BLANK16}.build())`,
    ],
  };
}

export function itemRoad(ctx: ManualContext, config: Loose): ManualOutput {
  const { modid, names } = ctx;
  const name = str(config.id) || 'custom_item';
  const className = classNameOf(str(config.name), 'CustomItem');
  const stack = Math.max(1, Math.trunc(numberOr(config.maxStackSize, 64) || 64));
  const damage = Math.max(0, Math.trunc(numberOr(config.maxDamage, 0)));
  const food =
    names.stackSize === 'maxCount' &&
    config.category === 'food' &&
    config.foodProperties !== null &&
    typeof config.foodProperties === 'object'
      ? foodLines(ctx, config.foodProperties as Loose)
      : null;

  const java = settingsClass(ctx, {
    registry: 'ITEM',
    name,
    className: `${className}Item`,
    imports: [names.itemImport],
    extraImports: [food ? food.importLine : ''],
    settings: names.itemSettings,
    lines: [
      `${BLANK12}.${names.stackSize}(${stack})`,
      optional(damage > 0, `${names.durability}(${damage})`),
      optional(config.fireResistant === true, `${names.fireResistance}()`),
      ...(food ? food.lines : [BLANK12]),
    ],
  });

  const display = str(config.name);
  const files: ModFilePayload[] = [
    { path: `src/main/java/com/example/${modid}/${className}Item.java`, content: java },
    ...itemAssets(ctx, config, name, config.use3DModel === true, '#ffffff', {
      en_us: display || 'Custom Item',
      pt_br: display || 'Item Personalizado',
    }),
    ...builderRecipe(ctx, config, name, 'minecraft:iron_ingot'),
  ];
  return {
    files,
    defaultDescription: 'Item criado com o construtor visual',
    selectedPath: endingWith(`${name}.json`),
    activity: `Item "${display || name}" gerado manualmente via construtor visual.`,
    success: 'Item gerado com sucesso!',
  };
}

export function blockRoad(ctx: ManualContext, config: Loose): ManualOutput {
  const { modid, names } = ctx;
  const name = str(config.id) || 'custom_block';
  const className = classNameOf(str(config.name), 'CustomBlock');
  const hardness = numberOr(config.hardness, 1.5);
  const resistance = numberOr(config.resistance, 6);
  const luminance = Math.trunc(numberOr(config.luminance, 0));

  const java = settingsClass(ctx, {
    registry: 'BLOCK',
    name,
    className: `${className}Block`,
    imports: [names.blockImport, names.blockBehaviourImport],
    settings: names.blockSettings,
    lines: [
      `${BLANK12}.strength(${hardness}f, ${resistance}f)`,
      optional(config.requiresTool === true, `${names.requiresTool}()`),
      optional(luminance > 0, `${names.light}(state -> ${luminance})`),
      optional(config.hasCollision === false, `${names.noCollision}()`),
      optional(config.isTransparent === true, `${names.nonOpaque}()`),
    ],
  });

  const assets = `src/main/resources/assets/${modid}`;
  const reference = `${modid}:block/${name}`;
  const display = str(config.name);
  const blockModelPath = `${assets}/models/block/${name}.json`;
  const files: ModFilePayload[] = [
    { path: `src/main/java/com/example/${modid}/${className}Block.java`, content: java },
    {
      path: blockModelPath,
      content: modelJsonText(config as VisualAssetKeys, defaultBlockModel(modid, name, config.modelType)),
    },
    { path: `${assets}/blockstates/${name}.json`, content: jsonText({ variants: { '': { model: reference } } }) },
    { path: `${assets}/models/item/${name}.json`, content: jsonText({ parent: reference }) },
    ...clientItemDefinition(ctx, name, reference),
    { path: `${assets}/textures/block/${name}.png`, content: textureContent(config as VisualAssetKeys, '#808080') },
    ...langFiles(ctx.baseFiles, modid, `block.${modid}.${name}`, {
      en_us: display || 'Custom Block',
      pt_br: display || 'Bloco Personalizado',
    }),
    ...builderRecipe(ctx, config, name, 'minecraft:cobblestone'),
  ];
  return {
    files,
    defaultDescription: 'Bloco criado com o construtor visual',
    selectedPath: endingWith(`models/block/${name}.json`),
    activity: `Bloco "${display || name}" gerado manualmente via construtor visual.`,
    success: 'Bloco gerado com sucesso!',
  };
}

export function toolRoad(ctx: ManualContext, config: Loose): ManualOutput {
  const { modid, names } = ctx;
  const name = str(config.id) || 'custom_tool';
  const className = classNameOf(str(config.name), 'CustomTool');
  const durability = Math.max(0, Math.trunc(numberOr(config.durability, 250) || 250));

  const java = settingsClass(ctx, {
    registry: 'ITEM',
    name,
    className: `${className}Item`,
    imports: [names.itemImport],
    settings: names.itemSettings,
    lines: [
      `${BLANK12}.${names.stackSize}(1)`,
      `${BLANK12}.${names.durability}(${durability})`,
      optional(config.fireResistant === true, `${names.fireResistance}()`),
    ],
  });

  const display = str(config.name);
  const files: ModFilePayload[] = [
    { path: `src/main/java/com/example/${modid}/${className}Item.java`, content: java },
    ...itemAssets(ctx, config, name, true, '#c0c0c0', {
      en_us: display || 'Custom Tool',
      pt_br: display || 'Ferramenta Personalizada',
    }),
  ];
  return {
    files,
    defaultDescription: 'Ferramenta criada com o construtor visual',
    selectedPath: endingWith(`models/item/${name}.json`),
    activity: `Ferramenta "${display || name}" gerada manualmente via construtor visual.`,
    success: 'Ferramenta gerada com sucesso!',
  };
}

/** The item name of a horse armor record: its id made a safe name ending in "_horse_armor". */
export function horseArmorName(id: unknown): string {
  const base =
    str(id)
      .trim()
      .toLowerCase()
      .replace(/[^a-z0-9_]/g, '_')
      .replace(/^_+/, '')
      .replace(/_+/g, '_') || 'custom_horse_armor';
  return base.endsWith('_horse_armor') ? base : `${base}_horse_armor`;
}

function horseArmorClass(name: unknown): string {
  const cleaned = (str(name).trim() || 'Custom Horse Armor').replace(/[^A-Za-z0-9]/g, '');
  return /^[A-Za-z]/.test(cleaned) ? cleaned : 'CustomHorseArmor';
}

export function horseArmorRoad(ctx: ManualContext, config: Loose): ManualOutput {
  const { modid, names } = ctx;
  const name = horseArmorName(config.id);
  const className = horseArmorClass(config.name);
  const protection =
    typeof config.horseProtection === 'number' && Number.isFinite(config.horseProtection) ? config.horseProtection : 11;
  const display = str(config.name).trim() || 'Custom Horse Armor';

  const java = settingsClass(ctx, {
    registry: 'ITEM',
    name,
    className: `${className}HorseArmorItem`,
    imports: [names.itemImport],
    comment: `Valor de proteção sugerido no builder: ${protection}`,
    settings: names.itemSettings,
    lines: [`${BLANK12}.${names.stackSize}(1)`, optional(config.fireResistant === true, `${names.fireResistance}()`)],
  });

  const assets = `src/main/resources/assets/${modid}`;
  const files: ModFilePayload[] = [
    { path: `src/main/java/com/example/${modid}/${className}HorseArmorItem.java`, content: java },
    {
      path: `${assets}/models/item/${name}.json`,
      content: modelJsonText(config as VisualAssetKeys, defaultItemModel(modid, name, config.use3DModel === true)),
    },
    { path: `${assets}/textures/item/${name}.png`, content: textureContent(config as VisualAssetKeys, '#a7a7a7') },
    ...clientItemDefinition(ctx, name, `${modid}:item/${name}`),
    ...langFiles(ctx.baseFiles, modid, `item.${modid}.${name}`, { en_us: display, pt_br: display }),
  ];
  if (config.hasRecipe === true) {
    const ingredient = str(config.recipeIngredient).trim() || 'minecraft:iron_ingot';
    const profile = resolveRecipeFormatProfile(ctx.version);
    files.push({
      path: `src/main/resources/data/${modid}/${profile.recipeFolder}/${name}.json`,
      content: jsonText({
        type: 'minecraft:crafting_shaped',
        pattern: ['I I', 'III', ' I '],
        key: { I: encodeIngredient(profile, ingredient) },
        result: encodeCraftingResult(profile, `${modid}:${name}`, 1),
      }),
    });
  }
  return {
    files,
    defaultDescription: 'Armadura de cavalo criada com o construtor visual',
    selectedPath: endingWith(`models/item/${name}.json`),
    activity: `Armadura de cavalo "${display}" gerada manualmente via construtor visual.`,
    success: 'Armadura de cavalo gerada com sucesso!',
  };
}
