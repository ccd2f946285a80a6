import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { clearDesktopGlobals } from '../bridge/testing/globals';
import { installFakeNative, type FakeNative } from './testing/fakeNative';

let native: FakeNative;

beforeEach(() => {
  native = installFakeNative();
});

afterEach(() => {
  cleanup();
  clearDesktopGlobals();
});

it('the hooks show the loaded stores and re-render on every change', async () => {
  native.state.set(
    'build-history-v1',
    JSON.stringify({ entries: [{ id: 'build-a', startedAt: 1, modName: 'Antigo' }] }),
  );
  vi.resetModules();
  const { useBuildHistory, useOfflineQueue } = await import('./hooks');
  const history = await import('./buildHistory');
  const queue = await import('./offlineQueue');
  function Panel() {
    const builds = useBuildHistory();
    const { pendingCount } = useOfflineQueue('user-ana');
    return <p data-testid="panel">{`${builds.map((b) => b.modName).join(',')}|${pendingCount}`}</p>;
  }
  render(<Panel />);
  await act(async () => undefined);
  expect(screen.getByTestId('panel').textContent).toBe('Antigo|0');
  await act(async () => {
    await history.startBuildHistoryEntry({ version: 'v', loader: 'l', modid: 'm', modName: 'Novo', message: '' });
    await queue.enqueueChatMessage({ sessionId: 's', role: 'user', content: 'oi', timestamp: 1 }, 'user-ana');
    // Another account's item waits for that account.
    await queue.enqueueChatMessage({ sessionId: 's', role: 'user', content: 'olá', timestamp: 2 }, 'user-bia');
  });
  expect(screen.getByTestId('panel').textContent).toBe('Novo,Antigo|1');
});
