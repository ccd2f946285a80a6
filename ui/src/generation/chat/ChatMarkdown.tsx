// The model's answers in the chat: Markdown with the GitHub extensions, never raw HTML. HTML in an answer
// is shown as the text it is, link addresses keep react-markdown's default sanitising, and only http,
// https and mailto links are handed to the system browser.
import { useEffect, useRef, useState, type MouseEvent, type ReactNode } from 'react';
import Markdown, { type Components } from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { desktopBridge } from '../../bridge/bridge';
import { highlight } from '../../lib/prism';
import { Button } from '../../ui/Button';
import { CodeBlock } from '../../ui/CodeBlock';

interface MdNode {
  type: string;
  value?: string;
  children?: MdNode[];
}

/** Turns raw HTML nodes into text nodes, so markup the model writes is displayed, not dropped or run. */
function remarkHtmlAsText() {
  const walk = (node: MdNode) => {
    if (node.type === 'html') node.type = 'text';
    node.children?.forEach(walk);
  };
  return (tree: MdNode) => walk(tree);
}

const openableSchemes = new Set(['http:', 'https:', 'mailto:']);

export function isOpenableLink(href: string | undefined): href is string {
  if (!href) return false;
  try {
    return openableSchemes.has(new URL(href).protocol);
  } catch {
    return false;
  }
}

function openLink(event: MouseEvent<HTMLAnchorElement>, href: string): void {
  const bridge = desktopBridge();
  if (bridge?.auth?.openExternal) {
    event.preventDefault();
    bridge.auth.openExternal(href).catch((error: unknown) => console.error('Falha ao abrir o link:', error));
  }
}

export function ChatCodeBlock({ language, text }: { language: string; text: string }) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => clearTimeout(timer.current ?? undefined), []);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(text);
      setCopied(true);
      clearTimeout(timer.current ?? undefined);
      timer.current = setTimeout(() => setCopied(false), 2000);
    } catch (error) {
      console.error('Falha ao copiar:', error);
    }
  };
  const languageClass = `language-${language || 'none'}`;
  return (
    <CodeBlock
      className="chat-code-block"
      testId="chat-code-block"
      title={(language || 'código').toUpperCase()}
      actions={
        <Button variant="ghost" size="xs" onClick={copy}>
          {copied ? 'Copiado!' : 'Copiar'}
        </Button>
      }
      languageClass={languageClass}
      html={highlight(text, language)}
    />
  );
}

const components: Components = {
  a({ href, children }) {
    if (!isOpenableLink(href)) return <span className="chat-link chat-link--inert">{children}</span>;
    return (
      <a className="chat-link" href={href} target="_blank" rel="noopener noreferrer" onClick={(e) => openLink(e, href)}>
        {children}
      </a>
    );
  },
  pre({ children }) {
    return <>{children}</>;
  },
  code({ className, children }) {
    const text = String(children ?? '');
    if (!text.includes('\n')) return <code className="chat-inline-code">{children as ReactNode}</code>;
    const language = /language-([\w-]+)/.exec(className ?? '')?.[1] ?? '';
    return <ChatCodeBlock language={language} text={text.replace(/\n$/, '')} />;
  },
};

export function ChatMarkdown({ text }: { text: string }) {
  return (
    <div className="chat-markdown" data-testid="chat-markdown">
      <Markdown remarkPlugins={[remarkGfm, remarkHtmlAsText]} components={components}>
        {text}
      </Markdown>
    </div>
  );
}
