// The "Projeto" tab: generation form on the left, the mod's files in the centre with the console strip under
// them, the chat drawer on the right and the round chat button.
import { FileCode2, MessageSquare, X } from 'lucide-react';
import { EmptyState } from '../ui/EmptyState';
import { ChatPanel } from './ChatPanel';
import { useShell, useShellServices } from './context';
import { ModHistoryMenu } from './ModHistoryMenu';
import { GenerationLog } from './GenerationLog';
import { GenerationSettingsPanel } from './GenerationSettingsPanel';
import { NOT_AVAILABLE_YET } from './pending';
import './ProjectTab.css';

/** The chat button's counter: the number of messages, "9+" above nine. */
export function chatBadge(count: number): string | null {
  if (count <= 0) return null;
  return count > 9 ? '9+' : String(count);
}

function ControlPanelSlot() {
  const { store } = useShellServices();
  const mod = useShell((s) => s.mod);
  const selected = useShell((s) => s.selectedFile);
  return (
    <section className="control-panel" data-testid="control-panel">
      {mod ? (
        <div className="control-panel__files custom-scrollbar">
          <div className="control-panel__head">
            <p className="control-panel__mod">
              {mod.name} <span>({mod.modid})</span>
            </p>
            <ModHistoryMenu />
          </div>
          <ul>
            {mod.files.map((file) => (
              <li key={file.path}>
                <button
                  type="button"
                  className={`control-panel__file${selected?.path === file.path ? ' control-panel__file--selected' : ''}`}
                  onClick={() => store.update({ selectedFile: file })}
                  onContextMenu={(event) => {
                    event.preventDefault();
                    store.update({ contextMenu: { x: event.clientX, y: event.clientY, file }, showHistory: false });
                  }}
                >
                  <FileCode2 size={13} />
                  {file.path}
                </button>
              </li>
            ))}
          </ul>
          <p className="control-panel__pending">O editor de código {NOT_AVAILABLE_YET}</p>
        </div>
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
  const { store } = useShellServices();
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
        <button
          type="button"
          className="console-strip__toggle"
          onClick={() => store.update({ consoleExpanded: !expanded })}
          data-testid="console-toggle"
        >
          {expanded ? 'Recolher' : 'Expandir'}
        </button>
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
  const { store } = useShellServices();
  return (
    <aside className="chat-drawer" data-testid="chat-drawer">
      <ChatPanel onClose={() => store.update({ chatOpen: false })} />
    </aside>
  );
}

export function ProjectTab() {
  const { store } = useShellServices();
  const chatOpen = useShell((s) => s.chatOpen);
  const messages = useShell((s) => s.chatMessages.length);
  const badge = chatOpen ? null : chatBadge(messages);
  return (
    <div className="project-tab" data-testid="project-tab">
      <GenerationSettingsPanel />
      <div className="project-tab__centre">
        <ControlPanelSlot />
        <ConsoleStrip />
      </div>
      {chatOpen && <ChatDrawer />}
      <button
        type="button"
        className="chat-button"
        title={chatOpen ? 'Fechar Chat IA' : 'Abrir Chat IA'}
        aria-label={chatOpen ? 'Fechar Chat IA' : 'Abrir Chat IA'}
        onClick={() => store.update({ chatOpen: !chatOpen })}
        data-testid="chat-button"
      >
        {chatOpen ? <X size={20} /> : <MessageSquare size={20} />}
        {badge && (
          <span className="chat-button__badge" data-testid="chat-badge">
            {badge}
          </span>
        )}
      </button>
    </div>
  );
}
