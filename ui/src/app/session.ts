// The desktop session as the shell needs it: the check at boot (gate "checking" → "ready" or "locked") and
// the sign-out.
//
// SESSION GATE: the session client with its sign-in dialog replaces `desktopSessionPort` here; until then the
// check reads the protected session that the native side keeps, and the sign-in dialog says that signing in
// is not part of this version yet.
import { desktopBridge } from '../bridge/bridge';
import type { SessionUser } from './state';

export interface SessionPort {
  /** The signed-in user, or null when there is none. */
  check(): Promise<SessionUser | null>;
  signOut(): Promise<void>;
}

function userFromJson(text: string | null | undefined): SessionUser | null {
  if (!text) return null;
  try {
    const parsed = JSON.parse(text) as unknown;
    if (!parsed || typeof parsed !== 'object') return null;
    const user = parsed as Record<string, unknown>;
    return {
      id: typeof user.id === 'string' ? user.id : undefined,
      email: typeof user.email === 'string' ? user.email : null,
      name: typeof user.name === 'string' ? user.name : null,
    };
  } catch {
    return null;
  }
}

export const desktopSessionPort: SessionPort = {
  async check() {
    const auth = desktopBridge()?.auth;
    if (!auth) return null;
    try {
      const session = await auth.secureGetSession();
      if (!session || !session.accessToken) return null;
      return userFromJson(session.userJson) ?? {};
    } catch {
      return null;
    }
  },
  async signOut() {
    await desktopBridge()?.auth.secureClearSession();
  },
};
