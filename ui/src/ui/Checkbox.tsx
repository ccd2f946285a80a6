import type { MouseEvent, ReactNode } from 'react';
import './ui.css';

export interface CheckboxProps {
  /** The visible label; without one, `ariaLabel` names the box. */
  label?: ReactNode;
  /** A muted line under the label. */
  text?: ReactNode;
  checked: boolean;
  onChange(checked: boolean): void;
  disabled?: boolean;
  ariaLabel?: string;
  /** Layout class of the labelled row. */
  className?: string;
  /** The test id of the labelled row. */
  testId?: string;
  /** The test id of the box itself. */
  inputTestId?: string;
  onClick?(event: MouseEvent<HTMLInputElement>): void;
}

/** A check box with its label and an optional line of text; the whole row toggles it. */
export function Checkbox({
  label,
  text,
  checked,
  onChange,
  disabled,
  ariaLabel,
  className,
  testId,
  inputTestId,
  onClick,
}: CheckboxProps) {
  const box = (
    <input
      type="checkbox"
      className="ui-checkbox__box"
      checked={checked}
      disabled={disabled}
      aria-label={ariaLabel}
      data-testid={inputTestId}
      onClick={onClick}
      onChange={(event) => onChange(event.currentTarget.checked)}
    />
  );
  if (label === undefined) return box;
  return (
    <label className={['ui-checkbox', className].filter(Boolean).join(' ')} data-testid={testId}>
      {box}
      <span className="ui-checkbox__label">{label}</span>
      {text && <span className="ui-checkbox__text">{text}</span>}
    </label>
  );
}
