// Which sign-in callbacks the login dialog acts on.
//
// A Google callback is taken only while a Google sign-in started from the dialog is waiting for it, so
// a link crafted elsewhere cannot sign the user into another account. Every callback is handled at
// most once: the native side delivers a second start's callback twice (as a deep link and from the
// hand-over), and a callback still held natively would otherwise be exchanged again when the dialog
// next opens.
import type { OAuthCallbackParams } from './authText';

// Enough to cover every callback of a page's life in practice; the oldest are forgotten first.
const SEEN_LIMIT = 64;

let googlePending = false;
const seen: string[] = [];

export function beginGoogleSignIn(): void {
  googlePending = true;
}

export function endGoogleSignIn(): void {
  googlePending = false;
}

export function isGoogleSignInPending(): boolean {
  return googlePending;
}

function callbackKey(params: OAuthCallbackParams): string {
  if (params.handoff) return `handoff:${params.handoff}`;
  if (params.code) return `code:${params.code}`;
  return `other:${params.error}:${params.state}:${params.errorDescription}`;
}

/**
 * True when the dialog should act on this callback, which is then remembered; false for a repeat, or
 * for a Google callback that no sign-in of this dialog is waiting for. A hand-over from the maker's
 * web site is not started here and is taken whenever the dialog is open.
 */
export function admitCallback(params: OAuthCallbackParams): boolean {
  const key = callbackKey(params);
  if (seen.includes(key)) return false;
  if (!params.handoff && !googlePending) return false;
  seen.push(key);
  if (seen.length > SEEN_LIMIT) seen.splice(0, seen.length - SEEN_LIMIT);
  return true;
}
