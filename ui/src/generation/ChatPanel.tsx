// The chat with the AI in the drawer: the messages (the model's as Markdown without raw HTML), the thinking
// bubble and the input. Messages, input and the chatting flag are the shell's, so they outlive the drawer.
import { useEffect, useRef, type KeyboardEvent } from 'react';
import { Bot, Send, User, X } from 'lucide-react';
import { Button } from '../ui/Button';
import { ChatMarkdown } from './chat/ChatMarkdown';
import { Spinner } from '../ui/Spinner';
import { useGeneration, useGenerationState } from './context';
import './ChatPanel.css';

export const quickPrompts: readonly { label: string; text: string }[] = [
  { label: 'Corrigir erros', text: 'Analise meu código e identifique possíveis erros ou problemas.' },
  { label: 'Explicar código', text: 'Explique como funciona o arquivo atual em detalhes.' },
  { label: 'Adicionar feature', text: 'Como posso adicionar uma nova funcionalidade ao meu mod?' },
  { label: 'Otimizar', text: 'Sugira otimizações para melhorar a performance do meu mod.' },
];

const MIN_INPUT_HEIGHT = 48;
const MAX_INPUT_HEIGHT = 150;

function timeOf(timestamp: number): string {
  return new Date(timestamp).toLocaleTimeString('pt-BR', { hour: '2-digit', minute: '2-digit' });
}

export function ChatPanel({ onClose }: { onClose?: () => void }) {
  const generation = useGeneration();
  const { state } = generation.port;
  const messages = useGenerationState((s) => s.chatMessages);
  const input = useGenerationState((s) => s.chatInput);
  const chatting = useGenerationState((s) => s.chatting);
  const endRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLTextAreaElement>(null);

  useEffect(() => {
    endRef.current?.scrollIntoView?.({ behavior: 'smooth' });
  }, [messages, chatting]);

  const fitHeight = () => {
    const area = inputRef.current;
    if (!area) return;
    area.style.height = 'auto';
    area.style.height = `${Math.max(MIN_INPUT_HEIGHT, Math.min(area.scrollHeight, MAX_INPUT_HEIGHT))}px`;
  };
  const resetHeight = () => {
    if (inputRef.current) inputRef.current.style.height = `${MIN_INPUT_HEIGHT}px`;
  };
  const send = () => {
    resetHeight();
    if (!state.read().chatInput.trim() || state.read().chatting) return;
    void generation.sendChat();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && !event.shiftKey) {
      event.preventDefault();
      send();
    }
  };

  return (
    <div className="chat-panel" data-testid="chat-panel">
      <header className="chat-panel__header">
        <Bot size={16} />
        <div>
          <p className="chat-panel__title">Assistente IA</p>
          <p className="chat-panel__subtitle">Gemini Pro + KAT-Coder Fallback</p>
        </div>
        <span className="chat-panel__online">
          <span className="chat-panel__dot" /> Online
        </span>
        {onClose && <Button variant="ghost" size="xs" label="Fechar chat" icon={<X size={15} />} onClick={onClose} />}
      </header>

      <div className="chat-panel__messages custom-scrollbar" data-testid="chat-messages">
        {messages.length === 0 ? (
          <div className="chat-panel__empty">
            <p className="chat-panel__empty-title">Como posso ajudar?</p>
            <p>Tire dúvidas sobre seu mod, peça explicações de código ou reporte erros para eu melhorar.</p>
            {quickPrompts.map((quick) => (
              <Button
                key={quick.label}
                variant="item"
                className="chat-panel__quick"
                onClick={() => void generation.sendChat(quick.text)}
              >
                <strong>{quick.label}</strong>
                <span>Clique para enviar</span>
              </Button>
            ))}
          </div>
        ) : (
          messages.map((message) => (
            <div
              key={message.id}
              className={`chat-message chat-message--${message.role === 'user' ? 'user' : 'model'}`}
              data-testid={`chat-message-${message.role}`}
            >
              <span className="chat-message__avatar">
                {message.role === 'user' ? <User size={13} /> : <Bot size={13} />}
              </span>
              <div className="chat-message__bubble">
                {message.role === 'model' ? (
                  <ChatMarkdown text={message.text} />
                ) : (
                  <p className="chat-message__plain">{message.text}</p>
                )}
                <span className="chat-message__time">{timeOf(message.timestamp)}</span>
              </div>
            </div>
          ))
        )}
        {chatting && (
          <div className="chat-message chat-message--model" data-testid="chat-thinking">
            <span className="chat-message__avatar">
              <Bot size={13} />
            </span>
            <div className="chat-message__bubble chat-message__thinking">
              <span className="chat-dot" style={{ animationDelay: '0ms' }} />
              <span className="chat-dot" style={{ animationDelay: '150ms' }} />
              <span className="chat-dot" style={{ animationDelay: '300ms' }} />
              Pensando...
            </div>
          </div>
        )}
        <div ref={endRef} />
      </div>

      <div className="chat-panel__input">
        <textarea
          ref={inputRef}
          rows={1}
          value={input}
          placeholder="Pergunte sobre seu mod..."
          onChange={(event) => {
            generation.setChatInput(event.target.value);
            fitHeight();
          }}
          onKeyDown={onKeyDown}
          data-testid="chat-input"
        />
        <Button
          variant="primary"
          size="sm"
          className="chat-panel__send"
          label="Enviar"
          icon={chatting ? <Spinner /> : <Send size={15} />}
          disabled={!input.trim() || chatting}
          onClick={send}
          data-testid="chat-send"
        />
      </div>
      <p className="chat-panel__hints">
        <kbd>Enter</kbd> enviar • <kbd>Shift+Enter</kbd> nova linha
      </p>
    </div>
  );
}
