import Prism from 'prismjs';
import { describe, expect, it, vi } from 'vitest';
import { createLineHighlighter, escapeHtml, highlight } from './prism';

/** Each line's HTML as text, and the kinds of token that paint each part of it. */
function painted(html: string[]): { text: string; tokens: string[] }[] {
  return html.map((line) => {
    const host = document.createElement('div');
    host.innerHTML = line;
    const tokens = [...host.querySelectorAll('.token')].map(
      (token) => `${[...token.classList].filter((name) => name !== 'token').join('.')}:${token.textContent}`,
    );
    return { text: host.textContent ?? '', tokens };
  });
}

describe('highlight', () => {
  it('escapes markup in every language and falls back to plain text without a grammar', () => {
    expect(highlight('a < b && c > "d"', '')).toBe('a &lt; b &amp;&amp; c &gt; &quot;d&quot;');
    expect(highlight('<b>', 'nenhuma')).toBe(escapeHtml('<b>'));
    for (const language of ['java', 'groovy', 'bash', 'json', 'properties', 'clike']) {
      const host = document.createElement('div');
      host.innerHTML = highlight('x = "<img src=x onerror=alert(1)>"', language);
      expect(host.querySelector('img')).toBeNull();
      expect(host.textContent).toBe('x = "<img src=x onerror=alert(1)>"');
    }
  });
});

describe('the line highlighter', () => {
  it('keeps block comments and text blocks that span lines in their colour, and nothing after them', () => {
    const source = [
      'int a = 1; /* starts',
      '   still "comment"',
      'ends */ int b = 2;',
      'String s = "/* not a comment";',
      "char c = '\"'; // line comment /*",
      'String t = """',
      '  text // inside',
      '  """; int d;',
    ];
    const lines = painted(createLineHighlighter('java')(source));
    expect(lines.map((line) => line.text)).toEqual(source);
    expect(lines[0].tokens).toContain('comment:/* starts');
    expect(lines[1].tokens).toEqual(['comment:   still "comment"']);
    expect(lines[2].tokens[0]).toBe('comment:ends */');
    expect(lines[2].tokens).toContain('keyword:int');
    expect(lines[3].tokens).toContain('string:"/* not a comment"');
    expect(lines[4].tokens).toContain('comment:// line comment /*');
    expect(lines[5].tokens).toContain('string:"""');
    expect(lines[6].tokens).toEqual(['string:  text // inside']);
    expect(lines[7].tokens[0]).toBe('string:  """');
    expect(lines[7].tokens).toContain('keyword:int');
  });

  it("carries Groovy's ''' strings and nothing from JSON", () => {
    const groovy = ["def s = '''", "  'quoted' /* inside", "''' + x"];
    const lines = painted(createLineHighlighter('groovy')(groovy));
    expect(lines.map((line) => line.text)).toEqual(groovy);
    expect(lines[0].tokens.at(-1)).toBe("string:'''");
    expect(lines[1].tokens).toEqual(["string:  'quoted' /* inside"]);
    expect(lines[2].tokens[0]).toBe("string:'''");
    const json = painted(createLineHighlighter('json')(['{"a": "/*",', '"b": 1}']));
    expect(json[1].tokens).toEqual(['property:"b"', 'operator::', 'number:1', 'punctuation:}']);
  });

  it('highlights again only the lines an edit touched, and those after it whose start changed', () => {
    const highlightLines = createLineHighlighter('java');
    const source = Array.from({ length: 200 }, (_, i) => `int v${i} = ${i};`);
    highlightLines(source);
    const calls = vi.spyOn(Prism, 'highlight');
    const edited = [...source];
    edited[100] = 'int v100 = 1000;';
    highlightLines(edited);
    expect(calls).toHaveBeenCalledTimes(1);
    edited.splice(50, 0, 'int inserted;');
    highlightLines(edited);
    expect(calls).toHaveBeenCalledTimes(2);
    // Opening a comment changes how every later line starts.
    edited[10] = '/* open';
    const lines = painted(highlightLines(edited));
    expect(lines[199].tokens).toEqual([`comment:${edited[199]}`]);
  });

  it('answers after any run of edits what a fresh highlighter answers', () => {
    const pieces = ['int a = 1;', '/* open', 'close */ int b;', 'String s = """', '  text', '""";', '// c /*', ''];
    let seed = 7;
    const random = (n: number) => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed % n;
    };
    const highlightLines = createLineHighlighter('java');
    let lines = Array.from({ length: 60 }, () => pieces[random(pieces.length)]);
    for (let step = 0; step < 300; step++) {
      const next = [...lines];
      const at = random(next.length + 1);
      const kind = random(3);
      if (kind === 0) next.splice(at, 0, pieces[random(pieces.length)]);
      else if (kind === 1 && next.length > 0) next.splice(Math.min(at, next.length - 1), 1 + random(3));
      else next[Math.min(at, next.length - 1)] = pieces[random(pieces.length)];
      lines = next;
      const from = random(lines.length + 1);
      expect(highlightLines(lines, from, from + 20)).toEqual(createLineHighlighter('java')(lines, from, from + 20));
    }
  });
});
