// One shape for whatever a flow catches (native failure texts, Error objects, service error bodies) and one
// line of text for it, so every activity line and toast reports failures the same way.

export interface NormalizedError {
  name: string;
  message: string;
  code?: string;
  status?: string;
  details?: string;
  hint?: string;
  stack?: string;
  cause?: string;
}

const UNKNOWN_MESSAGE = 'erro desconhecido';

/** A field counts only as a non-empty trimmed text; numbers and booleans are turned into text. */
function textOf(value: unknown): string | undefined {
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  if (typeof value !== 'string') return undefined;
  return value.trim() ? value : undefined;
}

function jsonText(value: unknown): string | undefined {
  try {
    return JSON.stringify(value);
  } catch {
    return undefined;
  }
}

function withOptional(target: NormalizedError, source: Record<string, unknown>, keys: readonly string[]) {
  for (const key of keys) {
    const text = textOf(source[key]);
    if (text !== undefined) (target as unknown as Record<string, string>)[key] = text;
  }
}

export function normalizeError(value: unknown): NormalizedError {
  if (value === undefined || value === null) return { name: 'UnknownError', message: UNKNOWN_MESSAGE };
  if (typeof value === 'string') return { name: 'Error', message: value };
  if (value instanceof Error) {
    const source = value as unknown as Record<string, unknown>;
    const result: NormalizedError = {
      name: textOf(value.name) ?? 'Error',
      message: textOf(value.message) ?? UNKNOWN_MESSAGE,
    };
    withOptional(result, source, ['code', 'status', 'details', 'hint', 'stack']);
    const cause = source.cause;
    if (cause instanceof Error) {
      const causeText = textOf(cause.message);
      if (causeText !== undefined) result.cause = causeText;
    } else if (cause !== undefined && cause !== null) {
      const causeText = textOf(cause) ?? (typeof cause === 'object' ? jsonText(cause) : String(cause));
      if (causeText !== undefined) result.cause = causeText;
    }
    return result;
  }
  if (typeof value === 'object') {
    const source = value as Record<string, unknown>;
    const result: NormalizedError = {
      name: textOf(source.name) ?? 'Error',
      message:
        textOf(source.message) ?? textOf(source.error) ?? textOf(source.detail) ?? jsonText(value) ?? UNKNOWN_MESSAGE,
    };
    withOptional(result, source, ['code', 'status', 'details', 'hint', 'cause']);
    return result;
  }
  return { name: 'Error', message: String(value) };
}

export function formatErrorText(error: NormalizedError): string {
  const parts: string[] = [];
  if (error.message) parts.push(error.message);
  const labelled: Array<[string, string | undefined]> = [
    ['code', error.code],
    ['status', error.status],
    ['details', error.details],
    ['hint', error.hint],
    ['cause', error.cause],
    ['name', error.name],
  ];
  for (const [label, value] of labelled) if (value) parts.push(`${label}=${value}`);
  return parts.length > 0 ? parts.join(' | ') : UNKNOWN_MESSAGE;
}

/** The text of a caught value, as every flow writes it into its activity line. */
export function errorText(value: unknown): string {
  return formatErrorText(normalizeError(value));
}
