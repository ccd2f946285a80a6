// The open file's static-check issues, over the bottom of the viewer.
import { memo } from 'react';
import { AlertCircle, AlertTriangle, Info, X } from 'lucide-react';
import type { StaticCheckIssue, StaticCheckSeverity } from '../mod/checks/static';
import { Button } from '../ui/Button';

const WORDS: Record<StaticCheckSeverity, [string, string]> = {
  error: ['erro', 'erros'],
  warning: ['aviso', 'avisos'],
  info: ['sugestão', 'sugestões'],
};

/** "1 erro", "2 avisos", … for each severity present, in the order errors, warnings, infos. */
export function severityCounts(issues: readonly StaticCheckIssue[]): string[] {
  return (['error', 'warning', 'info'] as const).flatMap((severity) => {
    const count = issues.filter((issue) => issue.severity === severity).length;
    if (count === 0) return [];
    return [`${count} ${WORDS[severity][count === 1 ? 0 : 1]}`];
  });
}

function SeverityIcon({ severity }: { severity: StaticCheckSeverity }) {
  if (severity === 'error') return <AlertCircle size={14} />;
  if (severity === 'warning') return <AlertTriangle size={14} />;
  return <Info size={14} />;
}

/** Drawn again only when the issues change: the checks answer the same list while a key changes no issue. */
export const DiagnosticsList = memo(function DiagnosticsList({
  issues,
  onClose,
  onIssueClick,
}: {
  issues: readonly StaticCheckIssue[];
  onClose(): void;
  onIssueClick(line: number): void;
}) {
  if (issues.length === 0) return null;
  return (
    <div className="diagnostics" data-testid="diagnostics-list">
      <header className="diagnostics__head">
        <strong>Problemas Detectados</strong>
        {severityCounts(issues).map((text) => (
          <span key={text} className="diagnostics__count">
            {text}
          </span>
        ))}
        <Button
          variant="ghost"
          size="xs"
          className="diagnostics__close"
          label="Fechar"
          icon={<X size={14} />}
          onClick={onClose}
        />
      </header>
      <ul className="diagnostics__items custom-scrollbar">
        {issues.map((issue, index) => (
          <li key={`${issue.code}-${issue.line}-${issue.column}-${index}`}>
            <Button
              variant="item"
              size="xs"
              className={`diagnostics__item diagnostics__item--${issue.severity}`}
              onClick={() => onIssueClick(issue.line)}
              data-testid="diagnostics-item"
            >
              <SeverityIcon severity={issue.severity} />
              <span className="diagnostics__message">{issue.message}</span>
              <span className="diagnostics__where">{`Linha ${issue.line}, Coluna ${issue.column} • ${issue.code}`}</span>
            </Button>
          </li>
        ))}
      </ul>
    </div>
  );
});
