import type { ButtonHTMLAttributes, ReactNode } from 'react';
import './ui.css';

/**
 * primary: the one main action of a place; secondary: every other action; ghost: quiet actions in bars and
 * headers; danger: a destructive action; ghost-danger: a quiet destructive one (a menu's "Excluir", a window's
 * close); link: an action that reads as a link; item: a row of a list or menu.
 */
export type ButtonVariant = 'primary' | 'secondary' | 'ghost' | 'danger' | 'ghost-danger' | 'link' | 'item';

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: 'xs' | 'sm' | 'md';
  icon?: ReactNode;
  /**
   * The name of an icon-only button (no children): it becomes the button's aria-label and, unless a title is
   * given, its tooltip.
   */
  label?: string;
  /** The current choice of a group whose buttons are not toggles (a mode, a selected row). */
  active?: boolean;
}

export function Button({
  variant = 'secondary',
  size = 'md',
  icon,
  label,
  active = false,
  className,
  children,
  ...rest
}: ButtonProps) {
  const hasChildren = children !== undefined && children !== null && children !== false;
  const iconOnly = !hasChildren && label !== undefined;
  const classes = [
    'ui-button',
    `ui-button--${variant}`,
    `ui-button--${size}`,
    iconOnly && 'ui-button--icon',
    active && 'ui-button--active',
    className,
  ]
    .filter(Boolean)
    .join(' ');
  return (
    <button
      type="button"
      className={classes}
      aria-label={iconOnly ? label : undefined}
      title={iconOnly ? label : undefined}
      {...rest}
    >
      {icon}
      {hasChildren && <span className="ui-button__label">{children}</span>}
    </button>
  );
}
