// The armor builder's code preview (display only): a horse armor item, or a player set's material and
// pieces, in the Fabric form or the form every other loader shares, in the project's mod id, the names of
// its mapping and the form of its game version.
import { identifierExpression, registryExpression, tagFolder, toolEra } from '../output/fabricApi';
import { javaNamesFor, registryKeySetting } from '../output/javaNames';
import type { MappingProfileName } from '../output/ports';
import { previewClassName, previewConstant } from '../previewNames';
import type { PreviewProject } from '../types';
import { isAtLeastVersion } from '../../mod/versions';
import type { ArmorBuilderConfig, ArmorPiece } from './armorConfig';

const BASE_DURABILITY: Record<ArmorPiece, number> = { helmet: 11, chestplate: 16, leggings: 15, boots: 13 };
/** The order of the game's armour types, which their ordinals follow. */
const ORDER: readonly ArmorPiece[] = ['helmet', 'chestplate', 'leggings', 'boots'];
const EQUIP_SOUND: Record<string, string> = {
  leather: 'LEATHER',
  chainmail: 'CHAIN',
  iron: 'IRON',
  gold: 'GOLD',
  diamond: 'DIAMOND',
  netherite: 'NETHERITE',
};

/**
 * How a version writes a player set; the armour material changed at the same releases as the tool material.
 * Before 1.20.5 the material is an interface; to 1.21.1 a record registered in the armour-material registry
 * (durability on the item); from 1.21.2 a plain record with the durability and a repair tag, on `ArmorItem`;
 * from 1.21.5 there is no armour class: a plain item's settings make it armour.
 */
type ArmorEra = 'interface' | 'registry' | 'record' | 'settings';

const ARMOR_ERAS = { level: 'interface', tag: 'registry', record: 'record', settings: 'settings' } as const;

function armorEra(version: string): ArmorEra {
  return ARMOR_ERAS[toolEra(version)];
}

/** The armour API's names in one mapping. */
interface ArmorNames {
  durability: string;
  protection: string;
  enchantability: string;
  equipSound: (material: string) => string;
  repair: (item: string) => string;
  /** The settings call that sets an item's durability from the type's base and the multiplier (1.20.5–1.21.1). */
  maxDamage: (type: string, multiplier: number) => string;
  /** Registers a material and answers its registry entry (1.20.5–1.21.1, Fabric). */
  materialEntry: string;
  registerMaterial: string;
  /** The armour type from 1.21.2. */
  pieceType: string;
  repairTag: (id: string) => string;
  /** The registry key of an equipment asset (from 1.21.4). */
  assetKey: (id: string) => string;
  /** The settings call that makes an item a piece of armour (from 1.21.5). */
  armorSetting: string;
}

const ARMOR_NAMES: Record<MappingProfileName, ArmorNames> = {
  yarn: {
    durability: 'getDurability',
    protection: 'getProtection',
    enchantability: 'getEnchantability',
    equipSound: (material) => `SoundEvents.ITEM_ARMOR_EQUIP_${material}`,
    repair: (item) => `Ingredient.ofItems(Items.${item})`,
    maxDamage: (type, multiplier) => `.maxDamage(${type}.getMaxDamage(${multiplier}))`,
    materialEntry: 'RegistryEntry<ArmorMaterial>',
    registerMaterial: 'Registry.registerReference',
    pieceType: 'EquipmentType',
    repairTag: (id) => `TagKey.of(RegistryKeys.ITEM, ${id})`,
    assetKey: (id) => `RegistryKey.of(EquipmentAssetKeys.REGISTRY_KEY, ${id})`,
    armorSetting: 'armor',
  },
  mojang: {
    durability: 'getDurabilityForType',
    protection: 'getDefenseForType',
    enchantability: 'getEnchantmentValue',
    equipSound: (material) => `SoundEvents.ARMOR_EQUIP_${material}`,
    repair: (item) => `Ingredient.of(Items.${item})`,
    maxDamage: (type, multiplier) => `.durability(${type}.getDurability(${multiplier}))`,
    materialEntry: 'Holder<ArmorMaterial>',
    registerMaterial: 'Registry.registerForHolder',
    pieceType: 'ArmorType',
    repairTag: (id) => `TagKey.create(Registries.ITEM, ${id})`,
    assetKey: (id) => `ResourceKey.create(EquipmentAssets.ROOT_ID, ${id})`,
    armorSetting: 'humanoidArmor',
  },
};

