// The vanilla item table as the pickers see it: the rows a game version has, each with its icon address, and
// the two search rules of the recipe list and the armor picker.
import { apiUrl } from '../../service/api';
import { catalogueFeatureAvailable } from '../../mod/versions';
import { baseItems, copperTierItems, nautilusAndSpearItems } from './catalogueData';
import { matchesInPortuguese } from './portugueseNames';
import type { CatalogueRow } from './types';

export type { CatalogueRow } from './types';

export const ALL_CATEGORIES = 'Todos';
export const MOD_ITEMS_CATEGORY = 'Itens do Mod';

/** The category filter of the pickers, in the order shown. */
export const CATEGORY_FILTERS: readonly string[] = [
  ALL_CATEGORIES,
  'Blocos',
  'Itens',
  'Ferramentas',
  'Armas',
  'Armaduras',
  'Comidas',
  'Materiais',
  'Redstone',
  'Decoração',
  'Transporte',
  'Poções',
  'Spawn Eggs',
  'Música',
  MOD_ITEMS_CATEGORY,
];

/** The address of an item's icon on the maker's service. */
export function itemIconUrl(id: string): string {
  return apiUrl(`/api/item-icon?id=${encodeURIComponent(id)}`);
}

/** Gives every vanilla row without an icon its service address; other rows stay as they are. */
export function withItemIcons(rows: readonly CatalogueRow[]): CatalogueRow[] {
  return rows.map((row) =>
    row.logo || !row.id.startsWith('minecraft:') ? row : { ...row, logo: itemIconUrl(row.id) },
  );
}

/** The rows of a game version in list order; the first row of an id wins. */
export function catalogueForVersion(version: string): CatalogueRow[] {
  const lists = [baseItems];
  if (catalogueFeatureAvailable(version, 'copperTierItems')) lists.push(copperTierItems);
  if (catalogueFeatureAvailable(version, 'nautilusAndSpearItems')) lists.push(nautilusAndSpearItems);
  const seen = new Set<string>();
  const rows: CatalogueRow[] = [];
  for (const row of lists.flat()) {
    if (seen.has(row.id)) continue;
    seen.add(row.id);
    rows.push(row);
  }
  return withItemIcons(rows);
}

export const RECIPE_LIST_LIMIT = 50;
export const ARMOR_PICKER_LIMIT = 90;

/**
 * The recipe list: the rows of the category ("Todos": all), then, for a search that is not blank, those whose
 * lower-cased name or id contains the search lower-cased as typed (blanks included), or whose name the search
 * says in Portuguese; the first 50.
 */
export function filterRecipeItems(rows: readonly CatalogueRow[], category: string, search: string): CatalogueRow[] {
  const needle = search.toLowerCase();
  const matches: CatalogueRow[] = [];
  for (const row of rows) {
    if (category !== ALL_CATEGORIES && row.category !== category) continue;
    if (
      search.trim() !== '' &&
      !row.name.toLowerCase().includes(needle) &&
      !row.id.toLowerCase().includes(needle) &&
      !matchesInPortuguese(row, search)
    ) {
      continue;
    }
    matches.push(row);
    if (matches.length === RECIPE_LIST_LIMIT) break;
  }
  return matches;
}

/**
 * The armor picker: the trimmed, lower-cased search in the name or id, or the name said in Portuguese (all rows
 * when empty); the first 90.
 */
export function filterPickerItems(rows: readonly CatalogueRow[], search: string): CatalogueRow[] {
  const needle = search.trim().toLowerCase();
  const matches = needle
    ? rows.filter(
        (row) =>
          row.name.toLowerCase().includes(needle) ||
          row.id.toLowerCase().includes(needle) ||
          matchesInPortuguese(row, search),
      )
    : rows;
  return matches.slice(0, ARMOR_PICKER_LIMIT);
}

/** The name of an id: its row's, else the part after ":" with "_" as blanks, else the id itself. */
export function itemDisplayName(rows: readonly CatalogueRow[], id: string): string {
  const row = rows.find((candidate) => candidate.id === id);
  if (row) return row.name;
  const colon = id.indexOf(':');
  const path = colon >= 0 ? id.slice(colon + 1) : '';
  return path ? path.replace(/_/g, ' ') : id;
}

/** The mod's own items as picker rows, ahead of the catalogue: "{modId}:{id}", "{name} (Mod)", "Itens do Mod". */
export function modItemRows(modItems: readonly { id: string; name: string }[], modId: string): CatalogueRow[] {
  return modItems.map((item) => ({
    id: `${modId}:${item.id}`,
    name: `${item.name} (Mod)`,
    category: MOD_ITEMS_CATEGORY,
  }));
}
