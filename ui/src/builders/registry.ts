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

/** Each tile as [id, label, description, kind handed to the output, the icon's two gradient colours]. */
const TILE_ROWS: readonly [BuilderKind, string, string, BuilderOutputKind, string, string][] = [
  ['item', 'Criar Item', 'Itens basicos, comidas, materiais', 'item', '#22c55e', '#10b981'],
  ['block', 'Criar Bloco', 'Blocos decorativos, funcionais', 'block', '#3b82f6', '#06b6d4'],
  ['tool', 'Criar Ferramenta', 'Picaretas, machados, pas, enxadas', 'tool', '#f97316', '#f59e0b'],
  ['weapon', 'Criar Arma', 'Espadas e armas de combate', 'tool', '#ef4444', '#f43f5e'],
  ['armor', 'Criar Armadura', 'Sets de armadura completos', 'armor', '#a855f7', '#8b5cf6'],
  ['recipe', 'Criar Receita', 'Crafting, smelting, stonecutting', 'recipe', '#eab308', '#f97316'],
  ['entity', 'Criar Entidade', 'Mobs, criaturas, NPCs', 'entity', '#ec4899', '#f43f5e'],
  ['command', 'Criar Comando', 'Comandos customizados', 'command', '#06b6d4', '#3b82f6'],
];

export const BUILDER_TILES: readonly BuilderTile[] = TILE_ROWS.map(([id, label, description, kind, from, to]) => ({
  id,
  label,
  description,
  kind,
  gradient: [from, to],
}));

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
