import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { openInBrowser } from './openLink';
import { clearDesktopGlobals, installTestBridge } from './testing/globals';

afterEach(() => {
  cleanup();
  clearDesktopGlobals();
  vi.restoreAllMocks();
});

/** Clicks a link with the opener and answers whether the click was kept from going on. */
function click(href: string, explicit?: string): boolean {
  render(
    <a
      href={href}
      onClick={(event) => (explicit === undefined ? openInBrowser(event) : openInBrowser(event, explicit))}
    >
      link
    </a>,
  );
  const prevented = !fireEvent.click(screen.getByText('link'));
  cleanup();
  return prevented;
}

it('hands an http, https or mailto address to the system browser in the desktop program', () => {
  const openExternal = vi.fn(async () => true);
  installTestBridge({ auth: { openExternal } });
  expect(click('https://github.com/ana/ruby')).toBe(true);
  expect(click('http://example.org/a', 'http://example.org/a')).toBe(true);
  expect(click('mailto:a@b.c')).toBe(true);
  expect(openExternal.mock.calls).toEqual([
    ['https://github.com/ana/ruby'],
    ['http://example.org/a'],
    ['mailto:a@b.c'],
  ]);
});

it('lets every other click go on: no desktop program, or an address it does not open', () => {
  expect(click('https://example.org/')).toBe(false);
  const openExternal = vi.fn(async () => true);
  installTestBridge({ auth: { openExternal } });
  expect(click('velkor://x')).toBe(false);
  expect(click('https://example.org/', 'javascript:alert(1)')).toBe(false);
  expect(openExternal).not.toHaveBeenCalled();
});

it('writes a refused opening to the console', async () => {
  const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
  installTestBridge({ auth: { openExternal: vi.fn(async () => Promise.reject(new Error('negado'))) } });
  click('https://example.org/');
  await vi.waitFor(() => expect(error).toHaveBeenCalledWith('Falha ao abrir o link:', expect.any(Error)));
});
