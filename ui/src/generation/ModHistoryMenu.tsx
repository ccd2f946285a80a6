// "Histórico": the earlier mods of this session, newest first; choosing one asks, then restores it as the current
// mod (the mod it replaces takes its place in the list).
import { useState } from 'react';
import { History } from 'lucide-react';
import { Button } from '../ui/Button';
import { useGeneration, useGenerationState } from './context';
import { historyEntryText } from './history';

export function ModHistoryMenu() {
  const generation = useGeneration();
  const history = useGenerationState((s) => s.modHistory);
  const open = useGenerationState((s) => s.showHistory);
  // Which day is today, for the entries of another day to show their date.
  const [today] = useState(Date.now);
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
              {historyEntryText(entry, today)}
            </Button>
          ))}
        </div>
      )}
    </div>
  );
}
