import { useEffect, useRef, useState, type FormEvent } from 'react';
import { Eye, EyeOff, LoaderCircle } from 'lucide-react';
import { desktopBridge } from '../bridge/bridge';
import { Button } from '../ui/Button';
import { Dialog } from '../ui/Dialog';
import { Field } from '../ui/Field';
import { Tabs } from '../ui/Tabs';
import { authErrorText, parseOAuthCallback } from './authText';
import { admitCallback, beginGoogleSignIn, endGoogleSignIn, isGoogleSignInPending } from './oauthCallbacks';
import {
  exchangeGoogleCode,
  exchangeWebHandoff,
  loginWithPassword,
  registerAccount,
  startGoogleSignIn,
  type ServiceUser,
} from './sessionClient';
import './session.css';

export interface LoginDialogProps {
  open: boolean;
  /** A required dialog has no close button (the gate is locked). */
  required?: boolean;
  onClose(): void;
  onAuthenticated(user: ServiceUser): void;
}

type Mode = 'login' | 'register';
type Notice = { kind: 'error' | 'info'; text: string } | null;

const BROWSER_OPENED_TEXT = 'Navegador aberto. Finalize o login no Google para voltar ao app automaticamente.';
const BROWSER_FAILED_TEXT = 'Não foi possível abrir o navegador para o login com Google.';

