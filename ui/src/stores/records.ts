// Shared reading of stored records: lists keep only objects with a text `id`.

import { isRecord } from '../lib/json';

export function entriesWithId<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value.filter((item) => isRecord(item) && typeof item.id === 'string') as T[]) : [];
}
