import { useId, useRef, type KeyboardEvent, type ReactNode } from 'react';
import './ui.css';

export interface TabItem<T extends string> {
  id: T;
  label: ReactNode;
  disabled?: boolean;
  testId?: string;
}

export interface TabsProps<T extends string> {
  items: ReadonlyArray<TabItem<NoInfer<T>>>;
  value: T;
  onChange(value: NoInfer<T>): void;
  /** The tab list's accessible name. */
  label: string;
  /** underline: a strip of tabs over a page; segmented: a compact switch inside a panel. */
  variant?: 'underline' | 'segmented';
  className?: string;
  listClassName?: string;
  tabClassName?: string;
  panelClassName?: string;
  /** The active tab's panel. Without it the list only switches what the caller shows elsewhere. */
  children?: ReactNode;
  testId?: string;
}

/**
 * The tabs pattern: a tab list whose tabs select on click and on the arrow keys (Home and End too), one tab in
 * the Tab order (the selected one), and the selected tab's panel labelled by it.
 */
export function Tabs<T extends string>({
  items,
  value,
  onChange,
  label,
  variant = 'underline',
  className,
  listClassName,
  tabClassName,
  panelClassName,
  children,
  testId,
}: TabsProps<T>) {
  const base = useId();
  const tabs = useRef(new Map<T, HTMLButtonElement>());
  const hasPanel = children !== undefined;
  const tabId = (id: T) => `${base}tab-${id}`;
  const panelId = `${base}panel`;

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const enabled = items.filter((item) => !item.disabled);
    if (enabled.length === 0) return;
    const at = enabled.findIndex((item) => item.id === value);
    let next: TabItem<T> | undefined;
    if (event.key === 'ArrowRight') next = enabled[(at + 1) % enabled.length];
    else if (event.key === 'ArrowLeft') next = enabled[(at - 1 + enabled.length) % enabled.length];
    else if (event.key === 'Home') next = enabled[0];
    else if (event.key === 'End') next = enabled[enabled.length - 1];
    if (!next) return;
    event.preventDefault();
    if (next.id !== value) onChange(next.id);
    tabs.current.get(next.id)?.focus();
  };

  return (
    <div className={['ui-tabs', `ui-tabs--${variant}`, className].filter(Boolean).join(' ')} data-testid={testId}>
      <div
        className={['ui-tabs__list', listClassName].filter(Boolean).join(' ')}
        role="tablist"
        aria-label={label}
        onKeyDown={onKeyDown}
      >
        {items.map((item) => {
          const selected = item.id === value;
          return (
            <button
              key={item.id}
              ref={(element) => {
                if (element) tabs.current.set(item.id, element);
                else tabs.current.delete(item.id);
              }}
              type="button"
              role="tab"
              id={tabId(item.id)}
              className={['ui-tabs__tab', tabClassName].filter(Boolean).join(' ')}
              aria-selected={selected}
              aria-controls={hasPanel && selected ? panelId : undefined}
              tabIndex={selected ? 0 : -1}
              disabled={item.disabled}
              data-testid={item.testId}
              onClick={() => onChange(item.id)}
            >
              {item.label}
            </button>
          );
        })}
      </div>
      {hasPanel && (
        <div
          className={['ui-tabs__panel', panelClassName].filter(Boolean).join(' ')}
          role="tabpanel"
          id={panelId}
          aria-labelledby={tabId(value)}
          tabIndex={0}
        >
          {children}
        </div>
      )}
    </div>
  );
}
