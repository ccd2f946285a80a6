import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ArmorBuilder } from './ArmorBuilder';
import { armorId, defaultArmorConfig, withAllowedMaterial, withMaterial, withName, withTarget } from './armorConfig';
import { armorPreview } from './armorPreview';

afterEach(cleanup);

describe('the armor record', () => {
  it.each([
    ['Crystal  Armour', 'player', 'crystal_armour'],
    ['  _Crystal__Armour!', 'horse', 'crystal_armour_horse_armor'],
    ['Gold Horse Armor', 'horse', 'gold_horse_armor'],
    ['Gold Horse Armor', 'player', 'gold'],
    ['!!!', 'horse', 'custom_armor_horse_armor'],
    ['', 'player', 'custom_armor'],
  ] as const)('derives the id of %j for a %s target', (name, target, id) => {
    expect(armorId(name, target)).toBe(id);
  });

  it('switches target: the suffix comes and goes, and the pieces come back', () => {
    const named = withName(defaultArmorConfig(), 'Ruby');
    expect(named).toMatchObject({ id: 'ruby', setName: 'Ruby Set' });
    const horse = withTarget({ ...named, hasSetBonus: true }, 'horse');
    expect(horse).toMatchObject({ id: 'ruby_horse_armor', pieces: [], hasSetBonus: false });
    expect(withTarget(horse, 'player')).toMatchObject({
      id: 'ruby',
      pieces: ['helmet', 'chestplate', 'leggings', 'boots'],
    });
    expect(withTarget(defaultArmorConfig(), 'horse').id).toBe('custom_horse_armor');
  });

  it('copies a material’s statistics; custom keeps every value', () => {
    const diamond = withMaterial(defaultArmorConfig(), 'diamond');
    expect(diamond).toMatchObject({
      horseProtection: 14,
      primaryColor: '#00CED1',
      toughness: 2,
      durabilityMultiplier: 33,
      protection: { helmet: 3, chestplate: 8, leggings: 6, boots: 3 },
    });
    expect(withMaterial(defaultArmorConfig(), 'leather').horseProtection).toBe(5);
    const custom = withMaterial(diamond, 'custom');
    expect(custom).toEqual({ ...diamond, material: 'custom' });
    expect(withAllowedMaterial({ ...diamond, material: 'netherite' }, '1.15.2').material).toBe('leather');
    expect(withAllowedMaterial({ ...diamond, material: 'netherite' }, '1.16').material).toBe('netherite');
  });

  it('previews a horse armor and a player set for Fabric and the other loaders', () => {
    const horse = withTarget(withName(defaultArmorConfig(), 'Ruby'), 'horse');
    expect(armorPreview(horse, 'Fabric', '1.21.1')).toContain('Registry.register(');
    expect(armorPreview(horse, 'NeoForge', '1.21.1')).toContain('DeferredItem<Item> RUBY_HORSE_ARMOR');
    const player = { ...withName(defaultArmorConfig(), 'Ruby'), pieces: ['helmet' as const, 'boots' as const] };
    const fabric = armorPreview(player, 'Fabric', '1.21.1');
    expect(fabric).toContain('RubyArmorMaterial implements ArmorMaterial');
    expect(fabric).toContain('DURABILITY = {195, 225, 240, 165}');
    expect(fabric).toContain('PROTECTION = {2, 5, 6, 2}');
    expect(fabric).toContain('SoundEvents.ITEM_ARMOR_EQUIP_IRON');
    expect(fabric).toContain('RUBY_HELMET');
    expect(fabric).not.toContain('RUBY_LEGGINGS');
    expect(armorPreview(player, 'NeoForge', '1.21.1')).toContain(
      'ResourceLocation.fromNamespaceAndPath("mymod", "ruby")',
    );
  });
});

