import { cloneElement, isValidElement, useId, type AriaAttributes, type ReactElement, type ReactNode } from 'react';
import './ui.css';

/** What a field hands its control: the id its label points at and the ids of its hint and error. */
export interface FieldControlProps {
  id: string;
  className: string;
  'aria-describedby'?: string;
  'aria-invalid'?: AriaAttributes['aria-invalid'];
}

type ControlElement = ReactElement<{ id?: string; className?: string; 'aria-describedby'?: string }>;

export interface FieldProps {
  label: ReactNode;
  /** One input, select or textarea; or a function that places the control inside its own wrapper. */
  children: ControlElement | ((control: FieldControlProps) => ReactNode);
  hint?: ReactNode;
  error?: ReactNode;
  className?: string;
  /** The control's id, when something else needs to know it; otherwise one is made. */
  id?: string;
  testId?: string;
}

/** A labelled input: the label, the control, a hint and an error, their ids wired for assistive technology. */
export function Field({ label, children, hint, error, className, id, testId }: FieldProps) {
  const made = useId();
  const controlId = id ?? `${made}control`;
  const hintId = hint ? `${made}hint` : undefined;
  const errorId = error ? `${made}error` : undefined;
  const describedBy = [hintId, errorId].filter(Boolean).join(' ') || undefined;

  let control: ReactNode;
  if (typeof children === 'function') {
    control = children({
      id: controlId,
      className: 'ui-field__control',
      'aria-describedby': describedBy,
      'aria-invalid': error ? true : undefined,
    });
  } else if (isValidElement(children)) {
    const own = children.props;
    control = cloneElement(children, {
      id: own.id ?? controlId,
      className: ['ui-field__control', own.className].filter(Boolean).join(' '),
      'aria-describedby': [own['aria-describedby'], describedBy].filter(Boolean).join(' ') || undefined,
      ...(error ? { 'aria-invalid': true } : {}),
    } as Partial<ControlElement['props']>);
  }
  const labelFor =
    !isValidElement(children) || typeof children === 'function' ? controlId : (children.props.id ?? controlId);

  return (
    <div className={['ui-field', className].filter(Boolean).join(' ')} data-testid={testId}>
      <label className="ui-field__label" htmlFor={labelFor}>
        {label}
      </label>
      {control}
      {hint && (
        <p className="ui-field__hint" id={hintId}>
          {hint}
        </p>
      )}
      {error && (
        <p className="ui-field__error" id={errorId} role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
