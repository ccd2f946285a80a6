import { describe, expect, it } from 'vitest';
import { listModItems, renameFile, reselectFile } from './files';
import { twoFileMod } from './testing/twoFileMod';

describe('renaming and reselecting a file', () => {
  const mod = twoFileMod;

  it.each<[string, string | null, string]>([
    ['a new name', ' docs/a.md ', 'renamed'],
    ['the same name', 'a.txt', 'unchanged'],
    ['an empty answer', '  ', 'unchanged'],
    ['a cancelled prompt', null, 'unchanged'],
    ['an existing name', 'b.txt', 'collision'],
  ])('renameFile with %s', (_label, answer, kind) => {
    const outcome = renameFile(mod, 'a.txt', answer);
    expect(outcome.kind).toBe(kind);
    if (outcome.kind === 'renamed') {
      expect(outcome.mod.files.map((f) => [f.path, f.content])).toEqual([
        ['docs/a.md', 'A'],
        ['b.txt', 'B'],
      ]);
    }
  });

  it('selects again the file of the same path after a dialog replaced the mod', () => {
    const next = { ...mod, files: [{ path: 'b.txt', content: 'B2' }] };
    expect(reselectFile(next, { path: 'b.txt', content: 'B' })).toBe(next.files[0]);
    expect(reselectFile(next, { path: 'gone.txt', content: '' })).toBe(next.files[0]);
    expect(reselectFile({ ...mod, files: [] }, mod.files[0])).toBeNull();
  });
});

describe('listModItems', () => {
  it('lists item models and item definitions once each, in order of first appearance, never a class name', () => {
    const files = [
      'src\\main\\resources\\assets\\ruby\\models\\item\\ruby_sword.json',
      'src/main/resources/assets/ruby/items/Ruby-Gem.JSON',
      'src/main/java/com/x/RubySwordItem.java',
      'src/main/java/com/x/EspadadeRubiItem.java',
      'src/main/java/com/x/Ruby2Item.java',
      'src/main/resources/assets/ruby/models/block/ruby_block.json',
      // The game's own item overridden by the mod is not an item of the mod.
      'src/main/resources/assets/minecraft/models/item/stick.json',
      'src/main/java/com/x/Item.java',
    ].map((path) => ({ path, content: '' }));
    expect(listModItems({ name: 'r', modid: 'r', description: '', files })).toEqual([
      { id: 'ruby_sword', name: 'Ruby Sword', type: 'item' },
      { id: 'ruby_gem', name: 'Ruby Gem', type: 'item' },
    ]);
    expect(listModItems(null)).toEqual([]);
  });

  it('names each item as the mod does: pt_br, else en_us, for items and block items', () => {
    const files = [
      { path: 'src/main/resources/assets/ruby/models/item/espada_de_rubi.json', content: '{}' },
      { path: 'src/main/resources/assets/ruby/models/item/gema.json', content: '{}' },
      { path: 'src/main/resources/assets/ruby/models/item/bloco_de_rubi.json', content: '{}' },
      { path: 'src/main/resources/assets/ruby/models/item/sem_nome.json', content: '{}' },
      {
        path: 'src/main/resources/assets/ruby/lang/en_us.json',
        content:
          '{"item.ruby.espada_de_rubi": "Ruby Sword", "item.ruby.gema": "Gem", "block.ruby.bloco_de_rubi": "Ruby Block"}',
      },
      {
        path: 'src/main/resources/assets/ruby/lang/pt_br.json',
        content: '{"item.ruby.espada_de_rubi": "Espada de Rubi"}',
      },
    ];
    expect(listModItems({ name: 'r', modid: 'ruby', description: '', files }).map((item) => item.name)).toEqual([
      'Espada de Rubi',
      'Gem',
      'Ruby Block',
      'Sem Nome',
    ]);
  });
});
