import { Field } from './Field';

/** A labelled text area bound to one text. */
export function TextAreaField({
  label,
  placeholder,
  rows,
  value,
  onChange,
}: {
  label: string;
  placeholder: string;
  rows: number;
  value: string;
  onChange(text: string): void;
}) {
  return (
    <Field label={label}>
      <textarea
        rows={rows}
        placeholder={placeholder}
        value={value}
        onChange={(event) => onChange(event.currentTarget.value)}
      />
    </Field>
  );
}
