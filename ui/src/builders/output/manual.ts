// The manual road of the builders' output: a builder's record written as the object's files (the Java
// class in the initializer's package, registered from the initializer, models, blockstate, client item
// definition, texture, both language files, the recipe, and for blocks the loot table and tool tags), in
// their order, for a Fabric mod. Pure: the caller merges the files into the mod and shows the result.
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
import {
  blockItemNameSetting,
  blockLootFolder,
  creativeTabEntry,
  glintSetting,
  hasMiningTags,
  identifierExpression,
  incorrectBlocksTag,
  miningLevel,
  raritySetting,
  registerCall,
  registryExpression,
  tagFolder,
  toolClass,
  toolEra,
  toolImports,
  toolKindOf,
  wholeDamage,
  type ToolKind,
} from './fabricApi';
import { abilityLabels } from '../toolAbilities';
import { creativeTabLabel, NAME_MAX_LENGTH } from '../types';
import type { JavaNames, registryKeySetting } from './javaNames';
import type { MappingProfileName } from './ports';
import { encodeCraftingResult, encodeIngredient, recipeFilesFor, type RecipeEntry } from './recipeFiles';

/** The mod's initializer as the manual road finds it: its file and its class's package. */
export interface ModInitializer {
  path: string;
  content: string;
  packageName: string;
}

/** What a manual road needs besides the record: the mod it writes into and the version's rules. */
export interface ManualContext {
  modid: string;
  version: string;
  profile: MappingProfileName;
  names: JavaNames;
  /** The package the classes are written in: the initializer's, else the scaffold's. */
  packageName: string;
  /** The main entry point's class, where the written classes are registered; null when none is found. */
  initializer: ModInitializer | null;
  /** The registry key setting of the version and mapping, or null before 1.21.2. */
  registryKey: (registry: 'ITEM' | 'BLOCK', name: string) => ReturnType<typeof registryKeySetting>;
  /** The base mod's files, where the language files are read. */
  baseFiles: readonly ModFilePayload[];
  /** Whether the mod's build has the Fabric API, whose events put an item in a creative tab. */
  fabricApi: boolean;
}

