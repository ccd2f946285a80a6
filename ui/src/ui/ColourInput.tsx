import type { ReactNode } from 'react';
import { Field } from './Field';
import './ui.css';

/** A colour picker and a text field bound to the same value, with quick colours. */
export function ColourInput({
  label,
  value,
  onChange,
  swatches,
  swatchesLabel,
  note,
}: {
  label: string;
  value: string;
  onChange(colour: string): void;
  swatches?: readonly string[];
  swatchesLabel?: string;
  note?: ReactNode;
}) {
  return (
    <div className="ui-colour">
      <Field label={label} hint={note}>
        {(control) => (
          <div className="ui-colour__row">
            <input
              type="color"
              aria-label={`${label} (seletor)`}
              value={/^#[0-9a-fA-F]{6}$/.test(value) ? value : '#000000'}
              onChange={(event) => onChange(event.currentTarget.value)}
            />
            <input {...control} type="text" value={value} onChange={(event) => onChange(event.currentTarget.value)} />
          </div>
        )}
      </Field>
      {swatches && (
        <div className="ui-colour__swatches" role="group" aria-label={swatchesLabel}>
          {swatchesLabel && <span className="ui-colour__swatches-label">{swatchesLabel}</span>}
          {swatches.map((swatch) => (
            <button
              key={swatch}
              type="button"
              className="ui-colour__swatch"
              style={{ background: swatch }}
              aria-label={swatch}
              aria-pressed={value.toLowerCase() === swatch.toLowerCase()}
              onClick={() => onChange(swatch)}
            />
          ))}
        </div>
      )}
    </div>
  );
}
