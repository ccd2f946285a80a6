import type { HTMLAttributes, ReactNode } from 'react';
import './ui.css';

export interface CardProps extends Omit<HTMLAttributes<HTMLElement>, 'title'> {
  title?: ReactNode;
  subtitle?: ReactNode;
  icon?: ReactNode;
}

export function Card({ title, subtitle, icon, className, children, ...rest }: CardProps) {
  return (
    <section className={['ui-card', className].filter(Boolean).join(' ')} {...rest}>
      {(title || subtitle) && (
        <header className="ui-card__header">
          {title && (
            <h2 className="ui-card__title">
              {icon}
              {title}
            </h2>
          )}
          {subtitle && <p className="ui-card__subtitle">{subtitle}</p>}
        </header>
      )}
      {children}
    </section>
  );
}
