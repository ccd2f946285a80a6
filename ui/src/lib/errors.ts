// Every page flow reports a failure as one line of text; these turn any thrown value into it.
// Native failure texts arrive as plain strings and pass through unchanged as the message.

export interface NormalizedError {
  name: string;
  message: string;
  code?: string;
  status?: number | string;
  details?: string;
  hint?: string;
  stack?: string;
  cause?: string;
}

export const UNKNOWN_ERROR_TEXT = 'erro desconhecido';

/** A field counts only as non-empty trimmed text; numbers and booleans become text. */
function text(value: unknown): string | undefined {
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  if (typeof value !== 'string') return undefined;
  return value.trim() ? value : undefined;
}

function statusOf(value: unknown): number | string | undefined {
  if (typeof value === 'number') return value;
  return text(value);
}

function causeText(cause: unknown): string | undefined {
  if (cause instanceof Error) return text(cause.message);
  if (cause === undefined || cause === null) return undefined;
  if (typeof cause === 'object') {
    try {
      return text(JSON.stringify(cause));
    } catch {
      return undefined;
    }
  }
  return text(String(cause));
}

export function normalizeError(error: unknown): NormalizedError {
  if (error === undefined || error === null) return { name: 'UnknownError', message: UNKNOWN_ERROR_TEXT };
  if (typeof error === 'string') return { name: 'Error', message: error };
  if (typeof error !== 'object') return { name: 'Error', message: String(error) };
  const record = error as Record<string, unknown>;
  const normalized: NormalizedError = {
    name: text(record.name) ?? 'Error',
    message: UNKNOWN_ERROR_TEXT,
  };
  if (error instanceof Error) {
    normalized.message = text(error.message) ?? UNKNOWN_ERROR_TEXT;
    const stack = text(error.stack);
    if (stack) normalized.stack = stack;
  } else {
    let json: string | undefined;
    try {
      json = JSON.stringify(error);
    } catch {
      json = undefined;
    }
    normalized.message =
      text(record.message) ?? text(record.error) ?? text(record.detail) ?? text(json) ?? UNKNOWN_ERROR_TEXT;
  }
  const code = text(record.code);
  if (code) normalized.code = code;
  const status = statusOf(record.status);
  if (status !== undefined) normalized.status = status;
  const details = text(record.details);
  if (details) normalized.details = details;
  const hint = text(record.hint);
  if (hint) normalized.hint = hint;
  const cause = causeText(record.cause);
  if (cause) normalized.cause = cause;
  return normalized;
}

export function formatErrorText(error: NormalizedError): string {
  const parts: string[] = [];
  if (error.message) parts.push(error.message);
  if (error.code) parts.push(`code=${error.code}`);
  if (error.status !== undefined && error.status !== '') parts.push(`status=${error.status}`);
  if (error.details) parts.push(`details=${error.details}`);
  if (error.hint) parts.push(`hint=${error.hint}`);
  if (error.cause) parts.push(`cause=${error.cause}`);
  if (error.name) parts.push(`name=${error.name}`);
  return parts.length ? parts.join(' | ') : UNKNOWN_ERROR_TEXT;
}

/** Shorthand used by the flows: the formatted text of any thrown value. */
export function errorText(error: unknown): string {
  return formatErrorText(normalizeError(error));
}

/**
 * The message of a thrown Error as it is (empty too); any other thrown value becomes `otherwise`: a fixed text,
 * or what the function makes of the value (its text by default). A caller that wants a text for an empty
 * message as well writes `errorMessage(error) || fallback`.
 */
export function errorMessage(error: unknown, otherwise: string | ((value: unknown) => string) = String): string {
  if (error instanceof Error) return error.message;
  return typeof otherwise === 'string' ? otherwise : otherwise(error);
}

/** For `errorMessage`: a thrown text is the message itself, anything else has none. */
export function thrownText(value: unknown): string {
  return typeof value === 'string' ? value : '';
}
