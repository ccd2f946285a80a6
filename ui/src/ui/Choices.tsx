import { Button, type ButtonProps } from './Button';
import './ui.css';

export interface CardOption<T extends string> {
  value: T;
  label: string;
  text: string;
}

/** One choice among cards with a title and a line of text; `caption` writes the group's label above them. */
export function CardChoice<T extends string>({
  label,
  caption = false,
  options,
  value,
  onChoose,
}: {
  label: string;
  caption?: boolean;
  options: readonly CardOption<T>[];
  value: string;
  onChoose(value: T): void;
}) {
  return (
    <div className="ui-choice-cards" role="group" aria-label={label}>
      {caption && <span>{label}</span>}
      {options.map((option) => (
        <Button
          key={option.value}
          variant="item"
          className="ui-choice-card"
          active={value === option.value}
          aria-pressed={value === option.value}
          onClick={() => onChoose(option.value)}
        >
          <strong>{option.label}</strong>
          <small>{option.text}</small>
        </Button>
      ))}
    </div>
  );
}

/** A choice button with a title and a muted line of text under it. */
export function TextCard({ label, text, ...button }: { label: string; text: string } & Omit<ButtonProps, 'children'>) {
  return (
    <Button {...button} className="ui-text-card">
      <span className="ui-text-card__label">{label}</span>
      <span className="ui-text-card__text">{text}</span>
    </Button>
  );
}

export interface ChipOption<T extends string> {
  value: T;
  label: string;
  /** A swatch of this colour before the label. */
  colour?: string;
}

/** Small pressed-or-not buttons under a caption: one choice or several, as `isChosen` tells. */
export function ChipChoice<T extends string, O extends ChipOption<T> = ChipOption<T>>({
  label,
  options,
  isChosen,
  onChoose,
  className = 'ui-chips',
}: {
  label: string;
  options: readonly O[];
  isChosen(value: T): boolean;
  onChoose(value: T, option: O): void;
  className?: string;
}) {
  return (
    <div className={className} role="group" aria-label={label}>
      <span>{label}</span>
      {options.map((option) => (
        <Button
          key={option.value}
          size="xs"
          active={isChosen(option.value)}
          aria-pressed={isChosen(option.value)}
          onClick={() => onChoose(option.value, option)}
        >
          {option.colour && <span className="ui-swatch" style={{ background: option.colour }} />}
          {option.label}
        </Button>
      ))}
    </div>
  );
}
