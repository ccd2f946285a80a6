// "Histórico": the earlier mods of this session, newest first; choosing one restores it as the current mod.
import { History } from 'lucide-react';
import { Button } from '../ui/Button';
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
      <Button
        size="xs"
        disabled={history.length === 0}
        icon={<History size={13} />}
        onClick={generation.toggleHistory}
        data-testid="mod-history-toggle"
      >
        Histórico ({history.length})
      </Button>
      {open && history.length > 0 && (
        <div className="mod-history__list" data-testid="mod-history-list">
          <p className="mod-history__title">Versões Anteriores</p>
          {history.map((entry, index) => (
            <Button
              key={`${entry.timestamp ?? 0}-${index}`}
              variant="item"
              size="sm"
              onClick={() => void generation.restore(entry)}
              data-testid="mod-history-entry"
            >
              {historyEntryText(entry.timestamp, entry.description ?? '')}
            </Button>
          ))}
        </div>
      )}
    </div>
  );
}
