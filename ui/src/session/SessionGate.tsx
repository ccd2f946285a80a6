// The session gate: the desktop program is used signed in. `SessionProvider` runs the check of the
// stored session ("checking", then "ready" or "locked"), keeps the signed-in user and shows the login
// dialog, forced open while locked. `SessionGate` shows its children only when ready; on its own it
// brings its provider along, and under a `SessionProvider` (for a title bar that needs the user too)
// it shares that one.
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { LoaderCircle, LogOut, UserRound } from 'lucide-react';
import { isDesktopRuntime } from '../bridge/detection';
import { dispatch } from '../lib/store';
import * as actions from './actions';
import {
  createSessionStore,
  useSessionState,
  type SessionGateState,
  type SessionSnapshot,
  type SessionStore,
} from './state';
import { Button } from '../ui/Button';
import { LoginDialog } from './LoginDialog';
import {
  ensureSessionLoaded,
  fetchCurrentUser,
  getAccessToken,
  getCachedUser,
  getRefreshToken,
  logoutSession,
  refreshSession,
  type ServiceUser,
} from './sessionClient';
import './session.css';

export type { SessionGateState, SessionSnapshot, SessionStore } from './state';

/**
 * The session's state for one page, starting from the early check's answer when it has come: a check that
 * found a user opens the gate at once, one that found none locks it. Without the gate (the web variant) it is
 * ready from the start.
 */
export function createSessionState(enabled: boolean = isDesktopRuntime()): SessionStore {
  const settled = enabled ? settledSessionCheck() : null;
  const initial = (): SessionSnapshot => {
    if (!enabled) return { gate: 'ready', user: null };
    if (!settled) return { gate: 'checking', user: null };
    return { gate: settled.user ? 'ready' : 'locked', user: settled.user };
  };
  return createSessionStore(initial());
}

export interface SessionNotice {
  kind: 'success' | 'info' | 'warning' | 'error';
  text: string;
}

/** How a sign-out ended: `confirmed` is false when the service could not be told. */
export interface SignOutOutcome {
  confirmed: boolean;
}

export interface SessionContextValue {
  gate: SessionGateState;
  user: ServiceUser | null;
  /** Whether the sign-in dialog is on screen (or may still come: the check has not answered yet). */
  signInPending: boolean;
  /** Opens the login dialog (closable while the gate is ready). */
  openLogin(): void;
  /** Signs out; the gate locks whether or not the service confirmed it. */
  signOut(): Promise<SignOutOutcome>;
}

/** Where the sign-in dialog's open state is kept (the shell's dialog host), when the user opened it. */
export interface LoginDialogHost {
  open: boolean;
  show(): void;
  close(): void;
}

export interface SessionProviderProps {
  children?: ReactNode;
  /** The sign-in dialog the user opens; while the gate is locked it shows whatever this says. */
  login: LoginDialogHost;
  /** The gate runs in the desktop program; the web variant is ready at once. */
  enabled?: boolean;
  /** Where the gate and the user are kept; the provider makes its own when none is given. */
  session?: SessionStore;
  /** After a sign-in from the dialog (the shell clears its chat, shows the projects home, flushes). */
  onAuthenticated?(user: ServiceUser): void;
  /** After a sign-out (the shell clears the user's lists and the current project). */
  onSignedOut?(outcome: SignOutOutcome): void;
  /** A toast for the shell to show. */
  onNotice?(notice: SessionNotice): void;
}

export const SIGN_OUT_TEXT = 'Sessão desktop encerrada.';
export const SIGN_OUT_UNCONFIRMED_TEXT =
  'Sessão desktop encerrada neste computador, mas o servidor não confirmou o encerramento.';

export function signedInText(user: ServiceUser): string {
  return `Autenticado no desktop como ${user.email || user.id || ''}`;
}

const SessionContext = createContext<SessionContextValue | null>(null);

/** The session of the nearest provider, or null outside one. */
export function useSession(): SessionContextValue | null {
  return useContext(SessionContext);
}

let pendingCheck: Promise<ServiceUser | null> | null = null;
// The stored user of the check under way, shown while the service is asked (for whoever joins it late too).
let pendingCachedUser: ServiceUser | null = null;
const cachedUserListeners = new Set<(user: ServiceUser) => void>();

function tellCachedUser(user: ServiceUser): void {
  pendingCachedUser = user;
  for (const listener of [...cachedUserListeners]) listener(user);
}

async function runCheck(onCachedUser: (user: ServiceUser) => void): Promise<ServiceUser | null> {
  await ensureSessionLoaded();
  if (!getAccessToken() && getRefreshToken()) {
    try {
      await refreshSession();
    } catch {
      // The profile request below decides.
    }
  }
  const cached = getCachedUser();
  if (cached) onCachedUser(cached);
  try {
    return await fetchCurrentUser();
  } catch {
    // Offline or the service failing: the stored user stands, unless the service refused the session
    // (then it has been cleared and there is none).
    return getCachedUser();
  }
}

/**
 * One check at a time, shared by every caller (a remounted gate joins the one under way, and so does the
 * gate that mounts after `startSessionCheck`).
 */
function checkSession(onCachedUser: (user: ServiceUser) => void): Promise<ServiceUser | null> {
  cachedUserListeners.add(onCachedUser);
  if (pendingCheck) {
    if (pendingCachedUser) onCachedUser(pendingCachedUser);
  } else {
    pendingCachedUser = null;
    pendingCheck = runCheck(tellCachedUser).finally(() => {
      pendingCheck = null;
      pendingCachedUser = null;
    });
  }
  const check = pendingCheck;
  void check.finally(() => cachedUserListeners.delete(onCachedUser)).catch(() => undefined);
  return check;
}

