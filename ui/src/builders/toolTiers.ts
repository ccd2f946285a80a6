// The game's tool tiers with their values, as the item, block and tool builders offer them.
import type { ToolTier } from '../mod/versions';

export interface ToolTierRow {
  value: ToolTier;
  label: string;
  colour: string;
  durability: number;
  miningSpeed: number;
  attackBonus: number;
  enchantability: number;
}

/** Wood to netherite, in the order the builders offer them. */
export const GAME_TOOL_TIERS: readonly ToolTierRow[] = [
  {
    value: 'wood',
    label: 'Madeira',
    colour: '#8B4513',
    durability: 59,
    miningSpeed: 2,
    attackBonus: 0,
    enchantability: 15,
  },
  {
    value: 'stone',
    label: 'Pedra',
    colour: '#808080',
    durability: 131,
    miningSpeed: 4,
    attackBonus: 1,
    enchantability: 5,
  },
  {
    value: 'iron',
    label: 'Ferro',
    colour: '#C0C0C0',
    durability: 250,
    miningSpeed: 6,
    attackBonus: 2,
    enchantability: 14,
  },
  {
    value: 'gold',
    label: 'Ouro',
    colour: '#FFD700',
    durability: 32,
    miningSpeed: 12,
    attackBonus: 0,
    enchantability: 22,
  },
  {
    value: 'diamond',
    label: 'Diamante',
    colour: '#00CED1',
    durability: 1561,
    miningSpeed: 8,
    attackBonus: 3,
    enchantability: 10,
  },
  {
    value: 'netherite',
    label: 'Netherita',
    colour: '#4A4A4A',
    durability: 2031,
    miningSpeed: 9,
    attackBonus: 4,
    enchantability: 15,
  },
];
