// The page's own title bar inside the undecorated window. The brand, the label that replaces the tabs and
// the empty space between tabs and buttons are drag regions: the shell moves the window from a press there.
import { Blocks, Cpu, FolderKanban, LogIn, LogOut, Minus, Square, Copy, X } from 'lucide-react';
import type { DesktopTab } from '../projects/types';
import { useSession } from '../session/SessionGate';
import { showProjectsHome, selectTab } from './actions';
import { useDispatch, useShell, useShellServices } from './context';
import './TitleBar.css';

export const DESKTOP_TABS: ReadonlyArray<{ id: DesktopTab; label: string }> = [
  { id: 'project', label: 'Projeto' },
  { id: 'build', label: 'Build' },
  { id: 'learn', label: 'Aprender' },
  { id: 'integrations', label: 'Integrações' },
];

/** The part of an e-mail address before the at sign. */
function accountName(email: string | null | undefined): string | null {
  if (!email) return null;
  const at = email.indexOf('@');
  return at > 0 ? email.slice(0, at) : email;
}

export function TitleBar() {
  const { ops, openDialog, flows } = useShellServices();
  const dispatch = useDispatch();
  const session = useSession();
  const gate = session?.gate ?? 'ready';
  const homeShown = useShell((s) => s.projectsHomeShown);
  const tab = useShell((s) => s.desktopTab);
  const maximized = useShell((s) => s.maximized);
  const user = session?.user ?? null;
  const ready = gate === 'ready';
  const home = homeShown && ready;
  const email = user?.email ?? null;

  const showHome = () => {
    dispatch(showProjectsHome);
    void flows.loadProjectLists();
  };

  return (
    <header className="titlebar" data-testid="titlebar">
      <div className="titlebar__brand" data-velkor-drag-region="" data-testid="titlebar-brand">
        <img className="titlebar__logo" src="/icon.svg" alt="Logo Velkor" width={20} height={20} draggable={false} />
        <span className="titlebar__title">Velkor AI Desktop</span>
      </div>

      {home ? (
        <div className="titlebar__label" data-velkor-drag-region="" data-testid="titlebar-launcher">
          Launcher de Projetos
        </div>
      ) : (
        <nav className="titlebar__tabs" aria-label="Abas">
          {DESKTOP_TABS.map((entry) => (
            <button
              key={entry.id}
              type="button"
              className={`titlebar__tab${tab === entry.id ? ' titlebar__tab--active' : ''}`}
              aria-current={tab === entry.id ? 'page' : undefined}
              disabled={!ready}
              onClick={() => dispatch(selectTab, entry.id)}
              data-testid={`tab-${entry.id}`}
            >
              {entry.label}
            </button>
          ))}
        </nav>
      )}

      <div className="titlebar__drag" data-velkor-drag-region="" data-testid="titlebar-drag" />

      <div className="titlebar__actions">
        {!home && (
          <>
            <button
              type="button"
              className="titlebar__action"
              title="Abrir home de projetos"
              disabled={!ready}
              onClick={showHome}
              data-testid="titlebar-projects"
            >
              <FolderKanban size={14} />
              Projetos
            </button>
            <button
              type="button"
              className="titlebar__action"
              title="Abrir construtor visual"
              disabled={!ready}
              onClick={() => openDialog('builderChooser')}
              data-testid="titlebar-builder"
            >
              <Blocks size={14} />
              Construtor
            </button>
            <button
              type="button"
              className="titlebar__action"
              title="Gerenciar runtime Java"
              disabled={!ready}
              onClick={() => openDialog('buildJavaPanel')}
              data-testid="titlebar-runtime"
            >
              <Cpu size={14} />
              Runtime
            </button>
          </>
        )}
        <button
          type="button"
          className="titlebar__action titlebar__account"
          title={email ?? 'Entrar no desktop'}
          disabled={gate === 'checking'}
          onClick={() => session?.openLogin()}
          data-testid="session-account-button"
        >
          <LogIn size={14} />
          {accountName(email) ?? 'Entrar'}
        </button>
        {user && ready && (
          <button
            type="button"
            className="titlebar__action"
            title="Sair da sessão desktop"
            onClick={() => void session?.signOut()}
            data-testid="session-sign-out"
          >
            <LogOut size={14} />
            Sair
          </button>
        )}
      </div>

      <div className="titlebar__controls">
        <button
          type="button"
          className="titlebar__button"
          title="Minimizar"
          aria-label="Minimizar"
          onClick={() => void ops.minimizeAppWindow()}
          data-testid="titlebar-minimize"
        >
          <Minus size={14} />
        </button>
        <button
          type="button"
          className="titlebar__button"
          title={maximized ? 'Restaurar' : 'Maximizar'}
          aria-label={maximized ? 'Restaurar' : 'Maximizar'}
          data-maximized={maximized ? 'true' : 'false'}
          onClick={() => void ops.toggleMaximizeAppWindow()}
          data-testid="titlebar-maximize"
        >
          {maximized ? <Copy size={12} /> : <Square size={12} />}
        </button>
        <button
          type="button"
          className="titlebar__button titlebar__button--close"
          title="Fechar"
          aria-label="Fechar"
          onClick={() => void ops.closeAppWindow()}
          data-testid="titlebar-close"
        >
          <X size={15} />
        </button>
      </div>
    </header>
  );
}
