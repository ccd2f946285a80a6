// The tool builder's tables and the rules that set the statistics from the type and the tier.
import { toolTierAvailable, type ToolTier } from '../../mod/versions';
import { incorrectBlocksTag } from '../output/fabricApi';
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

/**
 * The tool builder's code preview for a loader other than Fabric (where the AI writes the code, this shows
 * its shape; a Fabric preview is the file the manual output writes).
 */
export function toolPreview(config: ToolBuilderConfig): string {
  const repair = (config.recipeIngredient.split(':')[1] ?? config.recipeIngredient).toUpperCase();
  const constant = config.id.toUpperCase();
  const itemClass =
    config.toolType === 'sword' ? 'SwordItem' : config.toolType === 'pickaxe' ? 'PickaxeItem' : 'DiggerItem';
  return [
    '// 1. Criar Tier da Ferramenta',
    `public static final Tier ${constant}_TIER = new SimpleTier(`,
    `    ${incorrectBlocksTag(config.tier)},`,
    `    ${config.durability}, ${config.miningSpeed}f, ${config.attackDamage}f, ${config.enchantability},`,
    `    () -> Ingredient.of(Items.${repair}));`,
    '',
    '// 2. Registrar Item',
    `public static final DeferredItem<${itemClass}> ${constant} = ITEMS.register("${config.id}",`,
    `    () -> new ${itemClass}(${constant}_TIER, new Item.Properties()${config.fireResistant ? '.fireResistant()' : ''}));`,
  ].join('\n');
}
