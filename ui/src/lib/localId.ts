// Identifiers of the page's own records ("{prefix}-{uuid}").

/**
 * A new identifier: the prefix and a random UUID, or, where the platform has none, the current
 * milliseconds and `randomLength` random base-36 characters.
 */
export function makeLocalId(prefix: string, randomLength = 7): string {
  const uuid = typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function' ? crypto.randomUUID() : '';
  if (uuid) return `${prefix}-${uuid}`;
  let random = '';
  while (random.length < randomLength) random += Math.random().toString(36).slice(2);
  return `${prefix}-${Date.now()}-${random.slice(0, randomLength)}`;
}

/** A short random base-36 id for entries shown in lists (chat messages, toasts, activity lines); never empty. */
export function randomId(): string {
  return Math.random().toString(36).slice(2, 11) || '0';
}
