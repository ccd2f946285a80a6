// Shared reading of stored records: lists keep only objects with a text `id`.

export function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

export function entriesWithId<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value.filter((item) => isRecord(item) && typeof item.id === 'string') as T[]) : [];
}