export function LoginDialog({ open, required = false, onClose, onAuthenticated }: LoginDialogProps) {
  const [mode, setMode] = useState<Mode>('login');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [showPassword, setShowPassword] = useState(false);
  const [busy, setBusy] = useState(false);
  const [waitingGoogle, setWaitingGoogle] = useState(isGoogleSignInPending);
  const [notice, setNotice] = useState<Notice>(null);

  // Callbacks arrive from the bridge outside React's flow; they always reach the latest props.
  const latest = useRef({ onClose, onAuthenticated });
  useEffect(() => {
    latest.current = { onClose, onAuthenticated };
  });
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // The form keeps nothing of a sign-in that succeeded: the next one (after "Sair") starts empty.
  const authenticated = (user: ServiceUser) => {
    setEmail('');
    setPassword('');
    setShowPassword(false);
    setNotice(null);
    latest.current.onAuthenticated(user);
    latest.current.onClose();
  };

  const handleCallback = async (url: string) => {
    const params = parseOAuthCallback(url);
    if (!params || !admitCallback(params)) return;
    if (!params.handoff) {
      endGoogleSignIn();
      setWaitingGoogle(false);
    }
    if (params.error) {
      const detail = params.errorDescription ? ` (${params.errorDescription})` : '';
      setNotice({ kind: 'error', text: `Google OAuth retornou erro: ${params.error}${detail}` });
      return;
    }
    let run: () => Promise<ServiceUser>;
    let fallback: string;
    if (params.handoff) {
      run = () => exchangeWebHandoff(params.handoff);
      fallback = 'Falha ao concluir login web -> app.';
    } else if (!params.code) {
      setNotice({ kind: 'error', text: 'Não recebemos o código do Google. Tente novamente.' });
      return;
    } else if (!params.state) {
      setNotice({ kind: 'error', text: 'Retorno OAuth inválido (state ausente). Clique em Google novamente.' });
      return;
    } else {
      run = () => exchangeGoogleCode(params.code, params.state);
      fallback = 'Falha ao concluir OAuth com Google.';
    }
    setBusy(true);
    setNotice(null);
    try {
      const user = await run();
      if (mounted.current) authenticated(user);
    } catch (error) {
      setNotice({ kind: 'error', text: authErrorText(error, fallback) });
    } finally {
      setBusy(false);
    }
  };
  const handleCallbackRef = useRef(handleCallback);
  useEffect(() => {
    handleCallbackRef.current = handleCallback;
  });

  useEffect(() => {
    if (!open) return;
    const auth = desktopBridge()?.auth;
    if (!auth) return;
    const deliver = (url: unknown) => {
      if (typeof url === 'string' && mounted.current) void handleCallbackRef.current(url);
    };
    const unsubscribe = auth.onOAuthCallback(deliver);
    // A callback that came while the dialog was closed waits in the native side. Its answer is not
    // tied to this effect's run: a remount in between must not drop it, and repeats are filtered.
    auth.consumePendingOAuthCallback().then(deliver, () => undefined);
    return unsubscribe;
  }, [open]);

  if (!open) return null;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const trimmedEmail = email.trim();
    if (!trimmedEmail || !password.trim()) {
      setNotice({ kind: 'error', text: 'Informe email e senha para continuar.' });
      return;
    }
    setBusy(true);
    setNotice(null);
    try {
      const user =
        mode === 'login'
          ? await loginWithPassword(trimmedEmail, password)
          : await registerAccount(trimmedEmail, password);
      if (mounted.current) authenticated(user);
    } catch (error) {
      setNotice({ kind: 'error', text: authErrorText(error, 'Falha na autenticação.') });
    } finally {
      setBusy(false);
    }
  };

  const google = async () => {
    setBusy(true);
    setNotice(null);
    try {
      const url = await startGoogleSignIn();
      const auth = desktopBridge()?.auth;
      // Armed before the browser opens: its callback can only come after.
      beginGoogleSignIn();
      const opened = auth ? await auth.openExternal(url) : false;
      if (opened) {
        setWaitingGoogle(true);
        setNotice({ kind: 'info', text: BROWSER_OPENED_TEXT });
      } else {
        endGoogleSignIn();
        setNotice({ kind: 'error', text: BROWSER_FAILED_TEXT });
      }
    } catch (error) {
      endGoogleSignIn();
      setNotice({ kind: 'error', text: authErrorText(error, 'Falha ao iniciar Google OAuth.') });
    } finally {
      setBusy(false);
    }
  };

  const title = mode === 'login' ? 'Entrar no Velkor Desktop' : 'Criar conta';
  const toggleLabel = showPassword ? 'Ocultar senha' : 'Mostrar senha';

  return (
    <Dialog title={title} onClose={required ? undefined : onClose} width={400} testId="login-dialog">
      <Tabs
        label="Entrar ou registrar"
        variant="segmented"
        items={[
          { id: 'login', label: 'Entrar', testId: 'login-tab-login' },
          { id: 'register', label: 'Registrar', testId: 'login-tab-register' },
        ]}
        value={mode}
        onChange={(tab) => {
          setMode(tab);
          setNotice(null);
        }}
        className="login-dialog__tabs"
      >
        <form className="login-dialog__form" onSubmit={submit} noValidate>
          <Field label="Email">
            <input
              // The dialog opens on the first thing to fill in.
              autoFocus
              type="email"
              autoComplete="email"
              placeholder="voce@exemplo.com"
              value={email}
              data-testid="login-email"
              onChange={(event) => setEmail(event.target.value)}
            />
          </Field>
          <Field label="Senha">
            {(control) => (
              <span className="login-dialog__password">
                <input
                  {...control}
                  type={showPassword ? 'text' : 'password'}
                  autoComplete={mode === 'login' ? 'current-password' : 'new-password'}
                  placeholder="••••••••"
                  value={password}
                  data-testid="login-password"
                  onChange={(event) => setPassword(event.target.value)}
                />
                <Button
                  variant="ghost"
                  size="xs"
                  className="login-dialog__reveal"
                  label={toggleLabel}
                  icon={showPassword ? <EyeOff size={16} /> : <Eye size={16} />}
                  onClick={() => setShowPassword((shown) => !shown)}
                />
              </span>
            )}
          </Field>
          <Button type="submit" variant="primary" disabled={busy} data-testid="login-submit">
            {mode === 'login' ? 'Entrar' : 'Criar conta'}
          </Button>
          <Button
            disabled={busy}
            data-testid="login-google"
            icon={waitingGoogle ? <LoaderCircle size={16} className="session-spin" /> : undefined}
            onClick={() => void google()}
          >
            {waitingGoogle ? 'Aguardando retorno do Google...' : 'Entrar com Google'}
          </Button>
        </form>
      </Tabs>
      {notice && (
        <p className={`login-dialog__notice login-dialog__notice--${notice.kind}`} data-testid="login-notice">
          {notice.text}
        </p>
      )}
    </Dialog>
  );
}