/**
 * Starts the check of the stored session before the page has rendered anything, so its native reads and the
 * profile request run while the page's first frame is being built; the gate joins it when it mounts.
 */
export function startSessionCheck(): Promise<ServiceUser | null> | null {
  if (!isDesktopRuntime()) return null;
  if (!earlyCheck) {
    const check = checkSession(() => undefined);
    earlyCheck = check;
    void check.then((user) => {
      if (earlyCheck === check) earlyAnswer = { user };
    });
  }
  return earlyCheck;
}

// The check started before the page rendered, kept (its answer too) until the first gate takes it.
let earlyCheck: Promise<ServiceUser | null> | null = null;
let earlyAnswer: { user: ServiceUser | null } | null = null;

/** The early check's answer when it has come and no gate has taken it yet: the gate can start from it. */
export function settledSessionCheck(): { user: ServiceUser | null } | null {
  return earlyAnswer;
}

function takeCheck(onCachedUser: (user: ServiceUser) => void): Promise<ServiceUser | null> {
  const early = earlyCheck;
  earlyCheck = null;
  earlyAnswer = null;
  if (!early) return checkSession(onCachedUser);
  if (pendingCheck === early) return checkSession(onCachedUser);
  return early;
}

export function SessionProvider({
  children,
  enabled = isDesktopRuntime(),
  onAuthenticated,
  onSignedOut,
  onNotice,
  session,
  login,
}: SessionProviderProps) {
  // When the check started before the page rendered has already answered, the gate starts from its answer.
  const [own] = useState(() => session ?? createSessionState(enabled));
  const state = session ?? own;
  const gate = useSessionState(state, (s) => s.gate);
  const user = useSessionState(state, (s) => s.user);

  useEffect(() => {
    if (!enabled) return;
    let current = true;
    void takeCheck((cached) => current && dispatch(state, actions.cachedUserShown, cached)).then((found) => {
      if (!current) return;
      dispatch(state, actions.sessionChecked, found);
    });
    return () => {
      current = false;
    };
  }, [enabled, state]);

  const authenticated = useCallback(
    (signedIn: ServiceUser) => {
      dispatch(state, actions.signedInAs, signedIn);
      login.close();
      onAuthenticated?.(signedIn);
      onNotice?.({ kind: 'success', text: signedInText(signedIn) });
    },
    [state, login, onAuthenticated, onNotice],
  );

  const signOut = useCallback(async (): Promise<SignOutOutcome> => {
    let confirmed = true;
    try {
      await logoutSession();
    } catch {
      confirmed = false;
    }
    dispatch(state, actions.sessionEnded, enabled);
    const outcome = { confirmed };
    onSignedOut?.(outcome);
    onNotice?.(
      confirmed ? { kind: 'info', text: SIGN_OUT_TEXT } : { kind: 'warning', text: SIGN_OUT_UNCONFIRMED_TEXT },
    );
    return outcome;
  }, [state, enabled, onSignedOut, onNotice]);

  const openLogin = login.show;
  const locked = gate === 'locked';
  const signInPending = gate === 'checking' || locked || login.open;
  const value = useMemo(
    () => ({ gate, user, signInPending, openLogin, signOut }),
    [gate, user, signInPending, openLogin, signOut],
  );

  return (
    <SessionContext.Provider value={value}>
      {children}
      <LoginDialog
        open={locked || login.open}
        required={locked}
        onClose={login.close}
        onAuthenticated={authenticated}
      />
    </SessionContext.Provider>
  );
}

export interface SessionGateProps extends Partial<SessionProviderProps> {
  children?: ReactNode;
}

/** Shows `children` when the gate is ready, the checking screen, or the locked card. */
export function SessionGate({ children, ...providerProps }: SessionGateProps) {
  const session = useSession();
  if (!session) {
    const { login } = providerProps;
    if (!login) throw new Error('SessionGate without a SessionProvider needs the sign-in dialog host');
    return (
      <SessionProvider {...providerProps} login={login}>
        <SessionGate>{children}</SessionGate>
      </SessionProvider>
    );
  }
  if (session.gate === 'checking') {
    return (
      <div className="session-screen" data-testid="session-checking">
        <LoaderCircle size={28} className="session-spin" />
        <p className="session-screen__text">Verificando sessão desktop...</p>
      </div>
    );
  }
  if (session.gate === 'locked') {
    return (
      <div className="session-screen" data-testid="session-locked">
        <div className="session-card">
          <h2 className="session-card__title">Faça login para continuar</h2>
          <p className="session-card__text">
            O uso do Velkor Desktop exige autenticação antes de acessar projeto, build e integrações.
          </p>
          <Button variant="primary" onClick={session.openLogin}>
            Entrar
          </Button>
        </div>
      </div>
    );
  }
  return <>{children}</>;
}

/** The account button and, when signed in, "Sair"; for the title bar. */
export function SessionAccount() {
  const session = useSession();
  if (!session) return null;
  const { gate, user } = session;
  const email = user?.email ?? '';
  const disabled = gate === 'checking';
  return (
    <div className="session-account" data-velkor-no-drag data-testid="session-account">
      <Button
        variant="ghost"
        size="xs"
        className="session-account__button"
        title={email || 'Entrar no desktop'}
        disabled={disabled}
        data-testid="session-account-button"
        icon={<UserRound size={14} />}
        onClick={session.openLogin}
      >
        {email ? email.split('@')[0] : 'Entrar'}
      </Button>
      {user && gate === 'ready' && (
        <Button
          variant="ghost"
          size="xs"
          className="session-account__button"
          title="Sair da sessão desktop"
          data-testid="session-sign-out"
          icon={<LogOut size={14} />}
          onClick={() => void session.signOut()}
        >
          Sair
        </Button>
      )}
    </div>
  );
}
