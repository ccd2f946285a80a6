import { Fragment, type CSSProperties, type ReactNode } from 'react';

/** A summary row: the label, the value and the value's own style. */
export type SummaryRow = readonly [label: string, value: ReactNode, style?: CSSProperties];

/** A list of labels and values; with `rowClassName` each pair stands in its own row element. */
export function SummaryList({
  rows,
  className,
  rowClassName,
}: {
  rows: readonly SummaryRow[];
  className?: string;
  rowClassName?: string;
}) {
  return (
    <dl className={className}>
      {rows.map(([label, value, style]) => {
        const pair = (
          <>
            <dt>{label}</dt>
            <dd style={style}>{value}</dd>
          </>
        );
        return rowClassName ? (
          <div key={label} className={rowClassName}>
            {pair}
          </div>
        ) : (
          <Fragment key={label}>{pair}</Fragment>
        );
      })}
    </dl>
  );
}
