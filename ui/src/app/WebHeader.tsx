// The web variant's header: the product's name, the tools that open dialogs, the mod's share link and a fresh
// start, the saved chat sessions, and the game version.
import { useState } from 'react';
import { BookOpen, Download, GitBranch, Hammer, Menu, MessageSquare, Plus, Share2, Tags } from 'lucide-react';
import { copyShareLink, resetWorkspace } from '../generation/flows';
import type { ChatSessionRecord } from '../session/cloudHistory';
import { Button } from '../ui/Button';
import * as actions from './actions';
import { useDispatch, useShell, useShellServices } from './context';
import './WebHeader.css';

/** A saved session as the "Chats" list names it. */
export function chatSessionText(session: ChatSessionRecord): string {
  return `${session.mod_name || 'Sessão sem nome'} (${session.mod_loader ?? ''} ${session.mod_version ?? ''})`;
}

export function WebHeader() {
  const { openDialog, generation } = useShellServices();
  const hasMod = useShell((s) => s.mod !== null);
  const sessions = useShell((s) => s.chatSessions);
  const loading = useShell((s) => s.loadingSessions);
  const version = useShell((s) => s.gameVersion);
  const narrow = useShell((s) => s.narrow);
  const dispatch = useDispatch();
  const [chatsOpen, setChatsOpen] = useState(false);
  return (
    <header className="web-header" data-testid="web-header">
      <div className="web-header__brand">
        {narrow && (
          <Button
            variant="ghost"
            size="sm"
            icon={<Menu size={16} />}
            label="Menu"
            onClick={() => dispatch(actions.toggleSidebar)}
            data-testid="web-menu-toggle"
          />
        )}
        <img src="/velkor-logo.png" alt="Logo Velkor" className="web-header__logo" />
        <div>
          <h1 className="web-header__title">Velkor AI</h1>
          <p className="web-header__subtitle">Gerador de Mods Minecraft • Ostrel</p>
        </div>
      </div>
      <nav className="web-header__actions">
        <Button
          size="sm"
          icon={<Hammer size={14} />}
          title="Construtor Visual"
          onClick={() => openDialog('builderChooser')}
        >
          Construtor
        </Button>
        <a className="web-header__link" href="/baixar" title="Baixar aplicativo desktop">
          <Download size={14} /> Baixar App
        </a>
        <Button
          size="sm"
          icon={<BookOpen size={14} />}
          title="Escola de Modding"
          onClick={() => openDialog('learnGuide')}
        >
          Aprender
        </Button>
        {hasMod && (
          <>
            <Button
              size="sm"
              icon={<Tags size={14} />}
              title="Gerenciar Versões"
              onClick={() => openDialog('versions')}
            >
              Versões
            </Button>
            <Button
              size="sm"
              icon={<GitBranch size={14} />}
              title="Publicar no GitHub"
              onClick={() => openDialog('githubExport')}
            >
              GitHub
            </Button>
            <Button
              size="sm"
              icon={<Share2 size={14} />}
              title="Compartilhar projeto"
              onClick={() => void copyShareLink(generation.port)}
            >
              Compartilhar
            </Button>
            <Button
              size="sm"
              icon={<Plus size={14} />}
              title="Criar novo mod do zero"
              onClick={() => resetWorkspace(generation.port)}
            >
              Novo
            </Button>
          </>
        )}
        {sessions.length > 0 && (
          <div className="web-header__menu">
            <Button
              size="sm"
              icon={<MessageSquare size={14} />}
              title="Sessões de Chat Salvas"
              onClick={() => setChatsOpen((open) => !open)}
              data-testid="web-chats-toggle"
            >
              Chats ({sessions.length})
            </Button>
            {chatsOpen && (
              <div className="web-header__dropdown" data-testid="web-chats-list">
                <p className="web-header__dropdown-title">Sessões Salvas</p>
                {loading ? (
                  <p className="web-header__muted">Carregando...</p>
                ) : (
                  sessions.map((session) => (
                    <Button
                      key={session.id}
                      variant="item"
                      size="sm"
                      onClick={() => {
                        setChatsOpen(false);
                        void generation.loadChatSession(session);
                      }}
                    >
                      {chatSessionText(session)}
                    </Button>
                  ))
                )}
              </div>
            )}
          </div>
        )}
        <span className="web-header__version">v{version}</span>
      </nav>
    </header>
  );
}