/** Where a preview is written: the loader's form, the mapping of its names, the version and the project. */
interface Target {
  fabric: boolean;
  mapping: MappingProfileName;
  version: string;
  project: PreviewProject;
}

function targetOf(fabric: boolean, version: string, project: PreviewProject): Target {
  // Only a Fabric mod may be written in Yarn's names.
  return { fabric, mapping: fabric ? project.mapping : 'mojang', version, project };
}

function identifier(target: Target, path: string): string {
  return identifierExpression(target.mapping, target.version, target.project.modId, path).expr;
}

/**
 * A registered item: in the Fabric form registered under the mod's id, in the other loaders' form through the
 * mod's item register (`type` is its class there). `item` builds the item from its settings, which carry the
 * item's registry key from 1.21.2.
 */
function itemLines(
  target: Target,
  constant: string,
  name: string,
  type: string,
  item: (settings: string) => string,
): string[] {
  const key = registryKeySetting(target.mapping, target.version, 'ITEM', target.project.modId, name);
  const value = item(`${javaNamesFor(target.mapping, target.version).itemSettings}${key?.call ?? ''}`);
  if (target.fabric) {
    return [
      `public static final Item ${constant} = Registry.register(`,
      `    ${registryExpression(target.mapping, target.version, 'ITEM').expr},`,
      `    ${identifier(target, name)},`,
      `    ${value}`,
      ');',
    ];
  }
  return [`public static final DeferredItem<${type}> ${constant} = ITEMS.register("${name}",`, `    () -> ${value});`];
}

function horsePreview(config: ArmorBuilderConfig, target: Target): string {
  const id = config.id || 'custom_horse_armor';
  const names = javaNamesFor(target.mapping, target.version);
  const fire = config.fireResistant ? `.${names.fireResistance}()` : '';
  return [
    `// ${config.name || 'Custom Horse Armor'} - ${target.fabric ? 'Fabric' : 'NeoForge/Forge'} ${target.version}`,
    ...itemLines(
      target,
      previewConstant(id),
      id,
      'Item',
      (settings) => `new Item(${settings}.${names.stackSize}(1)${fire})`,
    ),
    '',
    `// Proteção sugerida: ${config.horseProtection}`,
    '// Dica: a armadura de cavalo é equipada no slot BODY do cavalo.',
  ].join('\n');
}

/** The lines of a `Map.of(…)` argument: each piece's type and protection, in the order of the types. */
function defenceMap(config: ArmorBuilderConfig, type: string): string[] {
  return [
    '    Map.of(',
    ...ORDER.map(
      (piece, index) =>
        `        ${type}.${piece.toUpperCase()}, ${config.protection[piece] ?? 0}${index < ORDER.length - 1 ? ',' : ''}`,
    ),
    '    ),',
  ];
}

/**
 * The repair ingredient before 1.21.2: a game item by its constant, a mod's own item looked up in the item
 * registry by its id (it has no constant in `Items`).
 */
function repairIngredient(target: Target, names: ArmorNames, item: string): string {
  const [namespace, path] = item.includes(':') ? item.split(':', 2) : ['minecraft', item];
  if (namespace === 'minecraft') return names.repair(previewConstant(item));
  const items = registryExpression(target.mapping, target.version, 'ITEM').expr;
  const id = identifierExpression(target.mapping, target.version, namespace, path).expr;
  return `Ingredient.${target.mapping === 'yarn' ? 'ofItems' : 'of'}(${items}.get(${id}))`;
}

