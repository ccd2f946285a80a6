import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { clearDesktopGlobals, installTestBridge } from '../../bridge/testing/globals';
import { ChatMarkdown } from './ChatMarkdown';
import { isOpenableLink } from '../../lib/links';

afterEach(() => {
  cleanup();
  clearDesktopGlobals();
});

const hostile = [
  'Veja <img src=x onerror="window.__pwned=1"> e <script>window.__pwned=2</script>.',
  '',
  '[clique](javascript:window.__pwned=3) [data](data:text/html,<b>x</b>) [site](https://example.org/a)',
  '',
  '<div onclick="window.__pwned=4">bloco</div>',
].join('\n');

describe('ChatMarkdown', () => {
  it('shows HTML from the model as inert text and keeps only safe links', () => {
    const { container } = render(<ChatMarkdown text={hostile} />);
    expect(container.querySelector('img, script, div[onclick], [onerror]')).toBeNull();
    expect(container.textContent).toContain('<img src=x onerror="window.__pwned=1">');
    expect(container.textContent).toContain('<script>');
    expect(container.textContent).toContain('<div onclick="window.__pwned=4">');
    const anchors = [...container.querySelectorAll('a')];
    expect(anchors.map((a) => a.getAttribute('href'))).toEqual(['https://example.org/a']);
    expect(anchors[0].getAttribute('rel')).toBe('noopener noreferrer');
    expect(screen.getByText('clique').tagName).toBe('SPAN');
    expect((window as unknown as { __pwned?: number }).__pwned).toBeUndefined();
  });

  it('sends http, https and mailto links to the system browser', () => {
    const openExternal = vi.fn(async () => true);
    installTestBridge({ auth: { openExternal } });
    render(<ChatMarkdown text="[a](https://example.org) [h](http://example.org/x) [m](mailto:a@b.c)" />);
    fireEvent.click(screen.getByText('a'));
    fireEvent.click(screen.getByText('h'));
    fireEvent.click(screen.getByText('m'));
    expect(openExternal.mock.calls).toEqual([['https://example.org'], ['http://example.org/x'], ['mailto:a@b.c']]);
    expect(['http://x', 'https://x', 'mailto:x'].every(isOpenableLink)).toBe(true);
    expect(['javascript:alert(1)', 'file:///etc/passwd', 'velkor://x', '', undefined].some(isOpenableLink)).toBe(false);
  });

  it('highlights fenced code through Prism, escaping markup, and keeps one-line code inline', () => {
    const text =
      '```java\nString s = "<b>x</b>";\n```\n\n```\n<img src=x onerror=alert(1)>\nfim\n```\n\nUse `Registry.register`.';
    const { container } = render(<ChatMarkdown text={text} />);
    const blocks = screen.getAllByTestId('chat-code-block');
    expect(blocks).toHaveLength(2);
    expect(blocks[0].textContent).toContain('JAVA');
    expect(blocks[0].querySelector('code.language-java .token.string')?.textContent).toBe('"<b>x</b>"');
    expect(blocks[1].textContent).toContain('CÓDIGO');
    expect(blocks[1].querySelector('code.language-none')?.textContent).toBe('<img src=x onerror=alert(1)>\nfim');
    expect(container.querySelector('img, b')).toBeNull();
    expect(container.querySelector('code.chat-inline-code')?.textContent).toBe('Registry.register');
  });
});