describe('the armor builder', () => {
  it('needs a piece for a player set, goes on without one for a horse armor and hands the record over', () => {
    const onGenerate = vi.fn();
    render(<ArmorBuilder onGenerate={onGenerate} onClose={() => undefined} loader="Fabric" version="1.21.1" />);
    const forward = () => screen.getByTestId('wizard-forward') as HTMLButtonElement;
    fireEvent.change(screen.getByLabelText('Nome do Set'), { target: { value: 'Ruby Guard' } });
    expect(screen.getByTestId('armor-id').textContent).toBe('ID base: ruby_guard');
    for (const piece of ['Capacete', 'Peitoral', 'Calças', 'Botas']) fireEvent.click(screen.getByLabelText(piece));
    expect(screen.getByText('0 peças selecionadas')).toBeTruthy();
    expect(forward().disabled).toBe(true);
    fireEvent.click(screen.getByText('Armadura de Cavalo'));
    expect(screen.getByTestId('armor-id').textContent).toBe('ID base: ruby_guard_horse_armor');
    expect(forward().disabled).toBe(false);
    fireEvent.click(forward());
    fireEvent.click(document.querySelector('[data-material="diamond"]')!);
    expect(screen.getByLabelText<HTMLInputElement>('Proteção da Armadura de Cavalo').value).toBe('14');
    expect(screen.getByLabelText<HTMLInputElement>('Dureza').disabled).toBe(true);
    fireEvent.click(document.querySelector('[data-material="custom"]')!);
    expect(screen.getByLabelText<HTMLInputElement>('Dureza').disabled).toBe(false);
    expect(screen.getByLabelText<HTMLInputElement>('Proteção da Armadura de Cavalo').value).toBe('14');
    fireEvent.click(forward());
    fireEvent.click(forward());
    fireEvent.change(screen.getByPlaceholderText('Buscar qualquer item (ex: esmeralda, obsidian, pão)'), {
      target: { value: 'emerald' },
    });
    fireEvent.click(screen.getByRole('button', { name: /^Emerald ?minecraft:emerald$/ }));
    expect(screen.getByTestId('armor-summary').textContent).toContain('Peças:1 (cavalo)');
    fireEvent.click(screen.getByText('Gerar Código'));
    expect(onGenerate).toHaveBeenCalledWith(
      expect.objectContaining({
        armorTarget: 'horse',
        id: 'ruby_guard_horse_armor',
        horseProtection: 14,
        recipeIngredient: 'minecraft:emerald',
      }),
      'manual',
    );
  });

  it("offers the mod's own items first and finds the game's items by their Portuguese names", () => {
    const onGenerate = vi.fn();
    const modItems = [{ id: 'rubi', name: 'Rubi', type: 'item' as const }];
    render(
      <ArmorBuilder
        onGenerate={onGenerate}
        onClose={() => undefined}
        loader="Fabric"
        version="1.21.1"
        modItems={modItems}
        modId="gemas"
      />,
    );
    fireEvent.change(screen.getByLabelText('Nome do Set'), { target: { value: 'Ruby' } });
    fireEvent.click(screen.getByText('Armadura de Cavalo'));
    for (let i = 0; i < 3; i += 1) fireEvent.click(screen.getByTestId('wizard-forward'));
    const picker = () => Array.from(screen.getByTestId('armor-picker').querySelectorAll('code'), (c) => c.textContent);
    expect(picker()[0]).toBe('gemas:rubi');
    const search = screen.getByPlaceholderText('Buscar qualquer item (ex: esmeralda, obsidian, pão)');
    fireEvent.change(search, { target: { value: 'esmeralda' } });
    expect(picker()).toContain('minecraft:emerald');
    fireEvent.change(search, { target: { value: 'rubi' } });
    fireEvent.click(screen.getByRole('button', { name: /^Rubi \(Mod\) ?gemas:rubi$/ }));
    expect(screen.getByTestId('armor-ingredient').textContent).toContain('Rubi (Mod)');
    fireEvent.click(screen.getByText('Gerar Código'));
    expect(onGenerate).toHaveBeenCalledWith(expect.objectContaining({ recipeIngredient: 'gemas:rubi' }), 'manual');
  });

  it('lists the first 90 catalogue rows in the ingredient picker and says when nothing matches', () => {
    render(<ArmorBuilder onGenerate={() => undefined} onClose={() => undefined} loader="Fabric" version="1.21.11" />);
    fireEvent.change(screen.getByLabelText('Nome do Set'), { target: { value: 'Ruby' } });
    for (let i = 0; i < 3; i += 1) fireEvent.click(screen.getByTestId('wizard-forward'));
    expect(screen.getByTestId('armor-picker').querySelectorAll('li')).toHaveLength(90);
    fireEvent.change(screen.getByPlaceholderText('Buscar qualquer item (ex: esmeralda, obsidian, pão)'), {
      target: { value: 'nothing like this' },
    });
    expect(screen.getByText('Nenhum item encontrado.')).toBeTruthy();
  });
});
