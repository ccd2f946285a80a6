import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { desktopBridge } from '../bridge/bridge';
import { createFakeTransport, flush, type FakeTransport } from '../bridge/testing/fakeTransport';
import { clearDesktopGlobals, installTestTransport } from '../bridge/testing/globals';
import { mountDesktopApp } from './mount';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let fake: FakeTransport;

beforeEach(() => {
  fake = createFakeTransport();
  installTestTransport(fake);
});

afterEach(() => {
  document.body.innerHTML = '';
  clearDesktopGlobals();
});

function byTestId(id: string): HTMLElement {
  const found = document.querySelector<HTMLElement>(`[data-testid="${id}"]`);
  if (!found) throw new Error(`no element ${id}`);
  return found;
}

describe('mountDesktopApp', () => {
  it('stops with the Portuguese text when the root element is missing', () => {
    expect(() => mountDesktopApp()).toThrow('Elemento root não encontrado para montar o app desktop.');
    // The bridge goes in before the root is looked up.
    expect(desktopBridge()).toBeDefined();
  });

  it('installs the bridge and renders the desktop title bar wired to the window', async () => {
    document.body.innerHTML = '<div id="root"></div>';
    let maximized = false;
    fake.windowAnswer = async (op) => {
      if (op === 'toggleMaximize') maximized = !maximized;
      return op === 'isMaximized' ? maximized : null;
    };

    const root = await act(async () => mountDesktopApp());
    await act(flush);

    expect(desktopBridge()?.workspace).toBeDefined();
    const bar = byTestId('titlebar');
    expect(bar.hasAttribute('data-velkor-drag-region')).toBe(true);
    expect(bar.querySelector('img')?.getAttribute('src')).toBe('/icon.svg');
    expect(bar.textContent).toContain('Velkor Desktop');
    // No stored session: the gate locks and the login dialog is forced open.
    expect(byTestId('app-main').textContent).toContain('Faça login para continuar');
    expect(byTestId('login-dialog').textContent).toContain('Entrar no Velkor Desktop');
    for (const id of ['titlebar-minimize', 'titlebar-maximize', 'titlebar-close']) {
      expect(byTestId(id).closest('[data-velkor-no-drag]')).not.toBeNull();
    }

    const maximize = byTestId('titlebar-maximize');
    expect(maximize.title).toBe('Maximizar');
    fake.windowOps.length = 0;
    await act(async () => {
      maximize.click();
      await flush();
    });
    expect(fake.windowOps).toEqual(['toggleMaximize', 'isMaximized']);
    expect(maximize.title).toBe('Restaurar');

    await act(async () => {
      byTestId('titlebar-minimize').click();
      byTestId('titlebar-close').click();
      await flush();
    });
    expect(fake.windowOps.slice(2)).toEqual(['minimize', 'close']);
    act(() => root.unmount());
  });

  it('keeps working when a window operation fails', async () => {
    document.body.innerHTML = '<div id="root"></div>';
    fake.windowAnswer = async () => {
      throw 'janela indisponível';
    };
    const root = await act(async () => mountDesktopApp());
    await act(async () => {
      byTestId('titlebar-maximize').click();
      await flush();
    });
    expect(byTestId('titlebar-maximize').title).toBe('Maximizar');
    act(() => root.unmount());
  });
});
