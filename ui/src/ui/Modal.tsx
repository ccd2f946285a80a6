import { useEffect, type ReactNode } from 'react';
import { X } from 'lucide-react';
import './ui.css';

export interface ModalProps {
  title: ReactNode;
  /** Without onClose the dialog is required: no close button, no closing by Escape or a click outside. */
  onClose?: () => void;
  children: ReactNode;
  width?: number;
  testId?: string;
}

export function Modal({ title, onClose, children, width = 520, testId }: ModalProps) {
  useEffect(() => {
    if (!onClose) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  return (
    <div
      className="ui-modal__backdrop"
      onMouseDown={(event) => {
        if (onClose && event.target === event.currentTarget) onClose();
      }}
    >
      <div className="ui-modal" role="dialog" aria-modal="true" style={{ width }} data-testid={testId}>
        <header className="ui-modal__header">
          <h2 className="ui-modal__title">{title}</h2>
          {onClose && (
            <button type="button" className="ui-modal__close" aria-label="Fechar" title="Fechar" onClick={onClose}>
              <X size={16} />
            </button>
          )}
        </header>
        <div className="ui-modal__body">{children}</div>
      </div>
    </div>
  );
}
