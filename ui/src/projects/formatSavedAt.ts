/** The save time of a recent project in the pt-BR locale, or "N/A" when there is none. */
export function formatSavedAt(value: number | null | undefined): string {
  if (typeof value !== 'number' || !Number.isFinite(value) || value === 0) return 'N/A';
  return new Date(value).toLocaleString('pt-BR');
}
