import { describe, expect, it } from 'vitest';
import { editResultLine, editSummary, removalNote } from './editSummary';

const files = (entries: Record<string, string>) => ({
  files: Object.entries(entries).map(([path, content]) => ({ path, content })),
});

describe('the line that ends an edit', () => {
  it('counts what was added, changed and kept, and never a removal', () => {
    const summary = editSummary(files({ a: '1', b: '2', c: '3' }), files({ a: '1', b: 'dois', d: '4', c: '3' }));
    expect(summary).toEqual({ added: ['d'], changed: ['b'], kept: 2 });
    expect(editResultLine('Gemas', summary)).toBe(
      '✅ Sucesso! Mod "Gemas" atualizado: 1 arquivo adicionado, 1 alterado, 2 mantidos como estavam.',
    );
    expect(editResultLine('Gemas', editSummary(files({ a: '1' }), files({ a: '1' })))).toBe(
      '✅ Mod "Gemas" atualizado: nenhum arquivo mudou (1 mantido).',
    );
  });

  it.each([
    ['apague o README.md', true],
    ['Remova a classe antiga', true],
    ['exclua o arquivo de tradução', true],
    ['delete the recipe', true],
    ['tire o arquivo lang', true],
    ['adicione uma espada de rubi', false],
    ['aumente o dano', false],
  ])('a request to remove files is pointed at "Excluir": %s', (prompt, noted) => {
    expect(removalNote(prompt) !== null).toBe(noted);
  });
});
