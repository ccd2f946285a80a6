// What the page knows about game versions: how version texts compare, where recipes live and how their JSON
// is encoded in each version range, which builder features a version allows, and the lists the settings
// panel offers. Version texts are compared numerically and never as SemVer: "1.21.10-pre1" is 1.21.10.

export type GameVersionTriple = readonly [major: number, minor: number, patch: number];

/** Splits at every run of non-digits and reads the first three numbers; a missing part is 0. */
export function parseGameVersion(text: string): GameVersionTriple {
  const parts = String(text ?? '')
    .trim()
    .split(/[^0-9]+/)
    .filter((part) => part.length > 0)
    .slice(0, 3)
    .map((part) => Number.parseInt(part, 10));
  return [parts[0] ?? 0, parts[1] ?? 0, parts[2] ?? 0];
}

/** "a.b" when the patch is 0, else "a.b.c". */
export function formatGameVersion([major, minor, patch]: GameVersionTriple): string {
  return patch === 0 ? `${major}.${minor}` : `${major}.${minor}.${patch}`;
}

export function compareGameVersions(version: string, triple: GameVersionTriple): 1 | 0 | -1 {
  const parsed = parseGameVersion(version);
  for (let i = 0; i < 3; i += 1) {
    if (parsed[i] > triple[i]) return 1;
    if (parsed[i] < triple[i]) return -1;
  }
  return 0;
}

export function isAtLeastVersion(version: string, major: number, minor: number, patch = 0): boolean {
  return compareGameVersions(version, [major, minor, patch]) >= 0;
}

// ---------------------------------------------------------------------------------------------------------
// Recipe forms, data folders and metadata forms per version live in versionFacts.ts; they are re-exported here
// for the modules that have always read them from this one.
export {
  recipeFolderFor,
  recipeFormatMatrixText,
  recipeFormatProfiles,
  resolveRecipeFormatProfile,
  type CookingResultEncoding,
  type IngredientEncoding,
  type RecipeFormatProfile,
  type SmithingResultEncoding,
} from './versionFacts';

// ---------------------------------------------------------------------------------------------------------
// Version gates

function availabilityMessage(label: string, min: GameVersionTriple): string {
  return `${label} disponível a partir de ${formatGameVersion(min)}.`;
}

function atLeast(version: string, min: GameVersionTriple): boolean {
  return compareGameVersions(version, min) >= 0;
}

export type CatalogueFeature = 'copperTierItems' | 'nautilusAndSpearItems';

const catalogueFeatureMinimums: Record<CatalogueFeature, GameVersionTriple> = {
  copperTierItems: [1, 21, 10],
  nautilusAndSpearItems: [1, 21, 11],
};

export function catalogueFeatureAvailable(version: string, feature: CatalogueFeature): boolean {
  return atLeast(version, catalogueFeatureMinimums[feature]);
}

/** Item models moved to client item definitions (assets/{ns}/items/) in 1.21.10. */
export function usesClientItemDefinitions(version: string): boolean {
  return atLeast(version, [1, 21, 10]);
}

export type BuilderKind = 'item' | 'block' | 'tool' | 'weapon' | 'armor' | 'recipe' | 'entity' | 'command';

const builderGates: Record<BuilderKind, { label: string; min: GameVersionTriple }> = {
  item: { label: 'Criador de Item', min: [1, 20, 0] },
  block: { label: 'Criador de Bloco', min: [1, 20, 0] },
  tool: { label: 'Criador de Ferramenta', min: [1, 20, 0] },
  weapon: { label: 'Criador de Arma', min: [1, 20, 0] },
  armor: { label: 'Criador de Armadura', min: [1, 20, 0] },
  recipe: { label: 'Criador de Receita', min: [1, 20, 0] },
  entity: { label: 'Criador de Entidade', min: [1, 20, 0] },
  command: { label: 'Criador de Comando', min: [1, 20, 0] },
};

export interface BuilderAvailability {
  supported: boolean;
  minVersion: string;
  /** Empty when supported. */
  message: string;
}

export function builderAvailability(kind: BuilderKind, version: string): BuilderAvailability {
  const gate = builderGates[kind];
  const supported = atLeast(version, gate.min);
  return {
    supported,
    minVersion: formatGameVersion(gate.min),
    message: supported ? '' : availabilityMessage(gate.label, gate.min),
  };
}

export type RecipeType = 'shaped' | 'shapeless' | 'smelting' | 'blasting' | 'smoking' | 'stonecutting' | 'smithing';

