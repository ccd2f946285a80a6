// The armor builder's code preview (display only): a horse armor item, or a player set's material and
// pieces, in the Fabric form or the form every other loader shares, in the project's mod id and the names of
// its mapping.
import { identifierExpression, registryExpression } from '../output/fabricApi';
import { javaNamesFor } from '../output/javaNames';
import type { MappingProfileName } from '../output/ports';
import { previewClassName, previewConstant } from '../previewNames';
import type { PreviewProject } from '../types';
import type { ArmorBuilderConfig, ArmorPiece } from './armorConfig';

const BASE_DURABILITY: Record<ArmorPiece, number> = { helmet: 11, chestplate: 16, leggings: 15, boots: 13 };
const ORDER: readonly ArmorPiece[] = ['boots', 'leggings', 'chestplate', 'helmet'];
const EQUIP_SOUND: Record<string, string> = {
  leather: 'LEATHER',
  chainmail: 'CHAIN',
  iron: 'IRON',
  gold: 'GOLD',
  diamond: 'DIAMOND',
  netherite: 'NETHERITE',
};

/** The armour API's names in one mapping. */
interface ArmorNames {
  durability: string;
  protection: string;
  enchantability: string;
  equipSound: (material: string) => string;
  repair: (item: string) => string;
  itemSettings: string;
}

const ARMOR_NAMES: Record<MappingProfileName, ArmorNames> = {
  yarn: {
    durability: 'getDurability',
    protection: 'getProtection',
    enchantability: 'getEnchantability',
    equipSound: (material) => `SoundEvents.ITEM_ARMOR_EQUIP_${material}`,
    repair: (item) => `Ingredient.ofItems(Items.${item})`,
    itemSettings: 'new Item.Settings()',
  },
  mojang: {
    durability: 'getDurabilityForType',
    protection: 'getDefenseForType',
    enchantability: 'getEnchantmentValue',
    equipSound: (material) => `SoundEvents.ARMOR_EQUIP_${material}`,
    repair: (item) => `Ingredient.of(Items.${item})`,
    itemSettings: 'new Item.Properties()',
  },
};

function horsePreview(config: ArmorBuilderConfig, fabric: boolean, version: string, project: PreviewProject): string {
  const id = config.id || 'custom_horse_armor';
  const constant = previewConstant(id);
  const mapping = fabric ? project.mapping : 'mojang';
  const names = javaNamesFor(mapping, version);
  const settings = `${names.itemSettings}.${names.stackSize}(1)`;
  const fire = config.fireResistant ? `.${names.fireResistance}()` : '';
  const lines = [`// ${config.name || 'Custom Horse Armor'} - ${fabric ? 'Fabric' : 'NeoForge/Forge'} ${version}`];
  if (fabric) {
    lines.push(
      `public static final Item ${constant} = Registry.register(`,
      `    ${registryExpression(mapping, version, 'ITEM').expr},`,
      `    ${identifierExpression(mapping, version, project.modId, id).expr},`,
      `    new Item(${settings}${fire})`,
      ');',
    );
  } else {
    lines.push(
      `public static final DeferredItem<Item> ${constant} = ITEMS.register("${id}",`,
      `    () -> new Item(${settings}${fire}));`,
    );
  }
  lines.push(
    '',
    `// Proteção sugerida: ${config.horseProtection}`,
    '// Dica: a armadura de cavalo é equipada no slot BODY do cavalo.',
  );
  return lines.join('\n');
}

function playerFabric(config: ArmorBuilderConfig, version: string, project: PreviewProject): string {
  const names = ARMOR_NAMES[project.mapping];
  const name = previewClassName(config.name);
  const id = config.id || 'custom_armor';
  const durability = ORDER.map((piece) => BASE_DURABILITY[piece] * config.durabilityMultiplier).join(', ');
  const protection = ORDER.map((piece) => config.protection[piece] ?? 0).join(', ');
  const sound = EQUIP_SOUND[config.material] ?? 'IRON';
  const repair = previewConstant(config.recipeIngredient || 'minecraft:iron_ingot');
  const lines = [
    `// ${config.setName || `${name} Set`} - Fabric ${version}`,
    `public class ${name}ArmorMaterial implements ArmorMaterial {`,
    `    // boots, leggings, chestplate, helmet`,
    `    private static final int[] DURABILITY = {${durability}};`,
    `    private static final int[] PROTECTION = {${protection}};`,
    '',
    `    @Override public int ${names.durability}(ArmorItem.Type type) { return DURABILITY[type.ordinal()]; }`,
    `    @Override public int ${names.protection}(ArmorItem.Type type) { return PROTECTION[type.ordinal()]; }`,
    `    @Override public int ${names.enchantability}() { return ${config.enchantability}; }`,
    `    @Override public SoundEvent getEquipSound() { return ${names.equipSound(sound)}; }`,
    `    @Override public Ingredient getRepairIngredient() { return ${names.repair(repair)}; }`,
    `    @Override public String getName() { return "${id}"; }`,
    `    @Override public float getToughness() { return ${config.toughness}f; }`,
    `    @Override public float getKnockbackResistance() { return ${config.knockbackResistance}f; }`,
    '}',
    '',
  ];
  for (const piece of config.pieces) {
    const constant = `${previewConstant(id)}_${piece.toUpperCase()}`;
    lines.push(
      `public static final Item ${constant} = new ArmorItem(`,
      `    ${name.toUpperCase()}_MATERIAL, ArmorItem.Type.${piece.toUpperCase()}, ${names.itemSettings});`,
    );
  }
  return lines.join('\n');
}

function playerOther(config: ArmorBuilderConfig, version: string, project: PreviewProject): string {
  const name = previewClassName(config.name);
  const id = config.id || 'custom_armor';
  const constant = previewConstant(id);
  const lines = [
    `// ${config.setName || `${name} Set`} - NeoForge/Forge ${version}`,
    `public static final Holder<ArmorMaterial> ${constant} = ARMOR_MATERIALS.register("${id}", () -> new ArmorMaterial(`,
    '    Map.of(',
    ...ORDER.map(
      (piece, index) =>
        `        ArmorItem.Type.${piece.toUpperCase()}, ${config.protection[piece] ?? 0}${index < ORDER.length - 1 ? ',' : ''}`,
    ),
    '    ),',
    `    ${config.enchantability},`,
    '    SoundEvents.ARMOR_EQUIP_IRON,',
    `    () -> Ingredient.of(Items.${previewConstant(config.recipeIngredient || 'minecraft:iron_ingot')}),`,
    `    List.of(new ArmorMaterial.Layer(${identifierExpression('mojang', version, project.modId, id).expr})),`,
    `    ${config.toughness}f,`,
    `    ${config.knockbackResistance}f`,
    '));',
    '',
  ];
  for (const piece of config.pieces) {
    lines.push(
      `public static final DeferredItem<ArmorItem> ${constant}_${piece.toUpperCase()} = ITEMS.register("${id}_${piece}",`,
      `    () -> new ArmorItem(${constant}, ArmorItem.Type.${piece.toUpperCase()}, new Item.Properties()));`,
    );
  }
  return lines.join('\n');
}

export function armorPreview(
  config: ArmorBuilderConfig,
  loader: string,
  version: string,
  project: PreviewProject,
): string {
  const fabric = loader.toLowerCase() === 'fabric';
  if (config.armorTarget === 'horse') return horsePreview(config, fabric, version, project);
  return fabric ? playerFabric(config, version, project) : playerOther(config, version, project);
}
