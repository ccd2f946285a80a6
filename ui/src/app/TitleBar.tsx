// The page's own title bar inside the undecorated window. The brand, the label that replaces the tabs and
// the empty space between tabs and buttons are drag regions: the shell moves the window from a press there.
import { Blocks, Cpu, FolderKanban, LogIn, LogOut, Minus, Square, Copy, X } from 'lucide-react';
import type { DesktopTab } from './state';
import { useSession } from '../session/SessionGate';
import { Button } from '../ui/Button';
import { Tabs } from '../ui/Tabs';
import { showProjectsHome } from '../projects/actions';
import { selectTab } from './actions';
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
        <Tabs
          label="Abas"
          className="titlebar__tabs"
          items={DESKTOP_TABS.map((entry) => ({
            id: entry.id,
            label: entry.label,
            disabled: !ready,
            testId: `tab-${entry.id}`,
          }))}
          value={tab}
          onChange={(id) => dispatch(selectTab, id)}
        />
      )}

      <div className="titlebar__drag" data-velkor-drag-region="" data-testid="titlebar-drag" />

      <div className="titlebar__actions">
        {!home && (
          <>
            <Button
              variant="ghost"
              size="sm"
              title="Abrir home de projetos"
              disabled={!ready}
              onClick={showHome}
              icon={<FolderKanban size={14} />}
              data-testid="titlebar-projects"
            >
              Projetos
            </Button>
            <Button
              variant="ghost"
              size="sm"
              title="Abrir construtor visual"
              disabled={!ready}
              onClick={() => openDialog('builderChooser')}
              icon={<Blocks size={14} />}
              data-testid="titlebar-builder"
            >
              Construtor
            </Button>
            <Button
              variant="ghost"
              size="sm"
              title="Gerenciar runtime Java"
              disabled={!ready}
              onClick={() => openDialog('buildJavaPanel')}
              icon={<Cpu size={14} />}
              data-testid="titlebar-runtime"
            >
              Runtime
            </Button>
          </>
        )}
        <Button
          variant="ghost"
          size="sm"
          className="titlebar__account"
          title={email ?? 'Entrar no desktop'}
          disabled={gate === 'checking'}
          onClick={() => session?.openLogin()}
          icon={<LogIn size={14} />}
          data-testid="session-account-button"
        >
          {accountName(email) ?? 'Entrar'}
        </Button>
        {user && ready && (
          <Button
            variant="ghost"
            size="sm"
            title="Sair da sessão desktop"
            onClick={() => void session?.signOut()}
            icon={<LogOut size={14} />}
            data-testid="session-sign-out"
          >
            Sair
          </Button>
        )}
      </div>

      <div className="titlebar__controls">
        <Button
          variant="ghost"
          className="titlebar__button"
          label="Minimizar"
          icon={<Minus size={14} />}
          onClick={() => void ops.minimizeAppWindow()}
          data-testid="titlebar-minimize"
        />
        <Button
          variant="ghost"
          className="titlebar__button"
          label={maximized ? 'Restaurar' : 'Maximizar'}
          icon={maximized ? <Copy size={12} /> : <Square size={12} />}
          data-maximized={maximized ? 'true' : 'false'}
          onClick={() => void ops.toggleMaximizeAppWindow()}
          data-testid="titlebar-maximize"
        />
        <Button
          variant="ghost-danger"
          className="titlebar__button"
          label="Fechar"
          icon={<X size={15} />}
          onClick={() => void ops.closeAppWindow()}
          data-testid="titlebar-close"
        />
      </div>
    </header>
  );
}
