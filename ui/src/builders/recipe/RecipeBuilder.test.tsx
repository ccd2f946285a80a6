import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { RecipeBuilder, ITEM_DRAG_TYPE } from './RecipeBuilder';
import { recipeTypeRefusal } from './recipeTypes';

function open(version = '1.21.1') {
  const onGenerate = vi.fn();
  render(
    <RecipeBuilder
      onGenerate={onGenerate}
      onClose={() => undefined}
      loader="Fabric"
      version={version}
      modItems={[{ id: 'ruby', name: 'Ruby', type: 'item' }]}
      modId="gems"
    />,
  );
  return onGenerate;
}

const tile = (id: string) => document.querySelector<HTMLElement>(`.recipe-tile[data-item-id="${id}"]`)!;
const slot = (which: number | 'result') => document.querySelector<HTMLElement>(`[data-slot="${which}"]`)!;
const search = (text: string) =>
  fireEvent.change(screen.getByPlaceholderText('Buscar itens...'), { target: { value: text } });

/** A drop whose data carries the given types (jsdom has no DataTransfer of its own). */
function drop(target: HTMLElement, data: Record<string, string>) {
  fireEvent.drop(target, { dataTransfer: { getData: (type: string) => data[type] ?? '', dropEffect: 'none' } });
}

