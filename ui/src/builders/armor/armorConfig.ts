// The armor builder's record: a player set (up to four pieces) or a single horse armor, its id rule, the
// materials and what choosing one copies, and the version gate over them.
import { armorMaterialAvailable, armorMaterialRequirement, type ArmorMaterial } from '../../mod/versions';
import { NAME_MAX_LENGTH, type TextureAndModel } from '../types';

export type ArmorPiece = 'helmet' | 'chestplate' | 'leggings' | 'boots';
export type ArmorTarget = 'player' | 'horse';

export const PIECES: readonly { id: ArmorPiece; label: string }[] = [
  { id: 'helmet', label: 'Capacete' },
  { id: 'chestplate', label: 'Peitoral' },
  { id: 'leggings', label: 'Calças' },
  { id: 'boots', label: 'Botas' },
];

export type PieceProtection = Record<ArmorPiece, number>;

export interface ArmorBuilderConfig extends TextureAndModel {
  id: string;
  name: string;
  setName: string;
  description: string;
  armorTarget: ArmorTarget;
  material: ArmorMaterial;
  protection: PieceProtection;
  durabilityMultiplier: number;
  enchantability: number;
  toughness: number;
  knockbackResistance: number;
  horseProtection: number;
  pieces: ArmorPiece[];
  fireResistant: boolean;
  glint: boolean;
  hasSetBonus: boolean;
  setBonus: { effect: string; amplifier: number; minPieces: number };
  primaryColor: string;
  secondaryColor: string;
  hasRecipe: boolean;
  recipeIngredient: string;
}

const ALL_PIECES: ArmorPiece[] = ['helmet', 'chestplate', 'leggings', 'boots'];

export function defaultArmorConfig(): ArmorBuilderConfig {
  return {
    id: '',
    name: '',
    setName: '',
    description: '',
    armorTarget: 'player',
    material: 'iron',
    protection: { helmet: 2, chestplate: 6, leggings: 5, boots: 2 },
    durabilityMultiplier: 15,
    enchantability: 9,
    toughness: 0,
    knockbackResistance: 0,
    horseProtection: 11,
    pieces: [...ALL_PIECES],
    fireResistant: false,
    glint: false,
    hasSetBonus: false,
    setBonus: { effect: 'resistance', amplifier: 0, minPieces: 4 },
    primaryColor: '#C0C0C0',
    secondaryColor: '#808080',
    use3DModel: false,
    customModelJson: '',
    hasRecipe: true,
    recipeIngredient: 'minecraft:iron_ingot',
  };
}

const HORSE_SUFFIX = '_horse_armor';

/**
 * The id of a name for a target: lower-cased, white-space runs made "_", everything but a–z, 0–9 and "_"
 * removed, leading "_" removed and "_" runs joined ("custom_armor" when nothing is left); a horse armor then
 * ends with "_horse_armor", a player set does not.
 */
export function armorId(name: string, target: ArmorTarget): string {
  let id = name
    .toLowerCase()
    .replace(/\s+/g, '_')
    .replace(/[^a-z0-9_]/g, '')
    .replace(/^_+/, '')
    .replace(/_+/g, '_')
    .slice(0, NAME_MAX_LENGTH);
  if (!id) id = 'custom_armor';
  if (target === 'horse') return id.endsWith(HORSE_SUFFIX) ? id : `${id}${HORSE_SUFFIX}`;
  return id.endsWith(HORSE_SUFFIX) ? id.slice(0, -HORSE_SUFFIX.length) : id;
}

/** A name change: the set name and the id follow it. */
export function withName(config: ArmorBuilderConfig, name: string): ArmorBuilderConfig {
  return { ...config, name, setName: `${name} Set`, id: armorId(name, config.armorTarget) };
}

/** A target change: the id follows the target; a horse armor has no pieces and no set bonus. */
export function withTarget(config: ArmorBuilderConfig, target: ArmorTarget): ArmorBuilderConfig {
  if (target === 'horse') {
    return {
      ...config,
      armorTarget: 'horse',
      id: armorId(config.id || 'custom_horse_armor', 'horse'),
      hasSetBonus: false,
      pieces: [],
    };
  }
  return {
    ...config,
    armorTarget: 'player',
    id: armorId(config.id || 'custom_armor', 'player'),
    pieces: config.pieces.length === 0 ? [...ALL_PIECES] : config.pieces,
  };
}

