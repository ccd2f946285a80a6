import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createShellServices } from './AppShell';
import { ShellProvider } from './context';
import { WebHeader } from './WebHeader';
import { ProjectTab } from './ProjectTab';
import * as actions from './actions';
import { dispatch } from '../lib/store';
import { isDialogOpen } from './dialogHost';

afterEach(cleanup);

function renderHeader() {
  const services = createShellServices();
  render(
    <ShellProvider services={services}>
      <WebHeader />
    </ShellProvider>,
  );
  return services;
}

const mod = { name: 'Gems', modid: 'gems', description: 'joias', files: [{ path: 'a.txt', content: 'a' }] };

describe('WebHeader', () => {
  it('names the product, and shows the mod tools only with a mod', () => {
    const services = renderHeader();
    expect(screen.getByText('Gerador de Mods Minecraft • Ostrel')).toBeTruthy();
    expect(screen.getByRole('img', { name: 'Logo Velkor' })).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Baixar App' }).getAttribute('href')).toBe('/baixar');
    expect(screen.getByText('v1.21.11')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Novo' })).toBeNull();
    act(() => services.store.update({ mod }));
    fireEvent.click(screen.getByRole('button', { name: 'Versões' }));
    expect(isDialogOpen(services.store.getState().dialogs, 'versions')).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Novo' }));
    expect(services.store.getState().mod).toBeNull();
  });

  it('copies the share link of the mod', async () => {
    const writeText = vi.fn(async (_text: string) => undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    const services = renderHeader();
    act(() => services.store.update({ mod }));
    fireEvent.click(screen.getByRole('button', { name: 'Compartilhar' }));
    await act(async () => undefined);
    expect(String(writeText.mock.calls[0]?.[0])).toMatch(/#.+/);
    expect(services.store.getState().toasts.map((toast) => toast.message)).toContain(
      'Link de compartilhamento copiado!',
    );
  });

  it('lists the saved chat sessions and loads the chosen one', () => {
    const services = renderHeader();
    const load = vi.spyOn(services.generation, 'loadChatSession').mockResolvedValue(undefined);
    const session = { id: 's1', mod_name: '', mod_loader: 'Fabric', mod_version: '1.21.1' };
    act(() => services.store.update({ chatSessions: [session] }));
    fireEvent.click(screen.getByRole('button', { name: 'Chats (1)' }));
    expect(screen.getByText('Sessões Salvas')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Sessão sem nome (Fabric 1.21.1)' }));
    expect(load).toHaveBeenCalledWith(session);
  });
});

describe('the web sidebar on a narrow layout', () => {
  it('opens over the workspace from the menu and closes from its backdrop', () => {
    const services = createShellServices();
    render(
      <ShellProvider services={services}>
        <WebHeader />
        <ProjectTab />
      </ShellProvider>,
    );
    const sidebar = () => document.querySelector('[data-testid=web-sidebar]');
    expect(screen.queryByRole('button', { name: 'Menu' })).toBeNull();
    act(() => dispatch(services.store, actions.setNarrowLayout, true));
    expect(sidebar()).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Menu' }));
    expect(sidebar()).not.toBeNull();
    fireEvent.click(screen.getByTestId('web-sidebar-backdrop'));
    expect(sidebar()).toBeNull();
  });
});
