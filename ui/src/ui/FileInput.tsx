import { useRef, useState, type ChangeEvent, type RefObject } from 'react';
import { Button } from './Button';
import './ui.css';

export interface FileInputProps {
  /** The id the field's label points at, and the ids of its hint and error. */
  id?: string;
  'aria-describedby'?: string;
  accept?: string;
  testId?: string;
  /** The button's text. */
  buttonText?: string;
  disabled?: boolean;
  /** The hidden input itself, for a caller that clears it so that the same file can be chosen again. */
  inputRef?: RefObject<HTMLInputElement | null>;
  onChange(event: ChangeEvent<HTMLInputElement>): void;
}

export const NO_FILE_TEXT = 'Nenhum arquivo selecionado';

/**
 * A file input in the page's own words: a button of the design system opens the system's chooser through a
 * visually hidden input (which keeps the focus and the label), and the chosen file's name stands beside it.
 */
export function FileInput({
  id,
  accept,
  testId,
  buttonText = 'Escolher arquivo',
  disabled,
  inputRef,
  onChange,
  'aria-describedby': describedBy,
}: FileInputProps) {
  const own = useRef<HTMLInputElement>(null);
  const input = inputRef ?? own;
  const [name, setName] = useState('');
  return (
    <span className="ui-file">
      <input
        ref={input}
        id={id}
        type="file"
        className="ui-file__input"
        accept={accept}
        disabled={disabled}
        aria-describedby={describedBy}
        data-testid={testId}
        onChange={(event) => {
          setName(event.currentTarget.files?.[0]?.name ?? '');
          onChange(event);
        }}
      />
      <Button size="sm" tabIndex={-1} aria-hidden="true" disabled={disabled} onClick={() => input.current?.click()}>
        {buttonText}
      </Button>
      <span className="ui-file__name">{name || NO_FILE_TEXT}</span>
    </span>
  );
}
