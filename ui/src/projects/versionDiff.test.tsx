import { act, cleanup, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ModFilePayload } from '../bridge/records';
import type { PageMod } from '../mod/types';
import { diffFileSets, diffSources, previewSides, restoreFromSource, shortenPreview } from './versionDiff';
import { useCloudVersions, VersionDiffModal } from './VersionDiffModal';
import type { CloudVersionLike } from './versionDiff';

afterEach(cleanup);

const f = (path: string, content: string): ModFilePayload => ({ path, content });
const working = (files: ModFilePayload[]): PageMod => ({
  name: 'Gems',
  modid: 'gems',
  description: '',
  files,
  timestamp: 5,
});

describe('diffFileSets', () => {
  it('lists added, removed and modified paths in locale order with sizes, later duplicates winning', () => {
    const diff = diffFileSets(
      [f('b.txt', 'same'), f('src\\A.java', 'a\r\nb'), f('gone.txt', 'xyz'), f('dup.txt', 'old'), f('dup.txt', 'new')],
      [f('b.txt', 'same'), f('src/A.java', 'a\nb'), f('new.txt', 'hello'), f('dup.txt', 'new')],
    );
    expect(diff.entries.map((e) => [e.path, e.changeType, e.leftSize, e.rightSize])).toEqual([
      ['gone.txt', 'removed', 3, 0],
      ['new.txt', 'added', 0, 5],
      ['src/A.java', 'modified', 4, 3],
    ]);
    expect([diff.added, diff.removed, diff.modified, diff.total]).toEqual([1, 1, 1, 3]);
  });

  it('gives sizes in bytes: a binary file’s decoded ones, a text’s in UTF-8', () => {
    // 616 bytes of a PNG are 824 characters of Base64.
    const png = btoa(String.fromCharCode(...Array.from({ length: 616 }, (_, i) => i % 256)));
    expect(png.length).toBe(824);
    const diff = diffFileSets(
      [f('icon.png', png), f('lang.json', '"é"'), f('dados.bin', `data:application/octet-stream;base64,${btoa('ab')}`)],
      [f('icon.png', btoa('x')), f('lang.json', '"e"'), f('dados.bin', 'data:application/octet-stream;base64,')],
    );
    expect(diff.entries.map((e) => [e.path, e.leftSize, e.rightSize])).toEqual([
      ['dados.bin', 2, 0],
      ['icon.png', 616, 1],
      ['lang.json', 4, 3],
    ]);
  });
});

describe('previewSides', () => {
  const script = (version: string) =>
    [
      'plugins {',
      "    id 'fabric-loom' version '1.14-SNAPSHOT'",
      '}',
      ...Array.from({ length: 20 }, (_, i) => `// linha ${i + 1}`),
      'dependencies {',
      `    modImplementation "net.fabricmc:fabric-loader:${version}"`,
      '}',
      ...Array.from({ length: 20 }, (_, i) => `// fim ${i + 1}`),
    ].join('\n');
  const entry = (left: string, right: string, binary = false) => ({
    ...diffFileSets([f(binary ? 'a.png' : 'build.gradle', left)], [f(binary ? 'a.png' : 'build.gradle', right)])
      .entries[0],
  });

  it('shows a changed text’s difference, not its first and last lines', () => {
    const { left, right } = previewSides(entry(script('0.18.2'), script('0.18.4')));
    expect(left.split('\n')).toEqual([
      ' // linha 19',
      ' // linha 20',
      ' dependencies {',
      '-    modImplementation "net.fabricmc:fabric-loader:0.18.2"',
      ' }',
      ' // fim 1',
      ' // fim 2',
    ]);
    expect(right).toContain('+    modImplementation "net.fabricmc:fabric-loader:0.18.4"');
    expect(right).not.toContain('0.18.2');
    expect(left).not.toContain('plugins');
  });

  it('puts "..." between the hunks and names a binary file’s size', () => {
    const a = script('1').replace('// linha 1\n', '// linha um\n');
    expect(previewSides(entry(a, script('2'))).left.split('\n...\n')).toHaveLength(2);
    expect(previewSides(entry(btoa('abcd'), btoa('ab'), true))).toEqual({
      left: '(arquivo binário de 4 bytes)',
      right: '(arquivo binário de 2 bytes)',
    });
  });
});

describe('shortenPreview', () => {
  const lines = (n: number, eol = '\n') => Array.from({ length: n }, (_, i) => `l${i + 1}`).join(eol);
  it.each([
    [lines(16), lines(16)],
    [
      lines(17),
      [...'12345678']
        .map((n) => `l${n}`)
        .concat('...', ['l11', 'l12', 'l13', 'l14', 'l15', 'l16', 'l17'])
        .join('\n'),
    ],
    [lines(17, '\r\n'), `${lines(8)}\n...\n${['l11', 'l12', 'l13', 'l14', 'l15', 'l16', 'l17'].join('\n')}`],
  ])('%#', (text, preview) => expect(shortenPreview(text)).toBe(preview));
});

