import { act, useState } from 'react';
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { CodeEditor } from './CodeEditor';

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
});