export interface MaterialRow {
  id: ArmorMaterial;
  label: string;
  colour: string;
  durabilityMultiplier: number;
  enchantability: number;
  toughness: number;
  protection: PieceProtection;
  /** The catalogue item whose icon the material's button shows; none for custom. */
  iconItem: string | null;
}

const row = (
  id: ArmorMaterial,
  label: string,
  colour: string,
  durabilityMultiplier: number,
  enchantability: number,
  toughness: number,
  [helmet, chestplate, leggings, boots]: number[],
  iconItem: string | null,
): MaterialRow => ({
  id,
  label,
  colour,
  durabilityMultiplier,
  enchantability,
  toughness,
  protection: { helmet, chestplate, leggings, boots },
  iconItem,
});

export const MATERIALS: readonly MaterialRow[] = [
  row('leather', 'Couro', '#8B4513', 5, 15, 0, [1, 3, 2, 1], 'minecraft:leather'),
  row('chainmail', 'Malha', '#808080', 15, 12, 0, [2, 5, 4, 1], 'minecraft:chainmail_chestplate'),
  row('iron', 'Ferro', '#C0C0C0', 15, 9, 0, [2, 6, 5, 2], 'minecraft:iron_ingot'),
  row('gold', 'Ouro', '#FFD700', 7, 25, 0, [2, 5, 3, 1], 'minecraft:gold_ingot'),
  row('diamond', 'Diamante', '#00CED1', 33, 10, 2, [3, 8, 6, 3], 'minecraft:diamond'),
  row('netherite', 'Netherita', '#4A4A4A', 37, 15, 3, [3, 8, 6, 3], 'minecraft:netherite_ingot'),
  row('custom', 'Customizado', '#9333EA', 25, 12, 1, [3, 7, 5, 2], null),
];

export function materialRow(id: string): MaterialRow | undefined {
  return MATERIALS.find((candidate) => candidate.id === id);
}

/** The horse armor protection a material suggests: its chestplate and leggings, at least 5. */
export function horseProtection(protection: PieceProtection): number {
  return Math.max(5, protection.chestplate + protection.leggings);
}

/** Choosing a material: a listed one copies its statistics and colour; custom changes only the material. */
export function withMaterial(config: ArmorBuilderConfig, material: ArmorMaterial): ArmorBuilderConfig {
  const chosen = materialRow(material);
  if (!chosen || material === 'custom') return { ...config, material };
  return {
    ...config,
    material,
    protection: { ...chosen.protection },
    durabilityMultiplier: chosen.durabilityMultiplier,
    enchantability: chosen.enchantability,
    toughness: chosen.toughness,
    horseProtection: horseProtection(chosen.protection),
    primaryColor: chosen.colour,
  };
}

export function materialRefusal(material: ArmorMaterial, version: string): string | null {
  return armorMaterialAvailable(material, version) ? null : armorMaterialRequirement(material, version);
}

/** A material the version refuses is replaced by the first one it allows (else iron). */
export function withAllowedMaterial(config: ArmorBuilderConfig, version: string): ArmorBuilderConfig {
  if (armorMaterialAvailable(config.material, version)) return config;
  const allowed = MATERIALS.find((candidate) => armorMaterialAvailable(candidate.id, version));
  return { ...config, material: allowed?.id ?? 'iron' };
}

export function totalProtection(config: ArmorBuilderConfig): number {
  return config.pieces.reduce((sum, piece) => sum + (config.protection[piece] ?? 0), 0);
}

export const SET_BONUS_EFFECTS: readonly { id: string; label: string }[] = [
  { id: 'speed', label: 'Velocidade' },
  { id: 'strength', label: 'Força' },
  { id: 'resistance', label: 'Resistência' },
  { id: 'regeneration', label: 'Regeneração' },
  { id: 'fire_resistance', label: 'Resistência ao Fogo' },
  { id: 'jump_boost', label: 'Salto Aumentado' },
  { id: 'haste', label: 'Pressa' },
  { id: 'night_vision', label: 'Visão Noturna' },
];

/** Whether the wizard may go forward: a name, and for a player set at least one piece. */
export function armorCanForward(config: ArmorBuilderConfig): boolean {
  return config.name.trim() !== '' && (config.armorTarget === 'horse' || config.pieces.length > 0);
}
