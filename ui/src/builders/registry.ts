// The builder chooser's tiles, in order, and the builder each one opens.
//
// The item, block and tool builders are imported here. The armour, entity, command and recipe builders are
// found by file: a module at ./armour/ArmourBuilder.tsx, ./entity/EntityBuilder.tsx,
// ./command/CommandBuilder.tsx or ./recipe/RecipeBuilder.tsx that exports a component of that name
// (ArmourBuilder, EntityBuilder, CommandBuilder, RecipeBuilder) is picked up without an edit here. A tile whose
// builder is not there is shown as not available yet and cannot be opened.
import type { ComponentType } from 'react';
import { builderAvailability, type BuilderAvailability } from '../mod/versions';
import { BlockBuilder } from './block/BlockBuilder';
import { ItemBuilder } from './item/ItemBuilder';
import { ToolBuilder } from './tool/ToolBuilder';
import type { BuilderKind, BuilderOutputKind, BuilderProps, RecipeBuilderProps } from './types';

/** A builder component: every builder takes `BuilderProps`; the recipe builder also `modItems` and `modId`. */
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type BuilderComponent = ComponentType<BuilderProps<any>> | ComponentType<RecipeBuilderProps<any>>;

export interface BuilderTile {
  /** The tile id, also the key of the version gate. */
  id: BuilderKind;
  label: string;
  description: string;
  /** The kind handed to the output with the builder's record. */
  kind: BuilderOutputKind;
  /** The icon's two gradient colours. */
  gradient: readonly [string, string];
}

export const BUILDER_TILES: readonly BuilderTile[] = [
  {
    id: 'item',
    label: 'Criar Item',
    description: 'Itens basicos, comidas, materiais',
    kind: 'item',
    gradient: ['#22c55e', '#10b981'],
  },
  {
    id: 'block',
    label: 'Criar Bloco',
    description: 'Blocos decorativos, funcionais',
    kind: 'block',
    gradient: ['#3b82f6', '#06b6d4'],
  },
  {
    id: 'tool',
    label: 'Criar Ferramenta',
    description: 'Picaretas, machados, pas, enxadas',
    kind: 'tool',
    gradient: ['#f97316', '#f59e0b'],
  },
  {
    id: 'weapon',
    label: 'Criar Arma',
    description: 'Espadas e armas de combate',
    kind: 'tool',
    gradient: ['#ef4444', '#f43f5e'],
  },
  {
    id: 'armor',
    label: 'Criar Armadura',
    description: 'Sets de armadura completos',
    kind: 'armor',
    gradient: ['#a855f7', '#8b5cf6'],
  },
  {
    id: 'recipe',
    label: 'Criar Receita',
    description: 'Crafting, smelting, stonecutting',
    kind: 'recipe',
    gradient: ['#eab308', '#f97316'],
  },
  {
    id: 'entity',
    label: 'Criar Entidade',
    description: 'Mobs, criaturas, NPCs',
    kind: 'entity',
    gradient: ['#ec4899', '#f43f5e'],
  },
  {
    id: 'command',
    label: 'Criar Comando',
    description: 'Comandos customizados',
    kind: 'command',
    gradient: ['#06b6d4', '#3b82f6'],
  },
];

type BuilderModule = Record<string, BuilderComponent | undefined>;

const laterBuilders = import.meta.glob<BuilderModule>(
  [
    './armour/ArmourBuilder.tsx',
    './entity/EntityBuilder.tsx',
    './command/CommandBuilder.tsx',
    './recipe/RecipeBuilder.tsx',
  ],
  { eager: true },
);

function laterBuilder(folder: string, name: string): BuilderComponent | null {
  return laterBuilders[`./${folder}/${name}.tsx`]?.[name] ?? null;
}

/** The builder each tile opens; null while a builder is not part of the page. */
export const BUILDERS: Readonly<Record<BuilderKind, BuilderComponent | null>> = {
  item: ItemBuilder,
  block: BlockBuilder,
  tool: ToolBuilder,
  // The weapon tile opens the tool builder with the same defaults.
  weapon: ToolBuilder,
  armor: laterBuilder('armour', 'ArmourBuilder'),
  recipe: laterBuilder('recipe', 'RecipeBuilder'),
  entity: laterBuilder('entity', 'EntityBuilder'),
  command: laterBuilder('command', 'CommandBuilder'),
};

/** The text of a tile whose builder is not part of the page yet. */
export const BUILDER_NOT_AVAILABLE_YET = 'Este construtor ainda não está disponível nesta versão.';

/** Whether a tile can be opened for the version: its version gate, and its builder being present. */
export function tileAvailability(tile: BuilderTile, version: string): BuilderAvailability {
  const gate = builderAvailability(tile.id, version);
  if (!gate.supported) return gate;
  if (!BUILDERS[tile.id]) return { ...gate, supported: false, message: BUILDER_NOT_AVAILABLE_YET };
  return gate;
}
