import type { ReactNode } from 'react';
import './ui.css';

/** A panel's place in the layout while what belongs there is not part of this version yet. */
export function EmptyState({
  icon,
  title,
  text,
  testId,
}: {
  icon?: ReactNode;
  title: string;
  text?: string;
  testId?: string;
}) {
  return (
    <div className="ui-empty" data-testid={testId}>
      {icon && <div className="ui-empty__icon">{icon}</div>}
      <p className="ui-empty__title">{title}</p>
      {text && <p className="ui-empty__text">{text}</p>}
    </div>
  );
}
