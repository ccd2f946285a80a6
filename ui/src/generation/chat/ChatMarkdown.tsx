// The model's answers in the chat: the page's Markdown (ui/Markdown keeps raw HTML as text and opens only
// http, https and mailto links, in the system browser), its code blocks highlighted with a copy button.
import { useEffect, useRef, useState } from 'react';
import { openInBrowser } from '../../bridge/openLink';
import { highlight } from '../../lib/prism';
import { Button } from '../../ui/Button';
import { CodeBlock } from '../../ui/CodeBlock';
import { Markdown } from '../../ui/Markdown';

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

const chatCodeBlock = (language: string, code: string) => <ChatCodeBlock language={language} text={code} />;

export function ChatMarkdown({ text }: { text: string }) {
  return (
    <div className="chat-markdown" data-testid="chat-markdown">
      <Markdown
        text={text}
        renderCodeBlock={chatCodeBlock}
        inlineCodeClassName="chat-inline-code"
        linkClassName="chat-link"
        inertLinkClassName="chat-link chat-link--inert"
        onOpenLink={openInBrowser}
      />
    </div>
  );
}
