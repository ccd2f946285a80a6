import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import {
  CATEGORY_FILTERS,
  catalogueForVersion,
  filterPickerItems,
  filterRecipeItems,
  itemDisplayName,
  itemIconUrl,
  modItemRows,
  withItemIcons,
} from './catalogue';
import { ItemIcon } from './ItemIcon';

function categoryCounts(version: string): Record<string, number> {
  const counts: Record<string, number> = {};
  for (const row of catalogueForVersion(version)) counts[row.category] = (counts[row.category] ?? 0) + 1;
  return counts;
}

describe('the item catalogue', () => {
  it.each([
    ['1.20.1', 585],
    ['1.21.1', 585],
    ['1.21.10', 597],
    ['1.21.11', 614],
  ])('has the rows of %s, each id once', (version, rows) => {
    const ids = catalogueForVersion(version).map((row) => row.id);
    expect(ids).toHaveLength(rows);
    expect(new Set(ids).size).toBe(rows);
    expect(ids.every((id) => id.startsWith('minecraft:'))).toBe(true);
  });

  it('counts each category per version', () => {
    const base = {
      Blocos: 242,
      Materiais: 87,
      Comidas: 42,
      Decoração: 40,
      Ferramentas: 34,
      Redstone: 30,
      Armaduras: 29,
      Itens: 28,
      Música: 19,
      Transporte: 16,
      Armas: 14,
      Poções: 4,
    };
    expect(categoryCounts('1.21.1')).toEqual(base);
    expect(categoryCounts('1.21.11')).toEqual({
      ...base,
      Materiais: 88,
      Ferramentas: 38,
      Armaduras: 40,
      Armas: 22,
      'Spawn Eggs': 5,
    });
    expect(categoryCounts('1.21.10')['Spawn Eggs']).toBe(1);
    const filters = new Set(CATEGORY_FILTERS);
    expect(Object.keys(categoryCounts('1.21.11')).every((category) => filters.has(category))).toBe(true);
  });

  it('names rows by the generic rule, the music disc rule and the named exceptions', () => {
    const rows = catalogueForVersion('1.21.11');
    const name = (path: string) => rows.find((row) => row.id === `minecraft:${path}`)?.name;
    expect(name('raw_iron')).toBe('Raw Iron');
    expect(name('netherite_spear')).toBe('Netherite Spear');
    expect(name('music_disc_13')).toBe('Music Disc (13)');
    expect(name('music_disc_creator_music_box')).toBe('Music Disc (Creator Music Box)');
    expect(name('lapis_ore')).toBe('Lapis Lazuli Ore');
    expect(name('rabbit_foot')).toBe("Rabbit's Foot");
    expect(name('experience_bottle')).toBe("Bottle o' Enchanting");
    expect(name('filled_map')).toBe('Map');
    expect(name('tnt')).toBe('TNT');
    expect(rows.filter((row) => row.name.startsWith('Music Disc (')).length).toBe(19);
  });

  it('gives vanilla rows the service icon address and leaves others alone', () => {
    expect(itemIconUrl('minecraft:stone')).toMatch(/\/api\/item-icon\?id=minecraft%3Astone$/);
    expect(catalogueForVersion('1.21.1')[0]).toMatchObject({
      id: 'minecraft:stone',
      logo: itemIconUrl('minecraft:stone'),
    });
    const own = { id: 'minecraft:dirt', name: 'Dirt', category: 'Blocos', logo: 'data:x' };
    const mod = { id: 'mymod:ruby', name: 'Ruby', category: 'Itens do Mod' };
    expect(withItemIcons([own, mod])).toEqual([own, mod]);
  });

  it('searches by the two pickers’ rules', () => {
    const rows = catalogueForVersion('1.21.11');
    const picker = filterPickerItems(rows, '   ');
    expect(picker).toHaveLength(90);
    expect(picker.every((row) => row.category === 'Blocos')).toBe(true);
    expect(filterPickerItems(rows, '  DIAMOND_SW ').map((row) => row.id)).toEqual(['minecraft:diamond_sword']);
    expect(filterPickerItems(rows, 'no such item')).toEqual([]);
    // The recipe list keeps the blanks of the search as typed.
    expect(filterRecipeItems(rows, 'Todos', 'iron ').map((row) => row.name)).toContain('Iron Ore');
    expect(filterRecipeItems(rows, 'Todos', ' iron ingot')).toEqual([]);
    expect(filterRecipeItems(rows, 'Todos', 'a')).toHaveLength(50);
    expect(filterRecipeItems(rows, 'Armas', 'spear').map((row) => row.id)).toHaveLength(7);
    expect(filterRecipeItems(catalogueForVersion('1.21.1'), 'Spawn Eggs', '')).toEqual([]);
  });

  it.each<[string, string, string[]]>([
    ['esmeralda', 'picker', ['minecraft:emerald_ore', 'minecraft:deepslate_emerald_ore', 'minecraft:emerald_block']],
    ['Barra de Ferro', 'picker', ['minecraft:iron_ingot']],
    // Accents are optional either way.
    ['pao', 'picker', ['minecraft:bread']],
    ['pão', 'recipe', ['minecraft:bread']],
    ['picareta de diamante', 'recipe', ['minecraft:diamond_pickaxe']],
    ['obsidiana', 'recipe', ['minecraft:obsidian', 'minecraft:crying_obsidian']],
  ])('finds %j in Portuguese in the %s list', (search, list, ids) => {
    const rows = catalogueForVersion('1.21.1');
    const found = (list === 'picker' ? filterPickerItems(rows, search) : filterRecipeItems(rows, 'Todos', search)).map(
      (row) => row.id,
    );
    expect(found).toEqual(expect.arrayContaining(ids));
  });

  it('puts the mod’s own items first with their names, as an ingredient can be made of them', () => {
    const rows = [...modItemRows([{ id: 'rubi', name: 'Rubi' }], 'gemas'), ...catalogueForVersion('1.21.1')];
    expect(filterPickerItems(rows, 'rubi')).toEqual([
      { id: 'gemas:rubi', name: 'Rubi (Mod)', category: 'Itens do Mod' },
    ]);
    // A linking word alone names nothing in Portuguese: only the names and ids holding it are found.
    expect(
      filterPickerItems(rows, 'de').every((row) => row.name.toLowerCase().includes('de') || row.id.includes('de')),
    ).toBe(true);
  });

  it('names unknown ids from their path', () => {
    const rows = catalogueForVersion('1.21.1');
    expect(itemDisplayName(rows, 'minecraft:stone')).toBe('Stone');
    expect(itemDisplayName(rows, 'mymod:ruby_block')).toBe('ruby block');
    expect(itemDisplayName(rows, 'ruby')).toBe('ruby');
  });
});

describe('an item icon', () => {
  it('loads lazily without referrer and falls back to the glyph', () => {
    const { container, rerender } = render(<ItemIcon src={itemIconUrl('minecraft:stone')} />);
    const image = container.querySelector('img');
    expect(image?.getAttribute('loading')).toBe('lazy');
    expect(image?.getAttribute('referrerpolicy')).toBe('no-referrer');
    expect(image?.getAttribute('draggable')).toBe('false');
    fireEvent.error(image!);
    expect(container.querySelector('img')).toBeNull();
    expect(screen.getByTestId('item-glyph')).toBeTruthy();
    rerender(<ItemIcon src={undefined} />);
    expect(screen.getByTestId('item-glyph')).toBeTruthy();
  });
});
