// The "Projeto" tab: generation form on the left, the workspace (file tree and code viewer) in the centre with the console strip under
// them, the chat drawer on the right and the round chat button.
import { FileCode2, MessageSquare, X } from 'lucide-react';
import { EmptyState } from '../ui/EmptyState';
import { Button } from '../ui/Button';
import { ControlPanel } from '../workspace/ControlPanel';
import { ChatPanel } from '../generation/ChatPanel';
import { GenerationLog } from '../generation/GenerationLog';
import { GenerationSettingsPanel } from '../generation/GenerationSettingsPanel';
import { ModHistoryMenu } from '../generation/ModHistoryMenu';
import * as actions from './actions';
import * as modActions from '../mod/actions';
import { useDispatch, useShell, useShellServices } from './context';
import './ProjectTab.css';

/** The chat button's counter: the number of messages, "9+" above nine. */
export function chatBadge(count: number): string | null {
  if (count <= 0) return null;
  return count > 9 ? '9+' : String(count);
}

function ControlPanelSlot() {
  const { openDialog, generation } = useShellServices();
  const dispatch = useDispatch();
  const mod = useShell((s) => s.mod);
  const previousMod = useShell((s) => s.previousMod);
  const selected = useShell((s) => s.selectedFile);
  const version = useShell((s) => s.gameVersion);
  const loader = useShell((s) => s.loader);
  // Whether the mod worked at the first try is asked once it was built, not as soon as it was generated.
  const askFirstTry = useShell((s) => s.generationStatus === 'COMPLETED' && s.builtSinceGeneration);
  const feedbackGiven = useShell((s) => s.feedbackGiven);
  const narrow = useShell((s) => s.narrow);
  const view = useShell((s) => s.mobileView);
  return (
    <section className="control-panel" data-testid="control-panel">
      {mod ? (
        <ControlPanel
          mod={mod}
          previousMod={previousMod}
          selectedFile={selected}
          onSelectFile={generation.selectFile}
          onFileChange={(path, content) => dispatch(modActions.editFile, path, content)}
          version={version}
          loader={loader}
          askFirstTry={askFirstTry}
          feedbackGiven={feedbackGiven}
          onPositiveFeedback={() => generation.submitFeedback([], '')}
          onOpenFeedback={() => openDialog('feedback')}
          onFileContextMenu={(x, y, file) => dispatch(actions.openContextMenu, x, y, file)}
          onAskAboutSelection={(text) => {
            dispatch(actions.openChat);
            void generation.sendChat(`Me explique este código:\n\`\`\`java\n${text}\n\`\`\``);
          }}
          showBuildToolbarActions={false}
          narrow={narrow}
          view={view}
          onViewChange={(next) => dispatch(actions.setMobileView, next)}
          headerExtra={<ModHistoryMenu />}
        />
      ) : (
        <EmptyState
          icon={<FileCode2 size={28} />}
          title="Nenhum mod neste projeto ainda"
          text="Descreva seu mod ao lado para gerar os arquivos."
        />
      )}
    </section>
  );
}

function ConsoleStrip() {
  const dispatch = useDispatch();
  const expanded = useShell((s) => s.consoleExpanded);
  const activity = useShell((s) => s.activity);
  const status = useShell((s) => s.generationStatus);
  return (
    <section
      className={`console-strip${expanded ? ' console-strip--expanded' : ''}`}
      data-testid="console-strip"
      data-expanded={expanded ? 'true' : 'false'}
    >
      <header className="console-strip__header">
        <span>Console</span>
        <Button variant="ghost" size="xs" onClick={() => dispatch(actions.toggleConsole)} data-testid="console-toggle">
          {expanded ? 'Recolher' : 'Expandir'}
        </Button>
      </header>
      {expanded && (
        <div className="console-strip__body">
          <GenerationLog lines={activity} status={status} />
        </div>
      )}
    </section>
  );
}

function ChatDrawer() {
  const dispatch = useDispatch();
  return (
    <aside className="chat-drawer" data-testid="chat-drawer">
      <ChatPanel onClose={() => dispatch(actions.closeChat)} />
    </aside>
  );
}

export function ProjectTab() {
  const dispatch = useDispatch();
  const chatOpen = useShell((s) => s.chatOpen);
  const messages = useShell((s) => s.chatMessages.length);
  const badge = chatOpen ? null : chatBadge(messages);
  // The web variant's narrow layout: the sidebar slides over the workspace while it is open.
  const overlaid = useShell((s) => !s.isDesktop && s.narrow);
  const sidebarOpen = useShell((s) => s.sidebarOpen);
  return (
    <div className={`project-tab${chatOpen ? ' project-tab--chat-open' : ''}`} data-testid="project-tab">
      {!overlaid && <GenerationSettingsPanel />}
      {overlaid && sidebarOpen && (
        <>
          <div
            className="web-sidebar__backdrop"
            data-testid="web-sidebar-backdrop"
            onClick={() => dispatch(actions.closeSidebar)}
          />
          <div className="web-sidebar" data-testid="web-sidebar">
            <GenerationSettingsPanel />
          </div>
        </>
      )}
      <div className="project-tab__centre">
        <ControlPanelSlot />
        <ConsoleStrip />
      </div>
      {chatOpen && <ChatDrawer />}
      <Button
        variant="primary"
        className="chat-button"
        title={chatOpen ? 'Fechar Chat IA' : 'Abrir Chat IA'}
        aria-label={chatOpen ? 'Fechar Chat IA' : 'Abrir Chat IA'}
        icon={chatOpen ? <X size={20} /> : <MessageSquare size={20} />}
        onClick={() => dispatch(actions.toggleChat)}
        data-testid="chat-button"
      >
        {badge && (
          <span className="chat-button__badge" data-testid="chat-badge">
            {badge}
          </span>
        )}
      </Button>
    </div>
  );
}
