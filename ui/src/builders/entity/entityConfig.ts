// The entity builder's record, its type cards and the lists its steps offer.

export type EntityType = 'hostile' | 'passive' | 'neutral' | 'ambient';

export interface EntityDrop {
  item: string;
  minCount: number;
  maxCount: number;
  chance: number;
}

export interface MobBuilderConfig {
  id: string;
  name: string;
  description: string;
  entityType: EntityType;
  baseClass: string;
  maxHealth: number;
  attackDamage: number;
  movementSpeed: number;
  followRange: number;
  knockbackResistance: number;
  armor: number;
  width: number;
  height: number;
  eyeHeight: number;
  behaviors: string[];
  hostileTo: string[];
  tameable: boolean;
  breedable: boolean;
  drops: EntityDrop[];
  spawnBiomes: string[];
  spawnWeight: number;
  minGroup: number;
  maxGroup: number;
  primaryColor: string;
  secondaryColor: string;
  hasGlowingEyes: boolean;
  hasSpawnEgg: boolean;
  spawnEggPrimaryColor: string;
  spawnEggSecondaryColor: string;
}

const BASIC_BEHAVIOURS = ['wander', 'look_at_player', 'swim', 'float'];

export function defaultEntityConfig(): MobBuilderConfig {
  return {
    id: '',
    name: '',
    description: '',
    entityType: 'hostile',
    baseClass: 'Monster',
    maxHealth: 20,
    attackDamage: 3,
    movementSpeed: 0.3,
    followRange: 16,
    knockbackResistance: 0,
    armor: 0,
    width: 0.6,
    height: 1.8,
    eyeHeight: 1.6,
    behaviors: [...BASIC_BEHAVIOURS],
    hostileTo: ['player'],
    tameable: false,
    breedable: false,
    drops: [{ item: 'minecraft:rotten_flesh', minCount: 0, maxCount: 2, chance: 1 }],
    spawnBiomes: ['plains', 'forest'],
    spawnWeight: 10,
    minGroup: 1,
    maxGroup: 3,
    primaryColor: '#555555',
    secondaryColor: '#333333',
    hasGlowingEyes: false,
    hasSpawnEgg: true,
    spawnEggPrimaryColor: '#555555',
    spawnEggSecondaryColor: '#333333',
  };
}

export interface EntityTypeCard {
  id: EntityType;
  label: string;
  text: string;
  baseClass: string;
  behaviors: readonly string[];
}

export const ENTITY_TYPES: readonly EntityTypeCard[] = [
  {
    id: 'hostile',
    label: 'Hostil',
    text: 'Ataca jogadores',
    baseClass: 'Monster',
    behaviors: [...BASIC_BEHAVIOURS, 'melee_attack', 'hurt_by_target'],
  },
  {
    id: 'passive',
    label: 'Passivo',
    text: 'Nunca ataca',
    baseClass: 'Animal',
    behaviors: [...BASIC_BEHAVIOURS, 'panic', 'tempt'],
  },
  {
    id: 'neutral',
    label: 'Neutro',
    text: 'Ataca se provocado',
    baseClass: 'PathfinderMob',
    behaviors: [...BASIC_BEHAVIOURS, 'hurt_by_target'],
  },
  { id: 'ambient', label: 'Ambiente', text: 'Decorativo', baseClass: 'PathfinderMob', behaviors: BASIC_BEHAVIOURS },
];

/** Choosing a type card: its base class, and its behaviours in place of whatever was chosen before. */
export function withEntityType(config: MobBuilderConfig, type: EntityType): MobBuilderConfig {
  const card = ENTITY_TYPES.find((candidate) => candidate.id === type)!;
  return { ...config, entityType: type, baseClass: card.baseClass, behaviors: [...card.behaviors] };
}

export const BASE_CLASSES: readonly { id: string; label: string; text: string }[] = [
  { id: 'PathfinderMob', label: 'Mob Genérico', text: 'Base para qualquer mob' },
  { id: 'Monster', label: 'Monstro', text: 'Mob hostil com IA de ataque' },
  { id: 'Animal', label: 'Animal', text: 'Criatura passiva/reproduzível' },
  { id: 'WaterAnimal', label: 'Aquático', text: 'Vive na água' },
  { id: 'FlyingMob', label: 'Voador', text: 'Pode voar' },
  { id: 'Villager', label: 'Villager-like', text: 'Comerciante' },
];

export const AI_GOALS: readonly { id: string; label: string; text: string }[] = [
  { id: 'wander', label: 'Vagar', text: 'Anda aleatoriamente' },
  { id: 'look_at_player', label: 'Olhar Jogador', text: 'Olha para jogadores' },
  { id: 'swim', label: 'Nadar', text: 'Nada quando na água' },
  { id: 'melee_attack', label: 'Ataque Melee', text: 'Ataca corpo a corpo' },
  { id: 'ranged_attack', label: 'Ataque à Distância', text: 'Atira projéteis' },
  { id: 'panic', label: 'Pânico', text: 'Foge quando atacado' },
  { id: 'follow_owner', label: 'Seguir Dono', text: 'Segue o dono (se domesticável)' },
  { id: 'breed', label: 'Reproduzir', text: 'Pode ter filhotes' },
  { id: 'tempt', label: 'Atrair', text: 'É atraído por itens' },
  { id: 'leap_at_target', label: 'Pular no Alvo', text: 'Pula em direção ao alvo' },
  { id: 'float', label: 'Flutuar', text: 'Flutua na água' },
  { id: 'hurt_by_target', label: 'Retaliar', text: 'Ataca quem o atacou' },
];

export const HOSTILE_TARGETS: readonly { id: string; label: string }[] = [
  { id: 'player', label: 'Jogadores' },
  { id: 'villager', label: 'Villagers' },
  { id: 'iron_golem', label: 'Golems de Ferro' },
  { id: 'animals', label: 'Animais' },
  { id: 'other_monsters', label: 'Outros Monstros' },
];

export const DROP_ITEMS: readonly { id: string; label: string }[] = [
  { id: 'minecraft:rotten_flesh', label: 'Carne Podre' },
  { id: 'minecraft:bone', label: 'Osso' },
  { id: 'minecraft:string', label: 'Linha' },
  { id: 'minecraft:leather', label: 'Couro' },
  { id: 'minecraft:feather', label: 'Pena' },
  { id: 'minecraft:gunpowder', label: 'Pólvora' },
  { id: 'minecraft:ender_pearl', label: 'Pérola do End' },
  { id: 'minecraft:slime_ball', label: 'Bola de Slime' },
  { id: 'custom', label: 'Item do Mod' },
];

export const BIOMES: readonly { id: string; label: string }[] = [
  { id: 'plains', label: 'Planícies' },
  { id: 'forest', label: 'Floresta' },
  { id: 'desert', label: 'Deserto' },
  { id: 'swamp', label: 'Pântano' },
  { id: 'mountains', label: 'Montanhas' },
  { id: 'ocean', label: 'Oceano' },
  { id: 'nether', label: 'Nether' },
  { id: 'end', label: 'End' },
  { id: 'cave', label: 'Cavernas' },
  { id: 'jungle', label: 'Selva' },
];

/** Adds an id to a list, or removes it when it is there. */
export function toggled(list: readonly string[], id: string): string[] {
  return list.includes(id) ? list.filter((candidate) => candidate !== id) : [...list, id];
}