describe('the recipe builder', () => {
  afterEach(cleanup);

  it('lists mod items first and keeps at most 50 rows of a search', () => {
    open();
    search('r');
    const ids = Array.from(document.querySelectorAll('.recipe-tile')).map((node) => node.getAttribute('data-item-id'));
    expect(ids).toHaveLength(50);
    expect(ids[0]).toBe('gems:ruby');
    expect(screen.getByText('Ruby (Mod)')).toBeTruthy();
    // A mod item has no icon address: the generic glyph stands in; a vanilla row loads its icon.
    expect(tile('gems:ruby').querySelector('[data-testid=item-glyph]')).not.toBeNull();
    expect(tile('minecraft:stone').querySelector('img')?.getAttribute('src')).toMatch(
      /item-icon\?id=minecraft%3Astone$/,
    );
    search('zzzz');
    expect(screen.getByText('Nenhum item encontrado')).toBeTruthy();
    // No context menu anywhere in the dialog, its title included.
    expect(fireEvent.contextMenu(screen.getByText('Criador de Receitas'))).toBe(false);
  });

  it('places by click and by drop, colours mod and vanilla slots, and ignores unknown ids', () => {
    open();
    fireEvent.click(tile('gems:ruby'));
    expect(screen.getByText('Selecionado: Ruby (Mod)')).toBeTruthy();
    fireEvent.click(slot(0));
    expect(slot(0).className).toContain('recipe-slot--mod');
    drop(slot(1), { [ITEM_DRAG_TYPE]: ' minecraft:stone ', 'text/plain': 'minecraft:dirt' });
    expect(slot(1).dataset.itemId).toBe('minecraft:stone');
    expect(slot(1).className).toContain('recipe-slot--vanilla');
    drop(slot(2), { 'text/plain': 'minecraft:dirt' });
    expect(slot(2).dataset.itemId).toBe('minecraft:dirt');
    drop(slot(3), { 'text/plain': 'not an item' });
    drop(slot(4), { [ITEM_DRAG_TYPE]: 'minecraft:no_such_thing' });
    expect(slot(3).dataset.itemId).toBe('');
    expect(slot(4).dataset.itemId).toBe('');
    // Deselecting and clicking a filled slot empties it.
    fireEvent.click(tile('gems:ruby'));
    fireEvent.click(slot(0));
    expect(slot(0).dataset.itemId).toBe('');
  });

  it('takes the dragged item when the drop carries no data, and sets the result with its entry id', () => {
    open();
    search('iron_ingot');
    fireEvent.dragStart(tile('minecraft:iron_ingot'), {
      dataTransfer: { setData: () => undefined, effectAllowed: 'none' },
    });
    expect(slot(0).className).toContain('recipe-slot--target');
    drop(slot('result'), {});
    expect(slot('result').dataset.itemId).toBe('minecraft:iron_ingot');
    fireEvent.click(screen.getByRole('button', { name: 'Preview JSON' }));
    expect(screen.getByTestId('recipe-json').textContent).toContain('"id": "minecraft:iron_ingot"');
  });

  it('previews the recipe being built, else the last one added, never a stand-in stone recipe', () => {
    open();
    fireEvent.click(screen.getByRole('button', { name: 'Preview JSON' }));
    expect(screen.queryByTestId('recipe-json')).toBeNull();
    expect(screen.getByTestId('recipe-json-none').textContent).toBe(
      'Coloque um item no resultado para ver o JSON da receita.',
    );
    search('diamond');
    fireEvent.click(tile('minecraft:diamond'));
    fireEvent.click(slot(4));
    // Ingredients without a result are not yet a recipe.
    expect(screen.queryByTestId('recipe-json')).toBeNull();
    search('ruby');
    fireEvent.click(tile('gems:ruby'));
    fireEvent.click(slot('result'));
    const built = () => JSON.parse(screen.getByTestId('recipe-json').textContent ?? '') as Record<string, unknown>;
    expect(built()).toMatchObject({ key: { A: { item: 'minecraft:diamond' } }, result: { id: 'gems:ruby' } });
    fireEvent.click(screen.getByRole('button', { name: 'Adicionar Receita' }));
    // The grid is fresh again: the preview keeps the recipe just added.
    expect(screen.getByText('Última receita adicionada')).toBeTruthy();
    expect(built()).toMatchObject({ key: { A: { item: 'minecraft:diamond' } }, result: { id: 'gems:ruby' } });
    expect(screen.getByTestId('recipe-json').textContent).not.toContain('minecraft:stone');
  });

  it('empties the slots but keeps the result and count when the type changes', () => {
    open();
    fireEvent.click(tile('minecraft:stone'));
    fireEvent.click(slot(4));
    fireEvent.click(slot('result'));
    fireEvent.change(screen.getByLabelText('Quantidade'), { target: { value: '80' } });
    expect(screen.getByLabelText<HTMLInputElement>('Quantidade').value).toBe('64');
    fireEvent.click(document.querySelector('[data-recipe-type="smithing"]')!);
    expect(screen.getByText('Template')).toBeTruthy();
    expect([0, 1, 2].map((index) => slot(index).dataset.itemId)).toEqual(['', '', '']);
    fireEvent.click(document.querySelector('[data-recipe-type="smelting"]')!);
    expect(slot('result').dataset.itemId).toBe('minecraft:stone');
    expect(screen.getByLabelText<HTMLInputElement>('Quantidade').value).toBe('64');
    fireEvent.change(screen.getByLabelText('Tempo (ticks) - 20 = 1s'), { target: { value: 'x' } });
    expect(screen.getByLabelText<HTMLInputElement>('Tempo (ticks) - 20 = 1s').value).toBe('200');
  });

  it('hands over the added recipes, or the current one alone when none was added', () => {
    const onGenerate = open('1.21.11');
    const manual = screen.getByRole('button', { name: 'Gerar Codigo Manual' });
    expect(manual).toHaveProperty('disabled', true);
    fireEvent.click(tile('minecraft:stone'));
    fireEvent.click(slot('result'));
    fireEvent.click(manual);
    expect(onGenerate).toHaveBeenLastCalledWith(
      [expect.objectContaining({ id: 'stone_recipe', result: 'minecraft:stone' })],
      'manual',
    );

    fireEvent.click(screen.getByRole('button', { name: 'Adicionar Receita' }));
    expect(screen.getByTestId('recipe-count').textContent).toBe('1 receita');
    fireEvent.click(tile('minecraft:granite'));
    fireEvent.click(slot('result'));
    fireEvent.click(screen.getByRole('button', { name: 'Melhorar com IA' }));
    const [list, mode] = onGenerate.mock.lastCall!;
    expect(mode).toBe('ai');
    expect(list).toHaveLength(1);
    expect(list[0]).toMatchObject({ result: 'minecraft:stone', type: 'shaped' });
    expect(list[0].id).toMatch(/^recipe_\d+$/);
    expect(within(screen.getByRole('region', { name: 'Receitas Adicionadas' })).getByText('shaped • x1')).toBeTruthy();
  });

  it('gates recipe types by version', () => {
    expect(recipeTypeRefusal('blasting', '1.12.2')).toBe('Alto-forno disponível a partir de 1.14.');
    expect(recipeTypeRefusal('smithing', '1.19.4')).toBe('Ferraria (smithing) disponível a partir de 1.20.');
    expect(recipeTypeRefusal('smithing', '1.20')).toBeNull();
    expect(recipeTypeRefusal('campfire', '1.21')).toBe('Tipo de receita "campfire" não suportado para 1.21.');
    // A version that refuses the chosen type falls back to the first allowed one and says why.
    const props = {
      onGenerate: () => undefined,
      onClose: () => undefined,
      loader: 'Fabric',
      modItems: [],
      modId: 'gems',
    };
    const { rerender } = render(<RecipeBuilder {...props} version="1.21.1" />);
    fireEvent.click(document.querySelector('[data-recipe-type="smithing"]')!);
    fireEvent.click(tile('minecraft:stone'));
    fireEvent.click(slot(1));
    rerender(<RecipeBuilder {...props} version="1.19.4" />);
    expect(screen.getByRole('alert').textContent).toBe('Ferraria (smithing) disponível a partir de 1.20.');
    expect(document.querySelector('[data-recipe-type="shaped"]')?.className).toContain('ui-button--active');
    expect(slot(1).dataset.itemId).toBe('');
    cleanup();

    open('1.12.2');
    const blasting = document.querySelector<HTMLButtonElement>('[data-recipe-type="blasting"]')!;
    expect(blasting.disabled).toBe(true);
    expect(blasting.title).toBe('Alto-forno disponível a partir de 1.14.');
  });
});
