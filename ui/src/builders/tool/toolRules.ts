// The tool builder's tables and the rules that set the statistics from the type and the tier.
import { toolTierAvailable, type ToolTier } from '../../mod/versions';
import { GAME_TOOL_TIERS, type ToolTierRow } from '../toolTiers';
import type { ToolBuilderConfig } from '../types';

export interface ToolTypeRow {
  value: string;
  label: string;
  text: string;
  baseDamage: number;
  speed: number;
}

export const TOOL_TYPES: readonly ToolTypeRow[] = [
  { value: 'pickaxe', label: 'Picareta', text: 'Minera blocos de pedra e minérios', baseDamage: 1, speed: 1.2 },
  { value: 'axe', label: 'Machado', text: 'Corta madeira e causa dano', baseDamage: 5, speed: 0.9 },
  { value: 'shovel', label: 'Pá', text: 'Cava terra, areia e cascalho', baseDamage: 1.5, speed: 1 },
  { value: 'hoe', label: 'Enxada', text: 'Prepara terra para plantio', baseDamage: 1, speed: 1 },
  { value: 'sword', label: 'Espada', text: 'Arma principal de combate', baseDamage: 3, speed: 1.6 },
  { value: 'multitool', label: 'Multiferramenta', text: 'Combina várias ferramentas', baseDamage: 2, speed: 1.1 },
];

export const TOOL_TIERS: readonly ToolTierRow[] = [
  ...GAME_TOOL_TIERS,
  {
    value: 'custom',
    label: 'Customizado',
    colour: '#9333EA',
    durability: 500,
    miningSpeed: 7,
    attackBonus: 3,
    enchantability: 12,
  },
];

function typeRow(type: string): { baseDamage: number; speed: number } {
  return TOOL_TYPES.find((row) => row.value === type) ?? { baseDamage: 1, speed: 1 };
}

/** Choosing a type: its base damage plus the current tier's bonus (0 outside the table), and its speed. */
export function withToolType(config: ToolBuilderConfig, type: string): ToolBuilderConfig {
  const row = typeRow(type);
  const bonus = TOOL_TIERS.find((tier) => tier.value === config.tier)?.attackBonus ?? 0;
  return { ...config, toolType: type, attackDamage: row.baseDamage + bonus, attackSpeed: row.speed };
}

/** Choosing a tier: custom (or a tier outside the table) sets only the tier; any other its statistics. */
export function withToolTier(config: ToolBuilderConfig, tier: string): ToolBuilderConfig {
  const row = TOOL_TIERS.find((candidate) => candidate.value === tier);
  if (!row || tier === 'custom') return { ...config, tier };
  const type = typeRow(config.toolType);
  return {
    ...config,
    tier,
    durability: row.durability,
    miningSpeed: row.miningSpeed,
    enchantability: row.enchantability,
    attackDamage: type.baseDamage + row.attackBonus,
    attackSpeed: type.speed,
    textureColor: row.colour,
  };
}

/** The tier to switch to when the version does not allow the chosen one; null when it is allowed. */
export function tierCorrection(tier: string, version: string): string | null {
  const known = TOOL_TIERS.some((row) => row.value === tier);
  if (!known || toolTierAvailable(tier as ToolTier, version)) return null;
  return TOOL_TIERS.find((row) => row.value !== 'custom' && toolTierAvailable(row.value, version))?.value ?? 'wood';
}

const FABRIC_CLASSES: Record<string, string> = {
  sword: 'SwordItem',
  pickaxe: 'PickaxeItem',
  axe: 'AxeItem',
  shovel: 'ShovelItem',
  hoe: 'HoeItem',
};

/** The tool builder's code preview: a Fabric form and a form for every other loader (shown, never written). */
export function toolPreview(config: ToolBuilderConfig, loader: string): string {
  const name = config.name.replace(/\s+/g, '');
  const repair = (config.recipeIngredient.split(':')[1] ?? config.recipeIngredient).toUpperCase();
  const constant = config.id.toUpperCase();
  if (loader === 'Fabric') {
    const tag = config.tier === 'custom' ? 'IRON' : config.tier.toUpperCase();
    const itemClass = FABRIC_CLASSES[config.toolType] ?? 'PickaxeItem';
    return [
      '// 1. Criar Material da Ferramenta',
      `public class ${name}ToolMaterial implements ToolMaterial {`,
      `    @Override public int getDurability() { return ${config.durability}; }`,
      `    @Override public float getMiningSpeedMultiplier() { return ${config.miningSpeed}f; }`,
      `    @Override public float getAttackDamage() { return ${config.attackDamage}f; }`,
      `    @Override public TagKey<Block> getInverseTag() { return BlockTags.INCORRECT_FOR_${tag}_TOOL; }`,
      `    @Override public int getEnchantability() { return ${config.enchantability}; }`,
      `    @Override public Ingredient getRepairIngredient() { return Ingredient.ofItems(Items.${repair}); }`,
      '}',
      '',
      '// 2. Registrar Item',
      `public static final Item ${constant} = Registry.register(Registries.ITEM, Identifier.of("mymod", "${config.id}"),`,
      `    new ${itemClass}(new ${name}ToolMaterial(), ${config.attackDamage}, ${config.attackSpeed}f, new Item.Settings()${config.fireResistant ? '.fireproof()' : ''}));`,
    ].join('\n');
  }
  const itemClass =
    config.toolType === 'sword' ? 'SwordItem' : config.toolType === 'pickaxe' ? 'PickaxeItem' : 'DiggerItem';
  return [
    '// 1. Criar Tier da Ferramenta',
    `public static final Tier ${constant}_TIER = new SimpleTier(`,
    `    BlockTags.INCORRECT_FOR_${config.tier === 'custom' ? 'IRON' : config.tier.toUpperCase()}_TOOL,`,
    `    ${config.durability}, ${config.miningSpeed}f, ${config.attackDamage}f, ${config.enchantability},`,
    `    () -> Ingredient.of(Items.${repair}));`,
    '',
    '// 2. Registrar Item',
    `public static final DeferredItem<${itemClass}> ${constant} = ITEMS.register("${config.id}",`,
    `    () -> new ${itemClass}(${constant}_TIER, new Item.Properties()${config.fireResistant ? '.fireResistant()' : ''}));`,
  ].join('\n');
}
