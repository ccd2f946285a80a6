/** One row of the vanilla item table; the pickers' copies also carry the icon address as `logo`. */
export interface CatalogueRow {
  id: string;
  name: string;
  category: string;
  logo?: string;
}
