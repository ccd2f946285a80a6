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
    const project = { modId: 'gemas', packageName: 'net.gemas', mapping: 'yarn' as const };
    const horse = withTarget(withName(defaultArmorConfig(), 'Ruby'), 'horse');
    expect(armorPreview(horse, 'Fabric', '1.21.1', project)).toContain('Registry.register(');
    expect(armorPreview(horse, 'Fabric', '1.21.1', project)).toContain('Identifier.of("gemas", "ruby_horse_armor")');
    expect(armorPreview(horse, 'NeoForge', '1.21.1', project)).toContain('DeferredItem<Item> RUBY_HORSE_ARMOR');
    const player = { ...withName(defaultArmorConfig(), 'Ruby'), pieces: ['helmet' as const, 'boots' as const] };
    const fabric = armorPreview(player, 'Fabric', '1.21.1', project);
    expect(fabric).toContain('SoundEvents.ITEM_ARMOR_EQUIP_IRON');
    expect(fabric).toContain('RUBY_HELMET');
    expect(fabric).not.toContain('RUBY_LEGGINGS');
    const mojang = armorPreview(player, 'Fabric', '1.21.1', { ...project, mapping: 'mojang' });
    expect(mojang).toContain('SoundEvents.ARMOR_EQUIP_IRON');
    expect(mojang).toContain('Ingredient.of(Items.IRON_INGOT)');
    expect(mojang).not.toMatch(/ITEM_ARMOR_EQUIP|ofItems|Item\.Settings/);
    expect(armorPreview(player, 'NeoForge', '1.21.1', project)).toContain(
      'ResourceLocation.fromNamespaceAndPath("gemas", "ruby")',
    );
  });

  // Protection differs per piece so that a value on the wrong armour type shows.
  const set = {
    ...withName(defaultArmorConfig(), 'Ruby'),
    protection: { helmet: 3, chestplate: 8, leggings: 6, boots: 1 },
    pieces: ['helmet' as const],
  };
  const horse = withTarget(withName(defaultArmorConfig(), 'Ruby'), 'horse');
  it.each([
    {
      loader: 'Fabric',
      mapping: 'yarn' as const,
      version: '1.20.1',
      has: [
        'RubyArmorMaterial implements ArmorMaterial',
        'DURABILITY = {165, 240, 225, 195}',
        'PROTECTION = {3, 8, 6, 1}',
        'getProtection(ArmorItem.Type type) { return PROTECTION[type.ordinal()]; }',
        'getName() { return "ruby"; }',
        'new ArmorItem(RUBY_MATERIAL, ArmorItem.Type.HELMET, new Item.Settings())',
      ],
      lacks: ['ARMOR_MATERIAL', 'registryKey'],
    },
    {
      loader: 'NeoForge',
      mapping: 'yarn' as const,
      version: '1.20.4',
      has: [
        'RubyArmorMaterial implements ArmorMaterial',
        'PROTECTION = {3, 8, 6, 1}',
        'getDefenseForType(ArmorItem.Type type)',
        'getName() { return "gemas:ruby"; }',
        'new ArmorItem(RUBY_MATERIAL, ArmorItem.Type.HELMET, new Item.Properties())',
      ],
      lacks: ['ARMOR_MATERIALS', 'Holder<'],
    },
    {
      loader: 'Fabric',
      mapping: 'yarn' as const,
      version: '1.21.1',
      has: [
        'RegistryEntry<ArmorMaterial> RUBY_MATERIAL = Registry.registerReference(Registries.ARMOR_MATERIAL, Identifier.of("gemas", "ruby"), new ArmorMaterial(',
        'ArmorItem.Type.HELMET, 3,',
        '() -> Ingredient.ofItems(Items.IRON_INGOT),',
        'List.of(new ArmorMaterial.Layer(Identifier.of("gemas", "ruby"))),',
        'new Item.Settings().maxDamage(ArmorItem.Type.HELMET.getMaxDamage(15))',
      ],
      lacks: ['implements ArmorMaterial', 'registryKey'],
    },
    {
      loader: 'Fabric',
      mapping: 'mojang' as const,
      version: '1.20.6',
      has: [
        'Holder<ArmorMaterial> RUBY_MATERIAL = Registry.registerForHolder(BuiltInRegistries.ARMOR_MATERIAL, new ResourceLocation("gemas", "ruby"), new ArmorMaterial(',
        'new Item.Properties().durability(ArmorItem.Type.HELMET.getDurability(15))',
      ],
      lacks: ['implements ArmorMaterial', 'RegistryEntry'],
    },
    {
      loader: 'NeoForge',
      mapping: 'yarn' as const,
      version: '1.21.1',
      has: [
        'Holder<ArmorMaterial> RUBY_MATERIAL = ARMOR_MATERIALS.register("ruby", () -> new ArmorMaterial(',
        'new ArmorItem(RUBY_MATERIAL, ArmorItem.Type.HELMET, new Item.Properties().durability(ArmorItem.Type.HELMET.getDurability(15)))',
      ],
      lacks: ['implements ArmorMaterial', 'setId'],
    },
    {
      loader: 'Fabric',
      mapping: 'yarn' as const,
      version: '1.21.3',
      has: [
        'TagKey<Item> RUBY_REPAIR = TagKey.of(RegistryKeys.ITEM, Identifier.of("gemas", "ruby_repair"));',
        'data/gemas/tags/item/ruby_repair.json: { "values": ["minecraft:iron_ingot"] }',
        'new ArmorMaterial(\n    15,\n',
        'EquipmentType.HELMET, 3,',
        'RUBY_REPAIR,\n    Identifier.of("gemas", "ruby")\n);',
        'new ArmorItem(RUBY_MATERIAL, EquipmentType.HELMET, new Item.Settings().registryKey(RegistryKey.of(RegistryKeys.ITEM, Identifier.of("gemas", "ruby_helmet"))))',
      ],
      lacks: ['ARMOR_MATERIAL,', 'ArmorItem.Type', 'EquipmentAssetKeys', 'maxDamage'],
    },
    {
      loader: 'NeoForge',
      mapping: 'yarn' as const,
      version: '1.21.4',
      has: [
        'public static final ArmorMaterial RUBY_MATERIAL = new ArmorMaterial(',
        'ArmorType.HELMET, 3,',
        'TagKey.create(Registries.ITEM, ResourceLocation.fromNamespaceAndPath("gemas", "ruby_repair"))',
        'ResourceKey.create(EquipmentAssets.ROOT_ID, ResourceLocation.fromNamespaceAndPath("gemas", "ruby"))',
        'DeferredItem<ArmorItem> RUBY_HELMET = ITEMS.register("ruby_helmet",',
        'new ArmorItem(RUBY_MATERIAL, ArmorType.HELMET, new Item.Properties().setId(ResourceKey.create(Registries.ITEM, ResourceLocation.fromNamespaceAndPath("gemas", "ruby_helmet"))))',
      ],
      lacks: ['ARMOR_MATERIALS', 'Holder<', 'ArmorItem.Type'],
    },
    {
      loader: 'Fabric',
      mapping: 'yarn' as const,
      version: '1.21.11',
      has: [
        'RegistryKey.of(EquipmentAssetKeys.REGISTRY_KEY, Identifier.of("gemas", "ruby"))',
        'new Item(new Item.Settings().registryKey(RegistryKey.of(RegistryKeys.ITEM, Identifier.of("gemas", "ruby_helmet"))).armor(RUBY_MATERIAL, EquipmentType.HELMET))',
      ],
      lacks: ['ArmorItem'],
    },
    {
      loader: 'Fabric',
      mapping: 'mojang' as const,
      version: '1.21.5',
      has: [
        'new Item(new Item.Properties().setId(ResourceKey.create(Registries.ITEM, ResourceLocation.fromNamespaceAndPath("gemas", "ruby_helmet"))).humanoidArmor(RUBY_MATERIAL, ArmorType.HELMET))',
      ],
      lacks: ['ArmorItem', 'Identifier'],
    },
    {
      loader: 'NeoForge',
      mapping: 'yarn' as const,
      version: '1.21.11',
      has: [
        'ResourceKey.create(EquipmentAssets.ROOT_ID, Identifier.fromNamespaceAndPath("gemas", "ruby"))',
        'DeferredItem<Item> RUBY_HELMET = ITEMS.register("ruby_helmet",',
        '.humanoidArmor(RUBY_MATERIAL, ArmorType.HELMET)',
      ],
      lacks: ['ArmorItem', 'ResourceLocation'],
    },
  ])(
    'previews a player set for $loader ($mapping) $version in that version’s form',
    ({ loader, mapping, version, has, lacks }) => {
      const preview = armorPreview(set, loader, version, { modId: 'gemas', packageName: 'net.gemas', mapping });
      for (const text of has) expect(preview).toContain(text);
      for (const text of lacks) expect(preview).not.toContain(text);
    },
  );

  it('repairs with the mod’s own item through the item registry, never a constant the game does not have', () => {
    const own = { ...set, recipeIngredient: 'gemas:rubi' };
    const project = { modId: 'gemas', packageName: 'net.gemas', mapping: 'yarn' as const };
    const yarn = armorPreview(own, 'Fabric', '1.20.1', project);
    expect(yarn).toContain('Ingredient.ofItems(Registries.ITEM.get(new Identifier("gemas", "rubi")))');
    const neo = armorPreview(own, 'NeoForge', '1.21.1', project);
    expect(neo).toContain(
      '() -> Ingredient.of(BuiltInRegistries.ITEM.get(ResourceLocation.fromNamespaceAndPath("gemas", "rubi")))',
    );
    for (const preview of [yarn, neo]) expect(preview).not.toContain('Items.RUBI');
    expect(armorPreview(own, 'Fabric', '1.21.4', project)).toContain('{ "values": ["gemas:rubi"] }');
  });

  it.each([
    [
      'Fabric',
      'new Item(new Item.Settings().registryKey(RegistryKey.of(RegistryKeys.ITEM, Identifier.of("gemas", "ruby_horse_armor"))).maxCount(1))',
    ],
    [
      'NeoForge',
      'new Item(new Item.Properties().setId(ResourceKey.create(Registries.ITEM, Identifier.fromNamespaceAndPath("gemas", "ruby_horse_armor"))).stacksTo(1))',
    ],
  ])('gives a %s horse armor of 1.21.11 its registry key before it is built', (loader, item) => {
    const project = { modId: 'gemas', packageName: 'net.gemas', mapping: 'yarn' as const };
    expect(armorPreview(horse, loader, '1.21.11', project)).toContain(item);
  });
});

describe('the armor builder', () => {
  it('gives up a material the game version does not have when the version changes', () => {
    const props = { onGenerate: vi.fn(), onClose: () => undefined, loader: 'Fabric' };
    const view = render(<ArmorBuilder {...props} version="1.21.1" />);
    fireEvent.change(screen.getByLabelText('Nome do Set'), { target: { value: 'Ruby' } });
    fireEvent.click(screen.getByTestId('wizard-forward'));
    fireEvent.click(document.querySelector('[data-material="netherite"]')!);
    view.rerender(<ArmorBuilder {...props} version="1.15.2" />);
    for (let step = 2; step < 4; step += 1) fireEvent.click(screen.getByTestId('wizard-forward'));
    expect(screen.getByTestId('armor-summary').textContent).toContain('Material:Couro');
  });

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