const recipeTypeGates: Record<RecipeType, { label: string; min: GameVersionTriple }> = {
  shaped: { label: 'Crafting com padrão', min: [0, 0, 0] },
  shapeless: { label: 'Crafting sem padrão', min: [0, 0, 0] },
  smelting: { label: 'Fornalha', min: [0, 0, 0] },
  blasting: { label: 'Alto-forno', min: [1, 14, 0] },
  smoking: { label: 'Defumador', min: [1, 14, 0] },
  stonecutting: { label: 'Cortador de pedra', min: [1, 14, 0] },
  smithing: { label: 'Ferraria (smithing)', min: [1, 20, 0] },
};

export function recipeTypeAvailable(type: RecipeType, version: string): boolean {
  return atLeast(version, recipeTypeGates[type].min);
}

/** None when the type is available, else the message that says from which version. */
export function recipeTypeRequirement(type: RecipeType, version: string): string | null {
  const gate = recipeTypeGates[type];
  return atLeast(version, gate.min) ? null : availabilityMessage(gate.label, gate.min);
}

export type ToolTier = 'wood' | 'stone' | 'iron' | 'gold' | 'diamond' | 'netherite' | 'custom';
export type ArmorMaterial = 'leather' | 'chainmail' | 'iron' | 'gold' | 'diamond' | 'netherite' | 'custom';

const NETHERITE_MIN: GameVersionTriple = [1, 16, 0];

function netheriteGateMin(name: string): GameVersionTriple {
  return name === 'netherite' ? NETHERITE_MIN : [0, 0, 0];
}

export function toolTierAvailable(tier: ToolTier, version: string): boolean {
  return atLeast(version, netheriteGateMin(tier));
}

export function toolTierRequirement(tier: ToolTier, version: string): string | null {
  const min = netheriteGateMin(tier);
  if (atLeast(version, min)) return null;
  if (tier === 'netherite') return 'Tier Netherite disponível a partir de 1.16.';
  return `Tier ${tier} disponível a partir de ${formatGameVersion(min)}.`;
}

export function armorMaterialAvailable(material: ArmorMaterial, version: string): boolean {
  return atLeast(version, netheriteGateMin(material));
}

export function armorMaterialRequirement(material: ArmorMaterial, version: string): string | null {
  const min = netheriteGateMin(material);
  if (atLeast(version, min)) return null;
  if (material === 'netherite') return 'Material Netherite disponível a partir de 1.16.';
  return `Material ${material} disponível a partir de ${formatGameVersion(min)}.`;
}

// ---------------------------------------------------------------------------------------------------------
// Resource pack formats

/** The resource pack format the game's own packs declare, from the first version of each format on. */
const RESOURCE_PACK_FORMATS: readonly (readonly [GameVersionTriple, number])[] = [
  [[1, 21, 11], 75],
  [[1, 21, 9], 69],
  [[1, 21, 7], 64],
  [[1, 21, 6], 63],
  [[1, 21, 5], 55],
  [[1, 21, 4], 46],
  [[1, 21, 2], 42],
  [[1, 21, 0], 34],
  [[1, 20, 5], 32],
  [[1, 20, 3], 22],
  [[1, 20, 2], 18],
  [[1, 20, 0], 15],
  [[1, 19, 4], 13],
  [[1, 19, 3], 12],
  [[1, 19, 0], 9],
  [[1, 18, 0], 8],
  [[1, 17, 0], 7],
  [[1, 16, 2], 6],
  [[1, 15, 0], 5],
  [[1, 13, 0], 4],
  [[1, 11, 0], 3],
];

/** The resource pack format of a game version (a mod's pack.mcmeta names it); none before 1.11. */
export function resourcePackFormat(version: string): number | null {
  return RESOURCE_PACK_FORMATS.find(([first]) => compareGameVersions(version, first) >= 0)?.[1] ?? null;
}

/** From 1.21.9 a pack also names the formats it supports as a `min_format`/`max_format` range. */
export function packFormatIsRange(version: string): boolean {
  return compareGameVersions(version, [1, 21, 9]) >= 0;
}

// ---------------------------------------------------------------------------------------------------------
// Lists the settings panel offers

export const gameVersions: readonly string[] = [
  '1.21.11',
  '1.21.10',
  '1.21.9',
  '1.21.8',
  '1.21.7',
  '1.21.6',
  '1.21.5',
  '1.21.4',
  '1.21.3',
  '1.21.2',
  '1.21.1',
  '1.21',
  '1.20.6',
  '1.20.4',
  '1.20.1',
  '1.19.4',
  '1.19.2',
  '1.18.2',
  '1.16.5',
  '1.12.2',
];

export const loaderNames: readonly string[] = ['Fabric', 'NeoForge', 'Forge'];

export const licenseOptions: readonly string[] = ['MIT', 'Apache-2.0', 'GPL-3.0', 'All Rights Reserved', 'CC0-1.0'];

export const DEFAULT_GAME_VERSION = '1.21.11';
export const DEFAULT_LOADER = 'Fabric';
