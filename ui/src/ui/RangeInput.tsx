import type { ReactNode } from 'react';
import { Field } from './Field';
import './ui.css';

/**
 * A range with its value, and optionally a number field bound to the same value. `shown` replaces the value
 * written beside the range; `className` is the row's class (a feature may lay it out its own way).
 */
export function RangeInput({
  label,
  value,
  min,
  max,
  step = 1,
  decimals,
  withNumber = false,
  shown,
  disabled,
  className = 'ui-range',
  note,
  onChange,
}: {
  label: string;
  value: number;
  min: number;
  max: number;
  step?: number;
  decimals?: number;
  withNumber?: boolean;
  shown?: string;
  disabled?: boolean;
  className?: string;
  note?: ReactNode;
  onChange(value: number): void;
}) {
  return (
    <Field label={label} hint={note}>
      {(control) => (
        <div className={className}>
          <input
            {...control}
            type="range"
            min={min}
            max={max}
            step={step}
            value={value}
            disabled={disabled}
            onChange={(event) => onChange(Number(event.currentTarget.value))}
          />
          {withNumber ? (
            <input
              type="number"
              aria-label={`${label} (valor)`}
              min={min}
              max={max}
              step={step}
              value={value}
              onChange={(event) => onChange(Number(event.currentTarget.value))}
            />
          ) : (
            <output>{shown ?? (decimals === undefined ? value : value.toFixed(decimals))}</output>
          )}
        </div>
      )}
    </Field>
  );
}
