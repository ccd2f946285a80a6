// The visual builders' shared vocabulary: the kinds handed to the output, the two output modes, the props
// every builder takes, and the records of the item, block and tool builders with their defaults.
import type { BuilderKind } from '../mod/versions';

export type { BuilderKind } from '../mod/versions';

/** "manual" writes the object's files into the mod; "ai" turns the record into a prompt for the AI. */
export type GenerationMode = 'manual' | 'ai';

/** The kinds a builder hands over ("weapon" is a tile, handed over as "tool"). */
export type BuilderOutputKind = Exclude<BuilderKind, 'weapon'>;

/** The label of each builder's AI output button, which the refusals of the manual road name. */
export const AI_OUTPUT_LABELS: Readonly<Record<BuilderOutputKind, string>> = {
  item: 'Gerar com IA',
  block: 'Gerar com IA',
  tool: 'Expandir com IA',
  armor: 'Expandir com IA',
  entity: 'Expandir com IA',
  command: 'Melhorar com IA',
  recipe: 'Melhorar com IA',
};

/**
 * What every builder receives from the chooser. `onGenerate` hands the record over (the chooser then closes
 * the builder); `onClose` closes the builder and shows the chooser again; `loader` and `version` are the
 * workspace's. `modItems` and `modId` are the current mod's own items, which the recipe builder lists and the
 * tool and armour builders offer as ingredients (see `RecipeBuilderProps`).
 */
export interface BuilderProps<Config = unknown> {
  onGenerate(config: Config, mode: GenerationMode): void;
  onClose(): void;
  loader: string;
  version: string;
  /** The Java class the manual output writes for the record ("" where it writes none): the code preview. */
  javaPreview?: JavaPreview;
  modItems?: readonly BuilderModItem[];
  /** The current mod's modid, else "mymod". */
  modId?: string;
}

/** The kinds whose manual output writes a Java class, and the function that writes it for a preview. */
export type JavaPreviewKind = 'item' | 'block' | 'tool' | 'armor';
export type JavaPreview = (kind: JavaPreviewKind, config: unknown) => string;

/** The current mod's own items as the recipe builder lists them. */
export interface BuilderModItem {
  id: string;
  name: string;
  type: 'item';
}

export interface RecipeBuilderProps<Config = unknown> extends BuilderProps<Config> {
  modItems: readonly BuilderModItem[];
  /** The current mod's modid, else "mymod". */
  modId: string;
}

/**
 * The longest name and id a builder takes: the output's file names ("{Name}HorseArmorItem.java", the id with
 * "_repair.json") then stay far within the 255 bytes a file name may have, even in letters of four bytes.
 */
export const NAME_MAX_LENGTH = 48;

/** The field's hint that says the limit. */
export const NAME_LIMIT_HINT = `até ${NAME_MAX_LENGTH} caracteres`;

/**
 * Lower-cased, each run of white space made "_", then everything but a–z, 0–9 and "_" removed, at most
 * `NAME_MAX_LENGTH` characters.
 */
export function deriveId(name: string): string {
  return name
    .toLowerCase()
    .replace(/\s+/g, '_')
    .replace(/[^a-z0-9_]/g, '')
    .slice(0, NAME_MAX_LENGTH);
}

export interface FoodEffect {
  effect: string;
  duration: number;
  amplifier: number;
  probability: number;
}

export interface FoodProperties {
  nutrition: number;
  saturation: number;
  canAlwaysEat: boolean;
  isMeat: boolean;
  effects: FoodEffect[];
}

export interface ToolProperties {
  tier: string;
  attackDamage: number;
  attackSpeed: number;
  durability: number;
  enchantability: number;
}

export type ItemCategory = 'basic' | 'food' | 'tool' | 'weapon' | 'armor' | 'special';
export type Rarity = 'common' | 'uncommon' | 'rare' | 'epic';

/** What the object records carry for their looks: an imported PNG, and their own model JSON behind the switch. */
export interface TextureAndModel {
  textureBase64?: string;
  textureFileName?: string;
  use3DModel: boolean;
  customModelJson: string;
}

export interface ItemBuilderConfig extends TextureAndModel {
  id: string;
  name: string;
  description: string;
  category: ItemCategory;
  maxStackSize: number;
  maxDamage: number;
  rarity: Rarity;
  fireResistant: boolean;
  glint: boolean;
  /** Present only while the category is food. */
  foodProperties?: FoodProperties;
  /** Present only while the category is tool. */
  toolProperties?: ToolProperties;
  textureColor: string;
  textureStyle: string;
  creativeTab: string;
  hasRecipe: boolean;
  recipeType: 'shaped' | 'shapeless' | 'smelting';
  /** Nine item ids, slot 0–8 ("" for an empty slot). */
  recipeIngredients: string[];
}

