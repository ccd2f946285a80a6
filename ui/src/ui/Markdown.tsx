// Markdown from outside the page (the model's answers, the guides) with the GitHub extensions, and the one
// set of rules that keep it safe: raw HTML is shown as the text it is, never parsed; link addresses keep
// react-markdown's default sanitising; only openable addresses (lib/links) become links, handed to the
// opener the caller gives, every other one shown as plain text; and an image is never loaded (an address
// from outside would be asked for as the text is shown): it is shown as a link to its address, by its
// alternative text.
import { useMemo, type MouseEvent, type ReactNode } from 'react';
import ReactMarkdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { isOpenableLink } from '../lib/links';

interface MdNode {
  type: string;
  value?: string;
  children?: MdNode[];
}

/** Turns raw HTML nodes into text nodes, so markup in the text is displayed, not dropped or run. */
export function remarkHtmlAsText() {
  const walk = (node: MdNode) => {
    if (node.type === 'html') node.type = 'text';
    node.children?.forEach(walk);
  };
  return (tree: MdNode) => walk(tree);
}

export interface MarkdownProps {
  text: string;
  /** A fenced block (code that spans lines), its trailing line break dropped; `language` is empty for none. */
  renderCodeBlock(language: string, code: string): ReactNode;
  inlineCodeClassName?: string;
  linkClassName?: string;
  /** The class of the text a link that may not be opened is shown as. */
  inertLinkClassName?: string;
  /** A click on an openable link (the desktop program hands it to the system browser). */
  onOpenLink?(event: MouseEvent<HTMLAnchorElement>, href: string): void;
}

/**
 * The renderers of the links and the code. Kept while the props stay the same: a new renderer is a new
 * component type, which would mount its part of the text afresh (a code block's "Copiado!" lost).
 */
function markdownComponents({
  renderCodeBlock,
  inlineCodeClassName,
  linkClassName,
  inertLinkClassName,
  onOpenLink,
}: Omit<MarkdownProps, 'text'>): Components {
  const link = (href: string | undefined, children: ReactNode) => {
    if (!isOpenableLink(href)) return <span className={inertLinkClassName}>{children}</span>;
    return (
      <a
        className={linkClassName}
        href={href}
        target="_blank"
        rel="noopener noreferrer"
        onClick={onOpenLink && ((event) => onOpenLink(event, href))}
      >
        {children}
      </a>
    );
  };
  return {
    a({ href, children }) {
      return link(href, children);
    },
    img({ src, alt }) {
      const address = typeof src === 'string' ? src : undefined;
      return link(address, alt || address || 'imagem');
    },
    // A fenced block is rendered by `code` below; its <pre> wrapper would nest a second one.
    pre({ children }) {
      return <>{children}</>;
    },
    code({ className, children }) {
      const code = String(children ?? '');
      if (!code.includes('\n')) return <code className={inlineCodeClassName}>{children as ReactNode}</code>;
      const language = /language-([\w-]+)/.exec(className ?? '')?.[1] ?? '';
      return renderCodeBlock(language, code.replace(/\n$/, ''));
    },
  };
}

export function Markdown({
  text,
  renderCodeBlock,
  inlineCodeClassName,
  linkClassName,
  inertLinkClassName,
  onOpenLink,
}: MarkdownProps) {
  const components = useMemo(
    () => markdownComponents({ renderCodeBlock, inlineCodeClassName, linkClassName, inertLinkClassName, onOpenLink }),
    [renderCodeBlock, inlineCodeClassName, linkClassName, inertLinkClassName, onOpenLink],
  );
  return (
    <ReactMarkdown remarkPlugins={[remarkGfm, remarkHtmlAsText]} components={components}>
      {text}
    </ReactMarkdown>
  );
}
