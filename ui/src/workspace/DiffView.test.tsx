import { act } from 'react';
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DiffView, SPLIT_MIN_WIDTH } from './DiffView';

afterEach(cleanup);

async function show(before: string, after: string, path?: string) {
  render(<DiffView before={before} after={after} path={path} />);
  // The viewer computes its rows after it first shows.
  await act(async () => {});
  const texts = (selector: string) => [...document.querySelectorAll(selector)].map((cell) => cell.textContent);
  return {
    removed: texts('td.left del'),
    added: texts('td.right ins'),
    note: screen.queryByTestId('diff-view-form-only'),
  };
}

describe('the difference view', () => {
  it('shows every line side by side, the changed ones removed on the left and added on the right', async () => {
    const view = await show('a\nb\nc\n', 'a\nB\nc\nd\n');
    expect(view.removed).toEqual(['b']);
    expect(view.added).toEqual(['B', 'd']);
    expect(screen.getByTestId('diff-view').textContent).toContain('c');
    expect(view.note).toBeNull();
  });

  it.each([
    ['keys reordered and quoted', 'config.yml', 'a: 1\nb: [x, y]\n', "b:\n  - 'x'\n  - y\na: 1 # um\n", true],
    ['a value changed', 'config.yaml', 'a: 1\n', 'a: 2\n', false],
    ['a text that is not YAML', 'config.yml', 'a: 1\n', 'a: [1\n', false],
    ['the same data outside a YAML file', 'data.json', '{"a":1}', '{ "a": 1 }', false],
  ])('says only the form changed for YAML read as the same data: %s', async (_label, path, before, after, formOnly) => {
    const view = await show(before, after, path);
    expect(view.note !== null).toBe(formOnly);
    expect(view.removed.length).toBeGreaterThan(0);
  });

  it('heads each side with its title when given one', async () => {
    render(<DiffView before="a" after="b" titles={{ before: 'Versão anterior', after: 'Versão atual' }} />);
    await act(async () => {});
    const heads = [...document.querySelectorAll('[data-testid=diff-view] pre')].map((cell) => cell.textContent);
    expect(heads.slice(0, 2)).toEqual(['Versão anterior', 'Versão atual']);
  });

  it.each([
    ['wide enough for two sides', SPLIT_MIN_WIDTH, 'split', ['Antes', 'Depois']],
    ['too narrow for two', SPLIT_MIN_WIDTH - 1, 'unified', ['− Antes   + Depois']],
  ])('lays the sides out by its width: %s', async (_label, width, layout, heads) => {
    vi.stubGlobal(
      'ResizeObserver',
      class {
        observe() {}
        disconnect() {}
      },
    );
    const clientWidth = vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(width);
    try {
      render(<DiffView before={'a\nb\n'} after={'a\nc\n'} titles={{ before: 'Antes', after: 'Depois' }} />);
      await act(async () => {});
      const view = screen.getByTestId('diff-view');
      expect(view.dataset.layout).toBe(layout);
      const titles = [...view.querySelectorAll('pre')].slice(0, heads.length).map((cell) => cell.textContent);
      expect(titles).toEqual(heads);
      // Both sides' lines are there either way.
      expect(view.textContent).toContain('b');
      expect(view.textContent).toContain('c');
    } finally {
      clientWidth.mockRestore();
      vi.unstubAllGlobals();
    }
  });
});
