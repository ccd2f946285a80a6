// The generation log: the activity lines, each styled by what it says, the newest kept in view.
import { useEffect, useRef, type ReactNode } from 'react';
import { AlertCircle, CheckCircle2, Package, Terminal } from 'lucide-react';
import type { ActivityEntry } from '../lib/reporting';
import type { GenerationStatus } from './types';
import { Spinner } from '../ui/Spinner';
import './GenerationLog.css';

export type ConsoleLineKind = 'error' | 'success' | 'heading' | 'packaging' | 'plain';

export function consoleLineKind(message: string): ConsoleLineKind {
  if (message.includes('Erro') || message.includes('❌')) return 'error';
  if (message.includes('Sucesso') || message.includes('✅')) return 'success';
  if (message.includes('Iniciando') || message.includes('🚀') || message.includes('---')) return 'heading';
  if (message.includes('Box') || message.includes('📦')) return 'packaging';
  return 'plain';
}

const ICONS: Record<ConsoleLineKind, ReactNode> = {
  error: <AlertCircle size={12} />,
  success: <CheckCircle2 size={12} />,
  heading: <Terminal size={12} />,
  packaging: <Package size={12} />,
  plain: null,
};

const twoDigits = (value: number) => String(value).padStart(2, '0');

export function consoleTime(timestamp: number): string {
  const date = new Date(timestamp);
  return `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}:${twoDigits(date.getSeconds())}`;
}

export function GenerationLog({ lines, status }: { lines: ActivityEntry[]; status: GenerationStatus }) {
  const end = useRef<HTMLDivElement>(null);
  const thinking = status === 'THINKING';
  useEffect(() => {
    end.current?.scrollIntoView?.({ behavior: 'smooth', block: 'end' });
  }, [lines, status]);

  return (
    <div className="gen-log" data-testid="generation-log">
      <header className="gen-log__header">
        <span>Console Output</span>
        {thinking && (
          <span className="gen-log__processing">
            <Spinner size={10} /> Processing
          </span>
        )}
      </header>
      <div className="gen-log__lines custom-scrollbar">
        {lines.length === 0 ? (
          <p className="gen-log__waiting">Aguardando início do processo...</p>
        ) : (
          lines.map((entry) => {
            const kind = consoleLineKind(entry.message);
            return (
              <div key={entry.id} className={`gen-log__line gen-log__line--${kind}`}>
                <span className="gen-log__time">{consoleTime(entry.timestamp)}</span>
                {ICONS[kind]}
                <span className="gen-log__message">{entry.message}</span>
              </div>
            );
          })
        )}
        {thinking && <span className="gen-log__cursor">_</span>}
        <div ref={end} />
      </div>
    </div>
  );
}