describe('restoreFromSource', () => {
  const mod = working([f('keep.txt', 'k'), f('change.txt', 'mine'), f('drop.txt', 'd')]);
  const right = [f('change.txt', 'theirs'), f('extra.txt', 'e'), f('keep.txt', 'other')];

  it.each([
    [[], ['keep.txt', 'change.txt', 'drop.txt'], 0, 0],
    [['change.txt'], ['keep.txt', 'change.txt', 'drop.txt'], 1, 0],
    [['drop.txt', 'extra.txt', 'change.txt'], ['keep.txt', 'change.txt', 'extra.txt'], 2, 1],
    [['missing-everywhere.txt'], ['keep.txt', 'change.txt', 'drop.txt'], 0, 0],
  ])('selected %j', (selected, paths, restored, removed) => {
    const result = restoreFromSource(mod, right, selected);
    expect(result.mod.files.map((file) => file.path)).toEqual(paths);
    expect([result.restored, result.removed]).toEqual([restored, removed]);
  });

  it('takes the right side content and a new time, leaving the working copy object alone', () => {
    const result = restoreFromSource(mod, right, ['change.txt']);
    expect(result.mod.files[1].content).toBe('theirs');
    expect(result.mod.timestamp).not.toBe(5);
    expect(mod.files[1].content).toBe('mine');
  });
});

describe('diffSources', () => {
  it('orders working copy, snapshots newest first, cloud versions newest first', () => {
    const sources = diffSources(
      working([]),
      [
        { id: 's1', createdAt: 1000, source: 'create' },
        { id: 's2', createdAt: 3000, source: 'autosave' },
      ],
      new Map([['s2', [f('a', '1')]]]),
      [
        { id: 'c1', version_number: '1.0.0', created_at: '2026-01-01T00:00:00Z' },
        { id: 'c2', version_number: '1.1.0', created_at: Date.UTC(2026, 5, 1) },
      ],
    );
    expect(sources.map((s) => s.id)).toEqual(['working', 'local:s2', 'local:s1', 'cloud:c2', 'cloud:c1']);
    expect(sources[0].label).toBe('Working copy (gems)');
    expect(sources[1].label).toMatch(/^Local .+ \(autosave\)$/);
    expect(sources[3].label).toMatch(/^Cloud 1\.1\.0 \(.+\)$/);
    expect(sources[2].files).toBeNull();
  });
});

describe('VersionDiffModal', () => {
  const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
  const base = {
    open: true,
    cloudVersions: [],
    cloudLoading: false,
    onClose: vi.fn(),
  };

  it('with only a working copy names it on both sides and finds no difference', () => {
    render(
      <VersionDiffModal
        {...base}
        mod={working([f('a', '1')])}
        snapshots={[]}
        readSnapshot={vi.fn()}
        onApply={vi.fn()}
      />,
    );
    expect((screen.getByTestId('version-diff-right') as HTMLSelectElement).value).toBe('working');
    expect(screen.getByText('Nenhuma diferença entre as fontes selecionadas.')).toBeTruthy();
    expect(screen.queryByText('Carregando versões cloud...')).toBeNull();
  });

  it('reads the snapshot through its own read, selects every change and restores the kept selection', async () => {
    const readSnapshot = vi.fn(async (id: string) => (id === 's1' ? [f('a.txt', 'old'), f('b.txt', 'b')] : null));
    const onApply = vi.fn();
    render(
      <VersionDiffModal
        {...base}
        mod={working([f('a.txt', 'new'), f('c.txt', 'c')])}
        snapshots={[{ id: 's1', createdAt: 1, source: 'create' }]}
        readSnapshot={readSnapshot}
        onApply={onApply}
      />,
    );
    await settle();
    expect(readSnapshot).toHaveBeenCalledWith('s1');
    expect(screen.getByTestId('version-diff-summary').textContent).toBe('Diferenças: 3 | +1 / -1 / ~1');
    expect(screen.getByTestId('version-diff-preview').textContent).toContain('Preview: a.txt');
    fireEvent.click(screen.getByRole('checkbox', { name: 'c.txt' }));
    fireEvent.click(screen.getByRole('button', { name: 'Restaurar selecionados' }));
    const [mod, restored, removed] = onApply.mock.calls[0];
    expect(mod.files).toEqual([f('a.txt', 'old'), f('c.txt', 'c'), f('b.txt', 'b')]);
    expect([restored, removed]).toEqual([2, 0]);
  });
});

describe('useCloudVersions', () => {
  function pending() {
    const answers = new Map<string, (versions: CloudVersionLike[]) => void>();
    const list = vi.fn((id: string) => new Promise<CloudVersionLike[]>((resolve) => answers.set(id, resolve)));
    return { list, answer: (id: string, versions: CloudVersionLike[]) => act(async () => answers.get(id)?.(versions)) };
  }

  it('loads on open, and drops an answer that comes after the dialog closed or the project changed', async () => {
    const { list, answer } = pending();
    const { result, rerender } = renderHook(({ open, id }) => useCloudVersions(open, id, list), {
      initialProps: { open: true, id: ' p1 ' as string | null },
    });
    expect(result.current).toEqual({ versions: [], loading: true });
    expect(list).toHaveBeenCalledWith('p1');
    rerender({ open: true, id: 'p2' });
    await answer('p1', [{ id: 'late' }]);
    expect(result.current).toEqual({ versions: [], loading: true });
    await answer('p2', [{ id: 'v2' }]);
    expect(result.current).toEqual({ versions: [{ id: 'v2' }], loading: false });

    rerender({ open: false, id: 'p2' });
    rerender({ open: true, id: 'p2' });
    expect(result.current.loading).toBe(true);
    rerender({ open: false, id: 'p2' });
    await answer('p2', [{ id: 'after-close' }]);
    expect(result.current).toEqual({ versions: [], loading: false });
  });

  it('asks nothing without a project id', () => {
    const { list } = pending();
    const { result } = renderHook(() => useCloudVersions(true, '  ', list));
    expect(result.current).toEqual({ versions: [], loading: false });
    expect(list).not.toHaveBeenCalled();
  });
});