/** A manual road's files and what the shell says about them. */
export interface ManualOutput {
  files: ModFilePayload[];
  /** Picks the file to select from the merged mod's files. */
  selectedPath(paths: readonly string[]): string | null;
  activity: string;
  /** The line that says how the written class is registered: in the initializer, or by the line to add. */
  registration: string | null;
  /** Further activity lines: what the written code does with a choice of the record. */
  notes: string[];
  /** The record's choices that the written files leave out, said plainly; null when every choice is written. */
  notWritten: string | null;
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
 * The class name of a display name: what Java takes in a name (letters, decimal digits, "_" and "$"; not
 * "²" or "½", which are numbers but not digits), at most `NAME_MAX_LENGTH` characters; the kind's default
 * when nothing or no leading letter is left.
 */
export function classNameOf(name: string, fallback: string): string {
  const cleaned = Array.from(name.replace(/[^\p{L}\p{Nd}_$]/gu, ''))
    .slice(0, NAME_MAX_LENGTH)
    .join('');
  return /^\p{L}/u.test(cleaned) ? cleaned : fallback;
}

/** An object id as the files name it: a–z, 0–9 and "_" only, at most `NAME_MAX_LENGTH` characters. */
export function objectIdOf(id: unknown, fallback: string): string {
  const cleaned = str(id)
    .toLowerCase()
    .replace(/[^a-z0-9_]/g, '')
    .slice(0, NAME_MAX_LENGTH);
  return cleaned || fallback;
}

const BLANK12 = ' '.repeat(12);
const BLANK20 = ' '.repeat(20);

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

/** The written class of one object: its package, sorted imports, the registered constants and `register()`. */
interface ObjectClass {
  className: string;
  imports: string[];
  comment?: string;
  /** Lines inside the class before the constants (indented by the caller). */
  preamble?: string[];
  constants: string[][];
  /** Statements of `register()`, run once from the initializer. */
  registerBody?: string[];
}

function classText(ctx: ManualContext, frame: ObjectClass): string {
  const imports = [...new Set(frame.imports)].sort();
  return [
    `package ${ctx.packageName};`,
    '',
    ...imports.map((path) => `import ${path};`),
    '',
    `public final class ${frame.className} {`,
    ...(frame.comment === undefined ? [] : [`    // ${frame.comment}`]),
    ...(frame.preamble ?? []),
    ...frame.constants.flat(),
    '',
    '    /** Loads the class, which registers its objects; called once from the mod initializer. */',
    ...(frame.registerBody && frame.registerBody.length > 0
      ? ['    public static void register() {', ...frame.registerBody.map((line) => `        ${line}`), '    }']
      : ['    public static void register() {}']),
    '',
    `    private ${frame.className}() {}`,
    '}',
    '',
  ].join('\n');
}

/**
 * One registered constant: `Registry.register(registry, id, head + settings + calls)`, the settings calls
 * one per line, and an anonymous class body when `body` is given (empty for a protected constructor).
 */
function registeredConstant(
  ctx: ManualContext,
  imports: string[],
  object: {
    registry: 'ITEM' | 'BLOCK';
    type: string;
    constant: string;
    name: string;
    head: string;
    calls: string[];
    body?: string[];
  },
): string[] {
  const call = registerCall(ctx.profile, ctx.version, object.registry, ctx.modid, object.name);
  const key = ctx.registryKey(object.registry, object.name);
  imports.push(...call.imports, ...(key?.imports ?? []));
  const calls = [...(key ? [key.call] : []), ...object.calls];
  const lines = [
    `    public static final ${object.type} ${object.constant} = ${call.expr}`,
    `${BLANK12}${object.head}`,
    ...calls.map((line) => `${BLANK20}${line}`),
  ];
  const last = lines.length - 1;
  if (object.body === undefined) {
    lines[last] += '));';
  } else if (object.body.length === 0) {
    lines[last] += ') {});';
  } else {
    lines[last] += ') {';
    lines.push(...object.body.map((line) => `${BLANK12}    ${line}`), `${BLANK12}});`);
  }
  return lines;
}

/** The food settings call of the item: the component's class and the method names moved in 1.20.5. */
function foodCall(ctx: ManualContext, food: Loose): { imports: string[]; calls: string[] } {
  const modern = isAtLeastVersion(ctx.version, 1, 20, 5);
  const nutrition = numberOr(food.nutrition, 4);
  const saturation = numberOr(food.saturation, 0.3);
  const always = food.canAlwaysEat === true;
  if (ctx.profile === 'yarn') {
    return {
      imports: [modern ? 'net.minecraft.component.type.FoodComponent' : 'net.minecraft.item.FoodComponent'],
      calls: [
        '.food(new FoodComponent.Builder()',
        `        .${modern ? 'nutrition' : 'hunger'}(${nutrition})`,
        `        .saturationModifier(${saturation}f)`,
        ...(always ? ['        .alwaysEdible()'] : []),
        '        .build())',
      ],
    };
  }
  return {
    imports: ['net.minecraft.world.food.FoodProperties'],
    calls: [
      '.food(new FoodProperties.Builder()',
      `        .nutrition(${nutrition})`,
      `        .${modern ? 'saturationModifier' : 'saturationMod'}(${saturation}f)`,
      ...(always ? [`        .${modern ? 'alwaysEdible' : 'alwaysEat'}()`] : []),
      '        .build())',
    ],
  };
}

function javaPath(ctx: ManualContext, className: string): string {
  return `src/main/java/${ctx.packageName.replace(/\./g, '/')}/${className}.java`;
}

/**
 * The initializer with the class's `register()` call at the top of `onInitialize()`, or unchanged when it
 * already has it; null when there is no initializer or no such method to add it to.
 */
function registeredInitializer(ctx: ManualContext, className: string): ModFilePayload | null {
  const init = ctx.initializer;
  if (!init) return null;
  const line = `${className}.register();`;
  if (init.content.includes(line)) return { path: init.path, content: init.content };
  const match = /^([ \t]*)(?:@Override\s+)?public\s+void\s+onInitialize\s*\(\s*\)\s*\{[ \t]*$/m.exec(init.content);
  if (!match) return null;
  const end = match.index + match[0].length;
  const indent = `${match[1]}    `;
  return { path: init.path, content: `${init.content.slice(0, end)}\n${indent}${line}${init.content.slice(end)}` };
}

/** The initializer's new text when the class could be registered, and the activity line that says what happened. */
function registration(ctx: ManualContext, className: string): { files: ModFilePayload[]; line: string } {
  const file = registeredInitializer(ctx, className);
  const call = `${className}.register();`;
  if (file) {
    return { files: [file], line: `Registrado em ${file.path.split('/').pop()}: ${call} no onInitialize().` };
  }
  return { files: [], line: `⚠️ Adicione esta linha ao onInitialize() do inicializador do mod: ${call}` };
}

/** The settings calls of an item's rarity and glint (or the glint's subclass body before 1.20.5). */
function looks(ctx: ManualContext, imports: string[], config: Loose): { calls: string[]; body?: string[] } {
  const calls: string[] = [];
  const rarity = raritySetting(ctx.profile, config.rarity);
  if (rarity) {
    imports.push(...rarity.imports);
    calls.push(rarity.expr);
  }
  if (config.glint !== true) return { calls };
  const glint = glintSetting(ctx.profile, ctx.version);
  imports.push(...glint.imports);
  if (glint.setting) return { calls: [...calls, glint.setting] };
  return { calls, body: glint.overrideLines };
}

/**
 * The statement of `register()` that puts the item in the record's creative tab, or null when the written code
 * cannot (a mod without the Fabric API, a tab the game does not have).
 */
function creativeTab(ctx: ManualContext, imports: string[], config: Loose, constant: string): string | null {
  if (!ctx.fabricApi) return null;
  const entry = creativeTabEntry(ctx.profile, config.creativeTab, constant);
  if (!entry) return null;
  imports.push(...entry.imports);
  return entry.expr;
}

/** The Java of the item builder's record, as written (and as its preview shows it). */
export function itemJava(
  ctx: ManualContext,
  config: Loose,
): { className: string; content: string; inCreativeTab: boolean } {
  const { names } = ctx;
  const name = objectIdOf(config.id, 'custom_item');
  const className = `${classNameOf(str(config.name), 'CustomItem')}Item`;
  const stack = Math.max(1, Math.trunc(numberOr(config.maxStackSize, 64) || 64));
  const damage = Math.max(0, Math.trunc(numberOr(config.maxDamage, 0)));
  const imports = [names.itemImport];
  const food =
    config.category === 'food' && config.foodProperties !== null && typeof config.foodProperties === 'object'
      ? foodCall(ctx, config.foodProperties as Loose)
      : null;
  if (food) imports.push(...food.imports);
  // An item with durability cannot stack: the game refuses both on one item.
  const calls = [
    damage > 0 ? `.${names.durability}(${damage})` : `.${names.stackSize}(${stack})`,
    ...(config.fireResistant === true ? [`.${names.fireResistance}()`] : []),
    ...(food ? food.calls : []),
  ];
  const look = looks(ctx, imports, config);
  const constant = registeredConstant(ctx, imports, {
    registry: 'ITEM',
    type: 'Item',
    constant: constantOf(name),
    name,
    head: `new Item(${names.itemSettings}`,
    calls: [...calls, ...look.calls],
    body: look.body,
  });
  const tab = creativeTab(ctx, imports, config, constantOf(name));
  return {
    className,
    content: classText(ctx, { className, imports, constants: [constant], registerBody: tab ? [tab] : [] }),
    inCreativeTab: tab !== null,
  };
}

/** What the item's code says of its creative tab: where it puts it, or why it does not. */
function creativeTabLines(ctx: ManualContext, config: Loose, java: ReturnType<typeof itemJava>) {
  const label = creativeTabLabel(str(config.creativeTab) || 'ingredients');
  if (java.inCreativeTab) {
    return { note: `Aba Criativa: ${label}, no register() de ${java.className}.`, notWritten: null };
  }
  const why = ctx.fabricApi ? 'essa aba não existe no jogo' : 'o build.gradle do mod não usa a Fabric API';
  return {
    note: null,
    notWritten: `Aba Criativa "${label}" não foi aplicada: ${why}. O item não aparece em nenhuma aba do modo criativo.`,
  };
}

export function itemRoad(ctx: ManualContext, config: Loose): ManualOutput {
  const name = objectIdOf(config.id, 'custom_item');
  const java = itemJava(ctx, config);
  const registered = registration(ctx, java.className);
  const display = str(config.name);
  const files: ModFilePayload[] = [
    { path: javaPath(ctx, java.className), content: java.content },
    ...registered.files,
    ...itemAssets(ctx, config, name, config.use3DModel === true, '#ffffff', {
      en_us: display || 'Custom Item',
      pt_br: display || 'Item Personalizado',
    }),
    ...builderRecipe(ctx, config, name, 'minecraft:iron_ingot'),
  ];
  const tab = creativeTabLines(ctx, config, java);
  return {
    files,
    selectedPath: endingWith(`${name}.json`),
    activity: `Item "${display || name}" gerado manualmente via construtor visual.`,
    registration: registered.line,
    notes: tab.note ? [tab.note] : [],
    notWritten: tab.notWritten,
    success: 'Item gerado com sucesso!',
  };
}

/** The Java of the block builder's record: the block and its item, both registered. */
export function blockJava(ctx: ManualContext, config: Loose): { className: string; content: string } {
  const { names } = ctx;
  const name = objectIdOf(config.id, 'custom_block');
  const className = `${classNameOf(str(config.name), 'CustomBlock')}Block`;
  const hardness = numberOr(config.hardness, 1.5);
  const resistance = numberOr(config.resistance, 6);
  const luminance = Math.trunc(numberOr(config.luminance, 0));
  const yarn = ctx.profile === 'yarn';
  const imports = [
    names.blockImport,
    names.blockBehaviourImport,
    names.itemImport,
    yarn ? 'net.minecraft.item.BlockItem' : 'net.minecraft.world.item.BlockItem',
  ];
  const constant = constantOf(name);
  const block = registeredConstant(ctx, imports, {
    registry: 'BLOCK',
    type: 'Block',
    constant,
    name,
    head: `new Block(${names.blockSettings}`,
    calls: [
      `.strength(${hardness}f, ${resistance}f)`,
      ...(config.requiresTool === true ? [`.${names.requiresTool}()`] : []),
      ...(luminance > 0 ? [`.${names.light}(state -> ${luminance})`] : []),
      ...(config.hasCollision === false ? [`.${names.noCollision}()`] : []),
      ...(config.isTransparent === true ? [`.${names.nonOpaque}()`] : []),
    ],
  });
  const prefix = blockItemNameSetting(ctx.profile, ctx.version);
  const item = registeredConstant(ctx, imports, {
    registry: 'ITEM',
    type: 'Item',
    constant: `${constant}_ITEM`,
    name,
    head: `new BlockItem(${constant}, ${names.itemSettings}`,
    calls: prefix ? [prefix] : [],
  });
  return { className, content: classText(ctx, { className, imports, constants: [block, item] }) };
}

const MINING_TOOLS = new Set(['pickaxe', 'axe', 'shovel', 'hoe']);
const NEEDS_TAGS: Record<string, string> = {
  stone: 'needs_stone_tool',
  iron: 'needs_iron_tool',
  diamond: 'needs_diamond_tool',
  netherite: 'needs_diamond_tool',
};

/** The base mod's tag file with `value` added to its list (a new tag when there is none or it does not read). */
function tagWith(ctx: ManualContext, path: string, value: string): ModFilePayload {
  const existing = ctx.baseFiles.find((file) => file.path === path);
  let values: unknown[] = [];
  let replace = false;
  if (existing) {
    try {
      const parsed = JSON.parse(existing.content) as { replace?: unknown; values?: unknown };
      if (Array.isArray(parsed.values)) values = parsed.values;
      replace = parsed.replace === true;
    } catch {
      values = [];
    }
  }
  const next = values.some((entry) => entry === value) ? values : [...values, value];
  return { path, content: jsonText({ replace, values: next }) };
}

/**
 * What makes a block drop and mine as its record says: a loot table that drops the block itself, and for a
 * block that requires a tool the game's tool tag (pickaxe when none is chosen) and the level's tag.
 */
function blockDropFiles(ctx: ManualContext, config: Loose, name: string): ModFilePayload[] {
  const id = `${ctx.modid}:${name}`;
  const files: ModFilePayload[] = [];
  if (config.dropsSelf !== false) {
    files.push({
      path: `src/main/resources/data/${ctx.modid}/${blockLootFolder(ctx.version)}/${name}.json`,
      content: jsonText({
        type: 'minecraft:block',
        pools: [
          {
            rolls: 1,
            entries: [{ type: 'minecraft:item', name: id }],
            conditions: [{ condition: 'minecraft:survives_explosion' }],
          },
        ],
      }),
    });
  }
  if (config.requiresTool === true && hasMiningTags(ctx.version)) {
    const folder = `src/main/resources/data/minecraft/${tagFolder(ctx.version, 'BLOCK')}`;
    const tool = typeof config.toolType === 'string' && MINING_TOOLS.has(config.toolType) ? config.toolType : 'pickaxe';
    files.push(tagWith(ctx, `${folder}/mineable/${tool}.json`, id));
    const needs = NEEDS_TAGS[str(config.toolLevel)];
    if (needs) files.push(tagWith(ctx, `${folder}/${needs}.json`, id));
  }
  return files;
}

export function blockRoad(ctx: ManualContext, config: Loose): ManualOutput {
  const { modid } = ctx;
  const name = objectIdOf(config.id, 'custom_block');
  const java = blockJava(ctx, config);
  const registered = registration(ctx, java.className);
  const assets = `src/main/resources/assets/${modid}`;
  const reference = `${modid}:block/${name}`;
  const display = str(config.name);
  const blockModelPath = `${assets}/models/block/${name}.json`;
  const files: ModFilePayload[] = [
    { path: javaPath(ctx, java.className), content: java.content },
    ...registered.files,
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
    ...blockDropFiles(ctx, config, name),
    ...builderRecipe(ctx, config, name, 'minecraft:cobblestone'),
  ];
  return {
    files,
    selectedPath: endingWith(`models/block/${name}.json`),
    activity: `Bloco "${display || name}" gerado manualmente via construtor visual.`,
    registration: registered.line,
    notes: [],
    notWritten: null,
    success: 'Bloco gerado com sucesso!',
  };
}

function decimal(value: number): string {
  return Number.isInteger(value) ? `${value}.0f` : `${value}f`;
}

/** The repair item of a tool record: a plain item id (no tag), iron when none is given. */
function repairItem(config: Loose): string {
  const id = str(config.recipeIngredient).trim();
  return /^[a-z0-9_.-]+:[a-z0-9_./-]+$/.test(id) ? id : 'minecraft:iron_ingot';
}

/** The material's lines (inside the class) and the constant's head and calls, by the version's way of tools. */
function toolParts(
  ctx: ManualContext,
  imports: string[],
  config: Loose,
  kind: ToolKind,
  name: string,
): { preamble: string[]; head: string; calls: string[]; body?: string[] } {
  const era = toolEra(ctx.version);
  const names = toolImports(ctx.profile, ctx.version);
  const yarn = ctx.profile === 'yarn';
  const tier = str(config.tier);
  const durability = Math.max(1, Math.trunc(numberOr(config.durability, 250) || 250));
  const speed = numberOr(config.miningSpeed, 6);
  const enchantability = Math.max(1, Math.trunc(numberOr(config.enchantability, 14)));
  // The builder's figures are what the game shows: the player's own 1 damage and 4 attacks per second are
  // what the tool's modifiers add to.
  const rawDamage = numberOr(config.attackDamage, 4) - 1;
  const damage = wholeDamage(kind, era) ? String(Math.round(rawDamage)) : decimal(rawDamage);
  const attackSpeed = decimal(Math.round((numberOr(config.attackSpeed, 1.2) - 4) * 100) / 100);
  const cls = toolClass(kind);
  const repair = repairItem(config);
  const settings = ctx.names.itemSettings;

  if (era === 'record' || era === 'settings') {
    const tagId = identifierExpression(ctx.profile, ctx.version, ctx.modid, `${name}_repair`);
    imports.push(
      names.material,
      names.blockTags,
      names.tagKey,
      names.registryKeys,
      names.item('Item'),
      ...tagId.imports,
    );
    const tagOf = yarn
      ? `TagKey.of(RegistryKeys.ITEM, ${tagId.expr})`
      : `TagKey.create(Registries.ITEM, ${tagId.expr})`;
    const preamble = [
      '    /** The items that repair the tool in an anvil. */',
      `    public static final TagKey<Item> REPAIR_ITEMS = ${tagOf};`,
      `    public static final ToolMaterial MATERIAL = new ToolMaterial(${incorrectBlocksTag(tier)}, ${durability}, ${decimal(speed)}, 0.0f, ${enchantability}, REPAIR_ITEMS);`,
      '',
    ];
    if (era === 'settings' && (kind === 'pickaxe' || kind === 'sword')) {
      return { preamble, head: `new Item(${settings}`, calls: [`.${kind}(MATERIAL, ${damage}, ${attackSpeed})`] };
    }
    imports.push(names.item(cls));
    return { preamble, head: `new ${cls}(MATERIAL, ${damage}, ${attackSpeed}, ${settings}`, calls: [] };
  }

  const itemId = repair
    .split(':')[1]
    .toUpperCase()
    .replace(/[^A-Z0-9_]/g, '_');
  const vanilla = repair.startsWith('minecraft:');
  imports.push(names.material, names.ingredient, names.item(cls), names.item('Item'));
  let ingredient: string;
  if (vanilla) {
    imports.push(names.items);
    ingredient = yarn ? `Ingredient.ofItems(Items.${itemId})` : `Ingredient.of(Items.${itemId})`;
  } else {
    const lookup = registryExpression(ctx.profile, ctx.version, 'ITEM');
    const id = identifierExpression(ctx.profile, ctx.version, repair.split(':')[0], repair.split(':')[1]);
    imports.push(...lookup.imports, ...id.imports);
    ingredient = `Ingredient.${yarn ? 'ofItems' : 'of'}(${lookup.expr}.get(${id.expr}))`;
  }
  const levelLine =
    era === 'level'
      ? yarn
        ? `public int getMiningLevel() { return ${miningLevel(tier)}; }`
        : `public int getLevel() { return ${miningLevel(tier)}; }`
      : yarn
        ? `public TagKey<Block> getInverseTag() { return ${incorrectBlocksTag(tier)}; }`
        : `public TagKey<Block> getIncorrectBlocksForDrops() { return ${incorrectBlocksTag(tier)}; }`;
  if (era === 'tag') imports.push(names.block, names.blockTags, names.tagKey);
  const methods = yarn
    ? [
        `public int getDurability() { return ${durability}; }`,
        `public float getMiningSpeedMultiplier() { return ${decimal(speed)}; }`,
        'public float getAttackDamage() { return 0.0f; }',
        levelLine,
        `public int getEnchantability() { return ${enchantability}; }`,
        `public Ingredient getRepairIngredient() { return ${ingredient}; }`,
      ]
    : [
        `public int getUses() { return ${durability}; }`,
        `public float getSpeed() { return ${decimal(speed)}; }`,
        'public float getAttackDamageBonus() { return 0.0f; }',
        levelLine,
        `public int getEnchantmentValue() { return ${enchantability}; }`,
        `public Ingredient getRepairIngredient() { return ${ingredient}; }`,
      ];
  const type = names.materialType;
  const preamble = [
    `    public static final ${type} MATERIAL = new ${type}() {`,
    ...methods.flatMap((method) => ['        @Override', `        ${method}`]),
    '    };',
    '',
  ];
  if (era === 'level') {
    // The tool classes' constructors were protected then: an empty subclass reaches them.
    return { preamble, head: `new ${cls}(MATERIAL, ${damage}, ${attackSpeed}, ${settings}`, calls: [], body: [] };
  }
  const factory =
    kind === 'sword'
      ? `SwordItem.${yarn ? 'createAttributeModifiers' : 'createAttributes'}(MATERIAL, ${damage}, ${attackSpeed})`
      : `${yarn ? 'MiningToolItem.createAttributeModifiers' : 'DiggerItem.createAttributes'}(MATERIAL, ${damage}, ${attackSpeed})`;
  if (kind !== 'sword') imports.push(names.item(yarn ? 'MiningToolItem' : 'DiggerItem'));
  return {
    preamble,
    head: `new ${cls}(MATERIAL, ${settings}`,
    calls: [`.${yarn ? 'attributeModifiers' : 'attributes'}(${factory})`],
    // Some of the tool classes' constructors were still protected then.
    body: [],
  };
}

/** The Java of the tool builder's record: its material and the registered tool of its kind. */
export function toolJava(ctx: ManualContext, config: Loose): { className: string; content: string } {
  const { names } = ctx;
  const name = objectIdOf(config.id, 'custom_tool');
  const className = `${classNameOf(str(config.name), 'CustomTool')}Item`;
  const kind = toolKindOf(config.toolType);
  const imports: string[] = [];
  const parts = toolParts(ctx, imports, config, kind, name);
  const look = looks(ctx, imports, config);
  const body = look.body ?? parts.body;
  const constant = registeredConstant(ctx, imports, {
    registry: 'ITEM',
    type: 'Item',
    constant: constantOf(name),
    name,
    head: parts.head,
    calls: [...parts.calls, ...(config.fireResistant === true ? [`.${names.fireResistance}()`] : []), ...look.calls],
    body,
  });
  return {
    className,
    content: classText(ctx, { className, imports, preamble: parts.preamble, constants: [constant] }),
  };
}

/** The crafting grid of each tool kind: the material ("M") and sticks ("S"), slot 0–8. */
const TOOL_GRIDS: Record<ToolKind, string> = {
  pickaxe: 'MMM S  S ',
  axe: 'MM MS  S ',
  shovel: ' M  S  S ',
  hoe: 'MM  S  S ',
  sword: ' M  M  S ',
};

function toolRecipe(ctx: ManualContext, config: Loose, kind: ToolKind, name: string): ModFilePayload[] {
  if (config.hasRecipe !== true) return [];
  const material = repairItem(config);
  const ingredients = Array.from(TOOL_GRIDS[kind], (cell) =>
    cell === 'M' ? material : cell === 'S' ? 'minecraft:stick' : '',
  );
  return recipeFilesFor(ctx.modid, ctx.version, [
    { type: 'shaped', result: `${ctx.modid}:${name}`, resultCount: 1, ingredients },
  ]);
}

/** From 1.21.2 the material's repair items are a tag: the mod's own, holding the recipe's material. */
function toolRepairTag(ctx: ManualContext, config: Loose, name: string): ModFilePayload[] {
  const era = toolEra(ctx.version);
  if (era !== 'record' && era !== 'settings') return [];
  const path = `src/main/resources/data/${ctx.modid}/${tagFolder(ctx.version, 'ITEM')}/${name}_repair.json`;
  return [{ path, content: jsonText({ replace: false, values: [repairItem(config)] }) }];
}

/** The abilities the tool's written code leaves out: all of them, which need code of their own. */
export function toolAbilitiesNotWritten(config: Loose): string | null {
  const labels = abilityLabels(config.abilities);
  if (labels.length === 0) return null;
  return (
    `Habilidades não incluídas no código manual: ${labels.join(', ')}. ` +
    "A ferramenta foi gerada sem elas; use 'Expandir com IA' para gerá-las."
  );
}

export function toolRoad(ctx: ManualContext, config: Loose): ManualOutput {
  const name = objectIdOf(config.id, 'custom_tool');
  const kind = toolKindOf(config.toolType);
  const java = toolJava(ctx, config);
  const registered = registration(ctx, java.className);
  const display = str(config.name);
  const files: ModFilePayload[] = [
    { path: javaPath(ctx, java.className), content: java.content },
    ...registered.files,
    ...itemAssets(ctx, config, name, true, '#c0c0c0', {
      en_us: display || 'Custom Tool',
      pt_br: display || 'Ferramenta Personalizada',
    }),
    ...toolRepairTag(ctx, config, name),
    ...toolRecipe(ctx, config, kind, name),
  ];
  return {
    files,
    selectedPath: endingWith(`models/item/${name}.json`),
    activity: `Ferramenta "${display || name}" gerada manualmente via construtor visual.`,
    registration: registered.line,
    notes: [],
    notWritten: toolAbilitiesNotWritten(config),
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
      .replace(/_+/g, '_')
      .slice(0, NAME_MAX_LENGTH) || 'custom_horse_armor';
  return base.endsWith('_horse_armor') ? base : `${base}_horse_armor`;
}

function horseArmorClass(name: unknown): string {
  const cleaned = (str(name).trim() || 'Custom Horse Armor').replace(/[^A-Za-z0-9]/g, '').slice(0, NAME_MAX_LENGTH);
  return /^[A-Za-z]/.test(cleaned) ? cleaned : 'CustomHorseArmor';
}

export function horseArmorRoad(ctx: ManualContext, config: Loose): ManualOutput {
  const { modid, names } = ctx;
  const name = horseArmorName(config.id);
  const className = `${horseArmorClass(config.name)}HorseArmorItem`;
  const protection =
    typeof config.horseProtection === 'number' && Number.isFinite(config.horseProtection) ? config.horseProtection : 11;
  const display = str(config.name).trim() || 'Custom Horse Armor';

  const imports = [names.itemImport];
  const constant = registeredConstant(ctx, imports, {
    registry: 'ITEM',
    type: 'Item',
    constant: constantOf(name),
    name,
    head: `new Item(${names.itemSettings}`,
    calls: [`.${names.stackSize}(1)`, ...(config.fireResistant === true ? [`.${names.fireResistance}()`] : [])],
  });
  const java = classText(ctx, {
    className,
    imports,
    comment: `Valor de proteção sugerido no builder: ${protection}`,
    constants: [constant],
  });
  const registered = registration(ctx, className);

  const assets = `src/main/resources/assets/${modid}`;
  const files: ModFilePayload[] = [
    { path: javaPath(ctx, className), content: java },
    ...registered.files,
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
    selectedPath: endingWith(`models/item/${name}.json`),
    activity: `Armadura de cavalo "${display}" gerada manualmente via construtor visual.`,
    registration: registered.line,
    notes: [],
    notWritten: null,
    success: 'Armadura de cavalo gerada com sucesso!',
  };
}
