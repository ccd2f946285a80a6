// The recipe types the recipe builder offers, in button order, and the version gate over them.
import { recipeTypeAvailable, recipeTypeRequirement, type RecipeType } from '../../mod/versions';

export interface RecipeTypeOption {
  id: RecipeType;
  name: string;
  text: string;
}

export const RECIPE_TYPES: readonly RecipeTypeOption[] = [
  { id: 'shaped', name: 'Crafting', text: 'Grid 3x3' },
  { id: 'shapeless', name: 'Sem Forma', text: 'Qualquer posicao' },
  { id: 'smelting', name: 'Fornalha', text: 'Cozinhar' },
  { id: 'blasting', name: 'Alto-Forno', text: 'Fundir metal' },
  { id: 'smoking', name: 'Defumador', text: 'Defumar comida' },
  { id: 'stonecutting', name: 'Cortador', text: 'Cortar pedra' },
  { id: 'smithing', name: 'Ferraria', text: 'Upgrade' },
];

const KNOWN = new Set<string>(RECIPE_TYPES.map((option) => option.id));

/** None when the version allows the type, else the message to show. */
export function recipeTypeRefusal(type: string, version: string): string | null {
  if (!KNOWN.has(type)) return `Tipo de receita "${type}" não suportado para ${version}.`;
  const recipeType = type as RecipeType;
  if (recipeTypeAvailable(recipeType, version)) return null;
  return recipeTypeRequirement(recipeType, version) ?? `Tipo de receita "${type}" não suportado para ${version}.`;
}

export const COOKING_TYPES = new Set<string>(['smelting', 'blasting', 'smoking']);

/** The ingredient slots a type shows: a 3 × 3 grid, one slot, or the three smithing slots. */
export function slotsOf(type: string): number[] {
  if (type === 'shaped' || type === 'shapeless') return [0, 1, 2, 3, 4, 5, 6, 7, 8];
  if (type === 'smithing') return [0, 1, 2];
  return [0];
}

export const SMITHING_LABELS = ['Template', 'Base', 'Adicao'];

/** The entry id a result gives: the part between its first and second ":" (else "item"), then "_recipe". */
export function entryIdForResult(result: string): string {
  const parts = result.split(':');
  return `${parts.length > 1 ? parts[1] : 'item'}_recipe`;
}

/** A count field's value: a number from 1 to 64, 1 when it is not a number. */
export function clampCount(text: string): number {
  const value = Math.floor(Number(text));
  if (text.trim() === '' || !Number.isFinite(value)) return 1;
  return Math.min(64, Math.max(1, value));
}

/** The drag data type that carries an item id from the list to a slot. */
export const ITEM_DRAG_TYPE = 'application/x-velkor-item-id';
