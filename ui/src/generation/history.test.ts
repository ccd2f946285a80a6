import { describe, expect, it } from 'vitest';
import { NAMED_PATHS_PER_KIND, historyEntryText, restoreQuestion } from './history';
import type { PageMod } from './types';

const NOW = new Date(2025, 4, 20, 15, 0, 0).getTime();
const EARLIER_TODAY = new Date(2025, 4, 20, 9, 30, 5).getTime();
const YESTERDAY = new Date(2025, 4, 19, 9, 30, 5).getTime();
const mod = (patch: Partial<PageMod>): PageMod => ({
  name: 'Ruby',
  modid: 'ruby',
  description: '',
  files: [],
  ...patch,
});

describe('historyEntryText', () => {
  const time = new Date(EARLIER_TODAY).toLocaleTimeString();
  it.each<[string, Partial<PageMod>, string]>([
    [
      'what was asked',
      { timestamp: EARLIER_TODAY, request: '  adicione uma espada ' },
      `${time} — "adicione uma espada"`,
    ],
    [
      'a long request, shortened',
      { timestamp: EARLIER_TODAY, request: 'x'.repeat(80) },
      `${time} — "${'x'.repeat(59)}…"`,
    ],
    [
      'the description of a version no request made',
      { timestamp: EARLIER_TODAY, description: 'Um mod que adiciona rubis e ferramentas de rubi ao jogo' },
      `${time} — Um mod que adiciona rubis e ferramentas ...`,
    ],
    ['a blank request as none', { timestamp: EARLIER_TODAY, request: ' ', description: 'd' }, `${time} — d...`],
    ['no time rather than the time of drawing it', { request: 'pedido' }, '"pedido"'],
    [
      'the date of an entry of another day',
      { timestamp: YESTERDAY, request: 'pedido' },
      `${new Date(YESTERDAY).toLocaleString()} — "pedido"`,
    ],
  ])('shows %s', (_case, patch, text) => {
    expect(historyEntryText(mod(patch), NOW)).toBe(text);
  });
});

describe('restoreQuestion', () => {
  const files = (count: number, prefix: string) =>
    Array.from({ length: count }, (_, i) => ({ path: `${prefix}/f${String(i).padStart(2, '0')}.txt`, content: 'x' }));

  it('names a few paths of each kind and counts the rest', () => {
    const current = mod({ files: [...files(10, 'gone'), { path: 'kept.txt', content: 'now' }] });
    const entry = mod({ timestamp: EARLIER_TODAY, files: [{ path: 'kept.txt', content: 'then' }] });
    const lines = restoreQuestion(current, entry, NOW).split('\n');
    expect(lines[0]).toBe(`Restaurar a versão de ${new Date(EARLIER_TODAY).toLocaleTimeString()}?`);
    const removed = lines.indexOf('Arquivos removidos (10):');
    expect(lines.slice(removed + 1, removed + 2 + NAMED_PATHS_PER_KIND)).toEqual([
      ...files(NAMED_PATHS_PER_KIND, 'gone').map((file) => `  ${file.path}`),
      `  … e mais ${10 - NAMED_PATHS_PER_KIND}.`,
    ]);
    expect(lines).toContain('Arquivos alterados (1):');
    expect(lines).not.toContain('Arquivos adicionados (0):');
    expect(lines.at(-1)).toBe('A versão atual fica no Histórico: escolhê-la desfaz a restauração.');
  });

  it('says so when no file changes, and restores over no mod as adding every file', () => {
    const entry = mod({ timestamp: EARLIER_TODAY, files: files(2, 'a') });
    expect(restoreQuestion(mod({ files: files(2, 'a') }), entry, NOW)).toContain('\nNenhum arquivo muda.\n');
    expect(restoreQuestion(null, entry, NOW)).toContain('Arquivos adicionados (2):\n  a/f00.txt\n  a/f01.txt\n');
  });
});
