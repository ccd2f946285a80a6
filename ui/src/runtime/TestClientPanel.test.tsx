import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { TestClientPanel } from './TestClientPanel';

afterEach(cleanup);

describe('TestClientPanel', () => {
  const handlers = () => ({ onClose: vi.fn(), onRun: vi.fn(), onOpenLog: vi.fn<(path: string) => void>() });

  it('shows the empty log and no log button before a run', () => {
    render(<TestClientPanel open running={false} lines={[]} logPath={null} {...handlers()} />);
    expect(screen.getByTestId('test-client-log').textContent).toBe('Sem logs ainda.');
    expect(screen.queryByRole('button', { name: 'Abrir log' })).toBeNull();
  });

  it('shows the run lines in order, disables the run while running and opens the log path', () => {
    const h = handlers();
    render(
      <TestClientPanel
        open
        running
        lines={['[queue] Iniciando Run Test Client...', '[run] gradlew runClient']}
        logPath="/tmp/client.log"
        {...h}
      />,
    );
    expect(screen.getByTestId('test-client-log').textContent).toBe(
      '[queue] Iniciando Run Test Client...\n[run] gradlew runClient',
    );
    expect((screen.getByRole('button', { name: 'Executando...' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Abrir log' }));
    expect(h.onOpenLog).toHaveBeenCalledWith('/tmp/client.log');
    expect(screen.getByText('Log: /tmp/client.log')).toBeTruthy();
  });
});
