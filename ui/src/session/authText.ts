// Texts of sign-in failures and the reading of the sign-in callback links.
import { asRecord } from '../lib/json';

/** What a `velkor://auth/callback` link carries; every field is a text, empty when absent. */
export interface OAuthCallbackParams {
  code: string;
  state: string;
  handoff: string;
  error: string;
  errorDescription: string;
}

function nonBlank(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

/** The service's error body read into one line: base text, then " | code=…" and " | cause=…". */
export function composeAuthError(body: unknown, status: number, fallback?: string): string {
  const fields = asRecord(body) ?? {};
  const base =
    nonBlank(fields.error) ||
    nonBlank(fields.message) ||
    (fallback ?? '').trim() ||
    `Falha na autenticação (status ${status}).`;
  const code = nonBlank(fields.code);
  let cause = '';
  const details = fields.details;
  if (typeof details === 'string') {
    cause = details.trim();
  } else {
    const inner = asRecord(details);
    if (inner)
      cause = nonBlank(inner.cause) || nonBlank(inner.reason) || nonBlank(inner.error) || nonBlank(inner.message);
  }
  return base + (code ? ` | code=${code}` : '') + (cause ? ` | cause=${cause}` : '');
}

/** The text to show for a thrown sign-in failure. */
export function authErrorText(error: unknown, fallback: string): string {
  if (error instanceof Error) return error.message.trim() || fallback;
  if (typeof error === 'string') return error.trim() || fallback;
  const fields = asRecord(error);
  if (fields) return nonBlank(fields.message) || nonBlank(fields.error) || nonBlank(fields.details) || fallback;
  return fallback;
}

function fromQuery(query: URLSearchParams): OAuthCallbackParams {
  const read = (name: string) => (query.get(name) ?? '').trim();
  return {
    code: read('code'),
    state: read('state'),
    handoff: read('handoff') || read('desktop_handoff'),
    error: read('error'),
    errorDescription: read('error_description'),
  };
}

/**
 * Reads a callback link. A text that is not a URL but holds a "?" is read from its query; a bare text
 * is taken as the code itself.
 */
export function parseOAuthCallback(text: string | null | undefined): OAuthCallbackParams | null {
  const trimmed = (text ?? '').trim();
  if (!trimmed) return null;
  const url = URL.canParse(trimmed) ? new URL(trimmed) : null;
  if (url) return fromQuery(url.searchParams);
  const mark = trimmed.indexOf('?');
  if (mark >= 0) return fromQuery(new URLSearchParams(trimmed.slice(mark + 1)));
  return { code: trimmed, state: '', handoff: '', error: '', errorDescription: '' };
}
