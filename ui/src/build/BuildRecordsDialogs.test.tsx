import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { BuildHistoryEntry } from '../stores/buildHistory';
import type { BuildTelemetryEntry } from '../stores/buildTelemetry';
import { BuildHistoryModal, ProjectHealthModal, TelemetryModal, trendBarWidth } from './BuildRecordsDialogs';
import { formatDuration } from './duration';

afterEach(cleanup);

describe('formatDuration', () => {
  it.each([
    [undefined, '-'],
    [0, '-'],
    [-5, '-'],
    [999, '999ms'],
    [1500, '1.5s'],
    [59_940, '59.9s'],
    [61_500, '1m 02s'],
    [119_600, '2m 00s'],
    [3_725_000, '62m 05s'],
  ])('%s ms → %s', (ms, text) => {
    expect(formatDuration(ms)).toBe(text);
  });
});

const build = (fields: Partial<BuildHistoryEntry>): BuildHistoryEntry => ({
  id: `build-${fields.startedAt}`,
  startedAt: 0,
  status: 'success',
  version: '1.21.11',
  loader: 'Fabric',
  modid: 'gems',
  modName: 'Gems',
  message: '',
  phase: 'done',
  ...fields,
});

describe('BuildHistoryModal', () => {
  const props = () => ({
    open: true,
    onClose: vi.fn(),
    onClear: vi.fn(),
    onRebuild: vi.fn(),
    onCopyCause: vi.fn<(entry: BuildHistoryEntry) => void>(),
    onOpenLog: vi.fn<(entry: BuildHistoryEntry) => void>(),
  });

  it('lists entries newest first with their cause, log and the actions each has', () => {
    const handlers = props();
    const failed = build({
      startedAt: 2000,
      status: 'failed',
      durationMs: 61_500,
      mainCause: 'cannot find symbol Item',
      logPath: '/tmp/build.log',
      message: 'Falha no build',
    });
    render(<BuildHistoryModal {...handlers} entries={[build({ startedAt: 1000, durationMs: 999 }), failed]} />);
    expect(screen.getByText('Total: 2')).toBeTruthy();
    const rows = screen.getAllByTestId('build-history-entry');
    expect(rows[0].textContent).toContain('Causa principal: cannot find symbol Item');
    expect(rows[0].textContent).toContain('Log: /tmp/build.log');
    expect(rows[0].textContent).toContain('duração: 1m 02s');
    expect(rows[1].textContent).toContain('duração: 999ms');
    expect(within(rows[1]).queryByRole('button')).toBeNull();
    fireEvent.click(within(rows[0]).getByRole('button', { name: 'Copiar causa' }));
    fireEvent.click(within(rows[0]).getByRole('button', { name: 'Abrir log' }));
    expect(handlers.onCopyCause).toHaveBeenCalledWith(failed);
    expect(handlers.onOpenLog).toHaveBeenCalledWith(failed);
  });

  it('shows the empty state, and nothing at all while closed', () => {
    const { rerender, container } = render(<BuildHistoryModal {...props()} entries={[]} />);
    expect(screen.getByText('Nenhum build registrado ainda.')).toBeTruthy();
    rerender(<BuildHistoryModal {...props()} open={false} entries={[]} />);
    expect(container.innerHTML).toBe('');
  });
});

describe('TelemetryModal', () => {
  const DAY = 86_400_000;
  const now = Date.UTC(2026, 11, 16, 12);
  const event = (age: number, code: string, mainCause = ''): BuildTelemetryEntry => ({
    id: `t-${age}-${code}`,
    timestamp: now - age,
    version: '1.21.11',
    loader: 'Fabric',
    code,
    mainCause,
    message: 'build falhou',
  });

  it('counts the last 14 days only, while the recent events list every event', () => {
    const events = [event(0, 'JAR_BUILD_GRADLE'), event(DAY, '', 'cannot find symbol'), event(15 * DAY, 'OLD')];
    render(<TelemetryModal open events={events} onClose={vi.fn()} onClear={vi.fn()} now={now} />);
    expect(screen.getAllByTestId('telemetry-cause').map((li) => li.textContent)).toEqual([
      'JAR_BUILD_GRADLE 1',
      'cannot find symbol 1',
    ]);
    const days = screen.getAllByTestId('telemetry-day');
    expect(days).toHaveLength(14);
    expect(days[13].textContent).toBe('2026-12-161');
    expect(screen.getAllByTestId('telemetry-event').map((li) => li.lastChild?.textContent)).toEqual([
      'JAR_BUILD_GRADLE',
      'cannot find symbol',
      'OLD',
    ]);
  });

  it('caps a day bar at full width', () => {
    expect([1, 7, 8].map(trendBarWidth)).toEqual([14, 98, 100]);
  });
});

describe('ProjectHealthModal', () => {
  it('shows the tiles and one card per issue in order', () => {
    render(
      <ProjectHealthModal
        open
        onClose={vi.fn()}
        report={{
          score: 55,
          checksTotal: 6,
          checksPassed: 4,
          issues: [
            { id: 'a', category: 'preflight', severity: 'error', title: 'Java ausente', detail: 'Instale Java 21' },
            { id: 'b', category: 'sync', severity: 'warning', title: 'Fila offline', detail: '2 pendentes' },
          ],
        }}
      />,
    );
    expect(screen.getByTestId('health-score').textContent).toBe('55');
    expect(screen.getByText('4/6')).toBeTruthy();
    expect(screen.getAllByTestId('health-issue').map((card) => card.className)).toEqual([
      'records__entry records__issue--error',
      'records__entry records__issue--pending',
    ]);
  });
});