export function defaultFoodProperties(): FoodProperties {
  return { nutrition: 4, saturation: 0.3, canAlwaysEat: false, isMeat: false, effects: [] };
}

export function defaultToolProperties(): ToolProperties {
  return { tier: 'iron', attackDamage: 3, attackSpeed: 1.2, durability: 250, enchantability: 14 };
}

function nineSlots(): string[] {
  return Array.from({ length: 9 }, () => '');
}

export function defaultItemConfig(): ItemBuilderConfig {
  return {
    id: '',
    name: '',
    description: '',
    category: 'basic',
    maxStackSize: 64,
    maxDamage: 0,
    rarity: 'common',
    fireResistant: false,
    glint: false,
    textureColor: '#4CAF50',
    textureStyle: 'solid',
    use3DModel: false,
    customModelJson: '',
    creativeTab: 'ingredients',
    hasRecipe: true,
    recipeType: 'shaped',
    recipeIngredients: nineSlots(),
  };
}

export interface BlockBuilderConfig extends TextureAndModel {
  id: string;
  name: string;
  description: string;
  category: string;
  hardness: number;
  resistance: number;
  requiresTool: boolean;
  toolType: string;
  toolLevel: string;
  luminance: number;
  slipperiness: number;
  hasGravity: boolean;
  isFlammable: boolean;
  isWaterloggable: boolean;
  isTransparent: boolean;
  hasCollision: boolean;
  renderType: string;
  modelType: string;
  textureColor: string;
  textureFaces: Record<string, string>;
  dropsSelf: boolean;
  customDrops: unknown[];
  creativeTab: string;
  hasBlockEntity: boolean;
  hasRecipe: boolean;
  recipeType: 'shaped' | 'shapeless' | 'smelting';
  recipeIngredients: string[];
}

export function defaultBlockConfig(): BlockBuilderConfig {
  return {
    id: '',
    name: '',
    description: '',
    category: 'solid',
    hardness: 1.5,
    resistance: 6,
    requiresTool: false,
    toolType: 'none',
    toolLevel: 'wood',
    luminance: 0,
    slipperiness: 0.6,
    hasGravity: false,
    isFlammable: false,
    isWaterloggable: false,
    isTransparent: false,
    hasCollision: true,
    renderType: 'solid',
    modelType: 'cube',
    textureColor: '#808080',
    use3DModel: false,
    customModelJson: '',
    textureFaces: {},
    dropsSelf: true,
    customDrops: [],
    creativeTab: 'building_blocks',
    hasBlockEntity: false,
    hasRecipe: true,
    recipeType: 'shaped',
    recipeIngredients: nineSlots(),
  };
}

export interface ToolBuilderConfig extends TextureAndModel {
  id: string;
  name: string;
  description: string;
  toolType: string;
  tier: string;
  attackDamage: number;
  attackSpeed: number;
  durability: number;
  miningSpeed: number;
  enchantability: number;
  fireResistant: boolean;
  glint: boolean;
  abilities: string[];
  textureColor: string;
  handleColor: string;
  hasRecipe: boolean;
  recipeIngredient: string;
}

export function defaultToolConfig(): ToolBuilderConfig {
  return {
    id: '',
    name: '',
    description: '',
    toolType: 'pickaxe',
    tier: 'iron',
    attackDamage: 4,
    attackSpeed: 1.2,
    durability: 250,
    miningSpeed: 6,
    enchantability: 14,
    fireResistant: false,
    glint: false,
    abilities: [],
    textureColor: '#C0C0C0',
    handleColor: '#8B4513',
    use3DModel: false,
    customModelJson: '',
    hasRecipe: true,
    recipeIngredient: 'minecraft:iron_ingot',
  };
}

/** The game's creative tabs, as the item builder's "Aba Criativa" offers them. */
export const CREATIVE_TABS: readonly string[] = [
  'ingredients',
  'food_and_drinks',
  'tools_and_utilities',
  'combat',
  'building_blocks',
  'colored_blocks',
  'natural_blocks',
  'functional_blocks',
  'redstone_blocks',
  'spawn_eggs',
];

/** "food_and_drinks" as "Food And Drinks". */
export function creativeTabLabel(tab: string): string {
  return tab
    .split('_')
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(' ');
}
