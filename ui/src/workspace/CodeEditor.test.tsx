import { act, useState } from 'react';
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CodeEditor, createLongestLine } from './CodeEditor';

afterEach(cleanup);

function Holder({ start, path }: { start: string; path: string }) {
  const [value, setValue] = useState(start);
  return <CodeEditor value={value} path={path} onChange={setValue} />;
}

const area = () => document.querySelector<HTMLTextAreaElement>('[data-testid="code-editor"]')!;
const paintedLines = () => [...document.querySelectorAll('.code-editor__line')];

function type(value: string) {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(area(), value);
    area().dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('the code editor', () => {
  it('paints one line per line of the text, a last empty one included, in the grammar of the path', () => {
    render(<Holder start={'class A {\n  int a;\n}\n'} path="src/A.java" />);
    expect(paintedLines().map((line) => line.textContent)).toEqual(['class A {\n', '  int a;\n', '}\n', '\n']);
    expect(document.querySelector('pre.language-java .token.keyword')?.textContent).toBe('class');
    expect(area().getAttribute('wrap')).toBe('off');
  });

  it('redraws only the line an edit changed, and few when a line comes in above the others', () => {
    const start = Array.from({ length: 250 }, (_, i) => `int v${i} = ${i};`).join('\n');
    render(<Holder start={start} path="src/A.java" />);
    const before = paintedLines();
    const lines = start.split('\n');
    lines[200] = 'int v200 = 0;';
    type(lines.join('\n'));
    const afterEdit = paintedLines();
    expect(afterEdit.filter((line, index) => line !== before[index]).map((line) => line.textContent)).toEqual([
      'int v200 = 0;\n',
    ]);
    lines.splice(10, 0, '// novo');
    type(lines.join('\n'));
    const afterInsert = paintedLines();
    expect(afterInsert).toHaveLength(251);
    // The new line, and the last line of each run of lines below it, pushed into the next run: far fewer than
    // the 240 lines that moved down.
    const fresh = afterInsert.filter((line) => !afterEdit.includes(line)).map((line) => line.textContent);
    expect(fresh).toContain('// novo\n');
    expect(fresh.length).toBeLessThanOrEqual(3);
    expect(afterInsert.map((line) => line.textContent).join('')).toBe(`${lines.join('\n')}\n`);
  });

  it('shows a text changed from outside, and never rewrites the file under its area on a change', () => {
    const { rerender } = render(<CodeEditor value={'class A {}\n'} path="src/A.java" onChange={() => {}} />);
    const under = area().firstChild;
    rerender(<CodeEditor value={'class B {}\n'} path="src/A.java" onChange={() => {}} />);
    expect(area().value).toBe('class B {}\n');
    expect(paintedLines().map((line) => line.textContent)).toEqual(['class B {}\n', '\n']);
    expect(area().firstChild).toBe(under);
    expect(under?.textContent).toBe('class A {}\n');
  });

  it('indents with two spaces on Tab and keeps each file its own undo history', () => {
    const { rerender } = render(<CodeEditor value="ab" path="a.txt" onChange={() => {}} />);
    const first = area();
    rerender(<CodeEditor value="cd" path="b.txt" onChange={() => {}} />);
    expect(area()).not.toBe(first);
    expect(area().value).toBe('cd');

    render(<Holder start="x" path="c.txt" />);
    const field = document.querySelectorAll<HTMLTextAreaElement>('[data-testid="code-editor"]')[1];
    act(() => {
      field.setSelectionRange(0, 0);
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab', bubbles: true }));
    });
    expect(field.value).toBe('  x');
  });

  it.each([
    ['{', 219, true],
    ['"', 222, true],
    ['(', 57, true],
    ['`', 192, false],
  ])('replaces a selection with a typed %s, the caret after it', (key, keyCode, shiftKey) => {
    render(<Holder start={'{"a": 1}'} path="a.json" />);
    act(() => {
      area().setSelectionRange(0, area().value.length);
      area().dispatchEvent(new KeyboardEvent('keydown', { key, keyCode, shiftKey, bubbles: true, cancelable: true }));
    });
    expect(area().value).toBe(key);
    expect([area().selectionStart, area().selectionEnd]).toEqual([1, 1]);
  });

  it('paints only the runs of lines in sight of a long file, the rest kept as space of their height', () => {
    // A layout: the scroller shows 20 lines of 19.5 px.
    const height = vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (
      this: HTMLElement,
    ) {
      return this.classList.contains('code-viewer__body') ? 390 : 0;
    });
    const style = window.getComputedStyle;
    const computed = vi
      .spyOn(window, 'getComputedStyle')
      .mockImplementation((element, pseudo) =>
        element instanceof HTMLPreElement ? ({ lineHeight: '19.5px' } as CSSStyleDeclaration) : style(element, pseudo),
      );
    try {
      const text = Array.from({ length: 1000 }, (_, i) => `int v${i} = ${i};`).join('\n');
      const { container } = render(
        <div className="code-viewer__body">
          <Holder start={text} path="src/A.java" />
        </div>,
      );
      const lines = () => paintedLines().map((line) => line.textContent);
      const spaces = () =>
        [...container.querySelectorAll<HTMLElement>('.code-editor__space')].map((space) => space.style.height);
      // At the top: the first run and the one below it.
      expect(lines()).toHaveLength(200);
      expect(lines()[0]).toBe('int v0 = 0;\n');
      expect(spaces()).toEqual([`${800 * 19.5}px`]);

      // Scrolled to line 500 (lines 499 to 519 in sight, in the runs from 400 and 500): those runs and one more on
      // each side, with the space above and below.
      const scroller = container.querySelector<HTMLElement>('.code-viewer__body')!;
      act(() => {
        scroller.scrollTop = 500 * 19.5;
        scroller.dispatchEvent(new Event('scroll'));
      });
      expect(lines()[0]).toBe('int v300 = 300;\n');
      expect(lines()).toHaveLength(400);
      expect(spaces()).toEqual([`${300 * 19.5}px`, `${300 * 19.5}px`]);
      // An edit there paints as before; the text area holds the whole file.
      const edited = text.replace('int v450 = 450;', 'int v450 = 0;');
      type(edited);
      expect(lines()).toContain('int v450 = 0;\n');
      expect(area().value).toBe(edited);
    } finally {
      height.mockRestore();
      computed.mockRestore();
    }
  });

  it.each([
    ['the longest line', 'ab\nabcdef\nabc', 6],
    ['a tab as two columns', '\tab', 4],
    ['a wide character as two', 'ação 日本', 9],
    ['nothing', '', 0],
  ])('is as wide as %s', (_name, text, columns) => {
    expect(createLongestLine()(text.split('\n'))).toBe(columns);
  });

  it('measures again as lines grow, shrink, come and go', () => {
    const longest = createLongestLine();
    const lines = ['a', 'abcdef', 'abc', 'ab'];
    expect(longest(lines)).toBe(6);
    expect(longest(['a', 'abcdefgh', 'abc', 'ab'])).toBe(8);
    expect(longest(['a', 'ab', 'abc', 'ab'])).toBe(3);
    expect(longest(['a', 'abc', 'ab', 'abcd'])).toBe(4);
    expect(longest(['\t\t日本', 'a'])).toBe(8);
    expect(longest([])).toBe(0);
  });
});
