import type { ReactNode } from 'react';
import './ui.css';

export interface CodeBlockProps {
  /** The code as text; ignored when `html` is given. */
  children?: ReactNode;
  /** The code already highlighted by the Prism setup (escaped markup). */
  html?: string;
  /** The Prism language class of the block and its code, e.g. "language-java". */
  languageClass?: string;
  /** A header line: the title on the left, `actions` on the right. */
  title?: ReactNode;
  actions?: ReactNode;
  /** Long lines wrap instead of scrolling sideways. */
  wrap?: boolean;
  /** The most the code grows before it scrolls. */
  maxHeight?: number;
  size?: 'xs' | 'sm';
  /** Layout class of the block. */
  className?: string;
  testId?: string;
}

/** A read-only block of code or log text in the code colours; with a title it gets a header line. */
export function CodeBlock({
  children,
  html,
  languageClass,
  title,
  actions,
  wrap = false,
  maxHeight,
  size = 'sm',
  className,
  testId,
}: CodeBlockProps) {
  const header = title !== undefined || actions !== undefined;
  const code = (
    <pre
      className={[
        'ui-code-block__code',
        `ui-code-block__code--${size}`,
        wrap && 'ui-code-block__code--wrap',
        languageClass,
        html !== undefined && 'prism-code',
        !header && 'ui-code-block',
        !header && className,
      ]
        .filter(Boolean)
        .join(' ')}
      style={maxHeight === undefined ? undefined : { maxHeight }}
      data-testid={header ? undefined : testId}
    >
      {html === undefined ? children : <code className={languageClass} dangerouslySetInnerHTML={{ __html: html }} />}
    </pre>
  );
  if (!header) return code;
  return (
    <div className={['ui-code-block', className].filter(Boolean).join(' ')} data-testid={testId}>
      <div className="ui-code-block__header">
        <span className="ui-code-block__title">{title}</span>
        {actions}
      </div>
      {code}
    </div>
  );
}