function playerPreview(config: ArmorBuilderConfig, target: Target): string {
  const names = ARMOR_NAMES[target.mapping];
  const era = armorEra(target.version);
  const name = previewClassName(config.name);
  const id = config.id || 'custom_armor';
  const material = `${previewConstant(id)}_MATERIAL`;
  const sound = names.equipSound(EQUIP_SOUND[config.material] ?? 'IRON');
  const repairItem = config.recipeIngredient || 'minecraft:iron_ingot';
  const repair = repairIngredient(target, names, repairItem);
  const toughness = `${config.toughness}f`;
  const knockback = `${config.knockbackResistance}f`;
  const lines = [
    `// ${config.setName || `${name} Set`} - ${target.fabric ? 'Fabric' : 'NeoForge/Forge'} ${target.version}`,
  ];

  if (era === 'interface') {
    const durability = ORDER.map((piece) => BASE_DURABILITY[piece] * config.durabilityMultiplier).join(', ');
    const protection = ORDER.map((piece) => config.protection[piece] ?? 0).join(', ');
    // The game looks for the textures of a Fabric material under its bare name; Forge reads "modid:name".
    const materialName = target.fabric ? id : `${target.project.modId}:${id}`;
    lines.push(
      `public class ${name}ArmorMaterial implements ArmorMaterial {`,
      '    // helmet, chestplate, leggings, boots: the order of ArmorItem.Type',
      `    private static final int[] DURABILITY = {${durability}};`,
      `    private static final int[] PROTECTION = {${protection}};`,
      '',
      `    @Override public int ${names.durability}(ArmorItem.Type type) { return DURABILITY[type.ordinal()]; }`,
      `    @Override public int ${names.protection}(ArmorItem.Type type) { return PROTECTION[type.ordinal()]; }`,
      `    @Override public int ${names.enchantability}() { return ${config.enchantability}; }`,
      `    @Override public SoundEvent getEquipSound() { return ${sound}; }`,
      `    @Override public Ingredient getRepairIngredient() { return ${repair}; }`,
      `    @Override public String getName() { return "${materialName}"; }`,
      `    @Override public float getToughness() { return ${toughness}; }`,
      `    @Override public float getKnockbackResistance() { return ${knockback}; }`,
      '}',
      '',
      `public static final ArmorMaterial ${material} = new ${name}ArmorMaterial();`,
    );
  } else if (era === 'registry') {
    const head = target.fabric
      ? `public static final ${names.materialEntry} ${material} = ${names.registerMaterial}(${registryExpression(target.mapping, target.version, 'ARMOR_MATERIAL').expr}, ${identifier(target, id)}, new ArmorMaterial(`
      : `public static final Holder<ArmorMaterial> ${material} = ARMOR_MATERIALS.register("${id}", () -> new ArmorMaterial(`;
    lines.push(
      head,
      ...defenceMap(config, 'ArmorItem.Type'),
      `    ${config.enchantability},`,
      `    ${sound},`,
      `    () -> ${repair},`,
      `    List.of(new ArmorMaterial.Layer(${identifier(target, id)})),`,
      `    ${toughness},`,
      `    ${knockback}`,
      '));',
    );
  } else {
    const repairTag = `${previewConstant(id)}_REPAIR`;
    const asset = isAtLeastVersion(target.version, 1, 21, 4)
      ? names.assetKey(identifier(target, id))
      : identifier(target, id);
    lines.push(
      `// data/${target.project.modId}/${tagFolder(target.version, 'ITEM')}/${id}_repair.json: { "values": ["${repairItem}"] }`,
      `public static final TagKey<Item> ${repairTag} = ${names.repairTag(identifier(target, `${id}_repair`))};`,
      `public static final ArmorMaterial ${material} = new ArmorMaterial(`,
      `    ${config.durabilityMultiplier},`,
      ...defenceMap(config, names.pieceType),
      `    ${config.enchantability},`,
      `    ${sound},`,
      `    ${toughness},`,
      `    ${knockback},`,
      `    ${repairTag},`,
      `    ${asset}`,
      ');',
    );
  }
  lines.push('');

  for (const piece of config.pieces) {
    const constant = `${previewConstant(id)}_${piece.toUpperCase()}`;
    const type = piece.toUpperCase();
    const pieceName = `${id}_${piece}`;
    if (era === 'settings') {
      lines.push(
        ...itemLines(
          target,
          constant,
          pieceName,
          'Item',
          (settings) => `new Item(${settings}.${names.armorSetting}(${material}, ${names.pieceType}.${type}))`,
        ),
      );
    } else if (era === 'record') {
      lines.push(
        ...itemLines(
          target,
          constant,
          pieceName,
          'ArmorItem',
          (settings) => `new ArmorItem(${material}, ${names.pieceType}.${type}, ${settings})`,
        ),
      );
    } else {
      const durability =
        era === 'registry' ? names.maxDamage(`ArmorItem.Type.${type}`, config.durabilityMultiplier) : '';
      lines.push(
        ...itemLines(
          target,
          constant,
          pieceName,
          'ArmorItem',
          (settings) => `new ArmorItem(${material}, ArmorItem.Type.${type}, ${settings}${durability})`,
        ),
      );
    }
  }
  return lines.join('\n');
}

export function armorPreview(
  config: ArmorBuilderConfig,
  loader: string,
  version: string,
  project: PreviewProject,
): string {
  const target = targetOf(loader.toLowerCase() === 'fabric', version, project);
  return config.armorTarget === 'horse' ? horsePreview(config, target) : playerPreview(config, target);
}
