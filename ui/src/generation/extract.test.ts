import { afterEach, describe, expect, it, vi } from 'vitest';
import { extractModJson, validateGeneratedMod } from './extract';
import { checkModPath } from './paths';

afterEach(() => vi.restoreAllMocks());

describe('extractModJson', () => {
  const mod = '{"name":"A","files":[{"path":"a","content":"{x}"}]}';
  const cases: Array<[string, string, string]> = [
    ['a leading object followed by prose', `${mod}\n\nEspero que goste! {fim}`, mod],
    ['a byte-order mark and blanks before the object', `\uFEFF  \n${mod}  `, mod],
    ['braces inside strings counted too', '{"name":"}","files":[]} resto', '{"name":"}'],
    ['an object that never closes, whole', '{"name":"A","files":[', '{"name":"A","files":['],
    ['prose around a fenced json block', `Aqui:\n\`\`\`json\n${mod}\n\`\`\`\nFim.`, mod],
    ['a fence without the json word', `Veja:\n\`\`\`\n  ${mod}  \n\`\`\``, mod],
    [
      'a fenced block not starting with "{" falls through to the greedy match',
      'Lista:\n```\n[1]\n```\nE o mod: {"name": "B", "x": {"y": 1}, "files": [ {"path":"p","content":"c"} ] } e depois } solto',
      '{"name": "B", "x": {"y": 1}, "files": [ {"path":"p","content":"c"} ] }',
    ],
    [
      'the greedy match runs to the last "]" followed by "}"',
      'texto {"name":"C","files":[{"path":"a","content":"b"}]} meio {"files":[]} fim',
      '{"name":"C","files":[{"path":"a","content":"b"}]} meio {"files":[]}',
    ],
    ['first "{" to last "}" otherwise', 'antes {a} meio {b} depois', '{a} meio {b}'],
  ];
  it.each(cases)('finds %s', (_label, answer, expected) => {
    expect(extractModJson(answer)).toBe(expected);
  });

  it('fails with its two texts', () => {
    for (const answer of [undefined, null, 42, '']) {
      expect(() => extractModJson(answer)).toThrow('Resposta vazia ou invalida da IA');
    }
    for (const answer of ['sem json aqui', '} antes {', '   ']) {
      expect(() => extractModJson(answer)).toThrow('Nao foi possivel encontrar JSON valido na resposta da IA');
    }
  });

  it('stays linear on a long answer full of braces and no mod', () => {
    const answer = `x${'{"name":"n" '.repeat(20000)}`;
    const started = performance.now();
    expect(() => extractModJson(answer)).toThrow();
    expect(performance.now() - started).toBeLessThan(1000);
  });
});

describe('validateGeneratedMod', () => {
  it('parses, keeps extra keys and fills a missing modid from the name', () => {
    const mod = validateGeneratedMod(
      '{"name":"Cool Mod!","extra":1,"files":[{"path":"a","content":"x"},{"path":"b"},"c",{"path":1,"content":"y"}]}',
    );
    expect(mod.modid).toBe('cool_mod_');
    expect((mod as unknown as Record<string, unknown>).extra).toBe(1);
    expect(mod.files).toEqual([{ path: 'a', content: 'x' }]);
    expect(validateGeneratedMod('{"name":"A","modid":"given","files":[{"path":"a","content":""}]}').modid).toBe(
      'given',
    );
  });

  it('words each failure and writes the raw answer to the console', () => {
    const console = vi.spyOn(globalThis.console, 'error').mockImplementation(() => {});
    const cases: Array<[string, string]> = [
      ['{"files":[]}', "Falha ao interpretar resposta da IA: Campo 'name' ausente ou inválido"],
      ['{"name":3,"files":[]}', "Falha ao interpretar resposta da IA: Campo 'name' ausente ou inválido"],
      ['{"name":"A"}', "Falha ao interpretar resposta da IA: Campo 'files' ausente ou não é um array"],
      ['{"name":"A","files":{}}', "Falha ao interpretar resposta da IA: Campo 'files' ausente ou não é um array"],
      ['{"name":"A","files":[]}', 'Falha ao interpretar resposta da IA: O mod não contém nenhum arquivo'],
      [
        '{"name":"A","files":[{"path":"a"},{"content":"b"}]}',
        'Falha ao interpretar resposta da IA: Nenhum arquivo válido encontrado no mod',
      ],
    ];
    for (const [answer, message] of cases) expect(() => validateGeneratedMod(answer)).toThrow(message);
    expect(() => validateGeneratedMod('{"name": }')).toThrow(/^Falha ao interpretar resposta da IA: .+/);
    expect(console).toHaveBeenCalledWith(expect.any(String), '{"name": }');
    // Extraction failures pass up unworded.
    expect(() => validateGeneratedMod('nada')).toThrow(/^Nao foi possivel encontrar JSON valido na resposta da IA$/);
  });
});

describe('checkModPath', () => {
  it.each([
    ['src\\main\\A.java', { ok: true, path: 'src/main/A.java' }],
    ['/etc/passwd', { ok: true, path: 'etc/passwd' }],
    ['a/./b..c/d', { ok: true, path: 'a/./b..c/d' }],
    ['', { ok: false, reason: 'empty' }],
    ['//', { ok: false, reason: 'empty' }],
    ['C:/Windows/x', { ok: false, reason: 'unsafe' }],
    ['a\0b', { ok: false, reason: 'unsafe' }],
    ['src/../../x', { ok: false, reason: 'traversal' }],
    ['..\\x', { ok: false, reason: 'traversal' }],
  ])('%j', (raw, expected) => {
    expect(checkModPath(raw)).toEqual(expected);
  });
});
