// The builder chooser's tiles, in order, and the builder each one opens.
import type { ComponentType } from 'react';
import { ArmorBuilder } from './armor/ArmorBuilder';
import { BlockBuilder } from './block/BlockBuilder';
import { CommandBuilder } from './command/CommandBuilder';
import { EntityBuilder } from './entity/EntityBuilder';
import { ItemBuilder } from './item/ItemBuilder';
import { RecipeBuilder } from './recipe/RecipeBuilder';
import { ToolBuilder, WeaponBuilder } from './tool/ToolBuilder';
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

/** The builder each tile opens. */
export const BUILDERS: Readonly<Record<BuilderKind, BuilderComponent>> = {
  item: ItemBuilder,
  block: BlockBuilder,
  tool: ToolBuilder,
  // The weapon tile opens the tool builder on the sword.
  weapon: WeaponBuilder,
  armor: ArmorBuilder,
  recipe: RecipeBuilder,
  entity: EntityBuilder,
  command: CommandBuilder,
};
