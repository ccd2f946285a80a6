import { useEffect, useId, useRef, useState, type KeyboardEvent, type ReactNode, type RefObject } from 'react';
import { X } from 'lucide-react';
import { Button } from './Button';
import './ui.css';

export const CLOSE_LABEL = 'Fechar';

export interface DialogProps {
  title: ReactNode;
  /** Without onClose the dialog is required: no close button, and neither Escape nor a click outside closes it. */
  onClose?: () => void;
  children: ReactNode;
  /** A line under the title. */
  description?: ReactNode;
  /** Actions along the dialog's foot, outside the scrolling body. */
  footer?: ReactNode;
  width?: number | string;
  testId?: string;
  /** The title's id, for whoever must point at the dialog through it; otherwise one is made. */
  titleId?: string;
  /** The close button shows its name beside the icon. */
  closeText?: boolean;
  /** Where focus goes on opening; otherwise the first focusable element of the body, the close button, the dialog. */
  initialFocus?: RefObject<HTMLElement | null>;
  className?: string;
  bodyClassName?: string;
  footerClassName?: string;
}

const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
  '[contenteditable="true"]',
].join(', ');

/** The elements Tab reaches inside `root`, in document order. */
export function focusableIn(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(
    (element) => element.tabIndex >= 0 && !element.matches(':disabled') && !element.closest('[hidden], [inert]'),
  );
}

/**
 * The page's one dialog (the WAI-ARIA modal dialog pattern): labelled by its title, focus moved inside on opening
 * and kept inside on Tab and Shift+Tab, Escape and the "Fechar" button close it, and focus goes back to where it
 * was when it closes. One backdrop on one layer of the tokens.
 */
export function Dialog({
  title,
  onClose,
  children,
  description,
  footer,
  width = 520,
  testId,
  titleId,
  closeText = false,
  initialFocus,
  className,
  bodyClassName,
  footerClassName,
}: DialogProps) {
  const made = useId();
  const labelId = titleId ?? `${made}title`;
  const descriptionId = description ? `${made}description` : undefined;
  const dialogRef = useRef<HTMLDivElement>(null);
  const bodyRef = useRef<HTMLDivElement>(null);
  // Read while rendering the opening, before anything inside can take focus.
  const [opener] = useState(() => (typeof document === 'undefined' ? null : document.activeElement));

  useEffect(() => {
    const dialog = dialogRef.current;
    if (!dialog) return undefined;
    if (!dialog.contains(document.activeElement)) {
      const target =
        initialFocus?.current ??
        (bodyRef.current && focusableIn(bodyRef.current)[0]) ??
        focusableIn(dialog)[0] ??
        dialog;
      target.focus();
    }
    return () => {
      if (opener instanceof HTMLElement && opener.isConnected) opener.focus();
    };
    // Focus moves on opening and comes back on closing only.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Escape') {
      if (!onClose) return;
      event.stopPropagation();
      event.preventDefault();
      onClose();
      return;
    }
    if (event.key !== 'Tab') return;
    const dialog = dialogRef.current;
    if (!dialog) return;
    const reachable = focusableIn(dialog);
    if (reachable.length === 0) {
      event.preventDefault();
      dialog.focus();
      return;
    }
    const first = reachable[0];
    const last = reachable[reachable.length - 1];
    const current = document.activeElement;
    const outside = !(current instanceof HTMLElement) || !reachable.includes(current);
    if (event.shiftKey && (current === first || outside)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && (current === last || outside)) {
      event.preventDefault();
      first.focus();
    }
  };

  return (
    <div
      className="ui-dialog__backdrop"
      data-velkor-no-drag=""
      onMouseDown={(event) => {
        if (onClose && event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={dialogRef}
        className={['ui-dialog', className].filter(Boolean).join(' ')}
        role="dialog"
        aria-modal="true"
        aria-labelledby={labelId}
        aria-describedby={descriptionId}
        tabIndex={-1}
        style={{ width }}
        data-testid={testId}
        onKeyDown={onKeyDown}
      >
        <header className="ui-dialog__header">
          <div className="ui-dialog__heading">
            <h2 id={labelId} className="ui-dialog__title">
              {title}
            </h2>
            {description && (
              <p id={descriptionId} className="ui-dialog__description">
                {description}
              </p>
            )}
          </div>
          {onClose &&
            (closeText ? (
              <Button
                size="sm"
                className="ui-dialog__close"
                icon={<X size={14} aria-hidden="true" />}
                aria-label={CLOSE_LABEL}
                title={CLOSE_LABEL}
                onClick={onClose}
              >
                {CLOSE_LABEL}
              </Button>
            ) : (
              <Button
                variant="ghost"
                size="sm"
                className="ui-dialog__close"
                icon={<X size={16} aria-hidden="true" />}
                label={CLOSE_LABEL}
                onClick={onClose}
              />
            ))}
        </header>
        <div ref={bodyRef} className={['ui-dialog__body', bodyClassName].filter(Boolean).join(' ')}>
          {children}
        </div>
        {footer && (
          <footer className={['ui-dialog__footer', footerClassName].filter(Boolean).join(' ')}>{footer}</footer>
        )}
      </div>
    </div>
  );
}
