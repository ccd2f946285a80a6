// "Histórico": the earlier mods of this session, newest first; choosing one restores it as the current mod.
import { History } from 'lucide-react';
import { useGeneration, useGenerationState } from './context';

/** An entry's line: its local time and the first 40 characters of its description. */
export function historyEntryText(timestamp: number | undefined, description: string): string {
  return `${new Date(timestamp ?? Date.now()).toLocaleTimeString()} — ${description.slice(0, 40)}...`;
}

export function ModHistoryMenu() {
  const generation = useGeneration();
  const history = useGenerationState((s) => s.modHistory);
  const open = useGenerationState((s) => s.showHistory);
  return (
    <div className="mod-history">
      <button
        type="button"
        className="mod-history__toggle"
        disabled={history.length === 0}
        onClick={generation.toggleHistory}
        data-testid="mod-history-toggle"
      >
        <History size={13} /> Histórico ({history.length})
      </button>
      {open && history.length > 0 && (
        <div className="mod-history__list" data-testid="mod-history-list">
          <p className="mod-history__title">Versões Anteriores</p>
          {history.map((entry, index) => (
            <button
              key={`${entry.timestamp ?? 0}-${index}`}
              type="button"
              className="mod-history__entry"
              onClick={() => void generation.restore(entry)}
              data-testid="mod-history-entry"
            >
              {historyEntryText(entry.timestamp, entry.description ?? '')}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
