import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { EntityBuilder } from './EntityBuilder';
import { defaultEntityConfig } from './entityConfig';
import { entityPreview } from './entityPreview';

afterEach(cleanup);

describe('the entity builder', () => {
  it('replaces the behaviours with those of the chosen type and hands the record over', () => {
    const onGenerate = vi.fn();
    render(<EntityBuilder onGenerate={onGenerate} onClose={() => undefined} loader="Fabric" version="1.21.1" />);
    const forward = () => screen.getByTestId('wizard-forward') as HTMLButtonElement;
    fireEvent.change(screen.getByLabelText('Nome da Entidade'), { target: { value: '   ' } });
    expect(forward().disabled).toBe(true);
    fireEvent.change(screen.getByLabelText('Nome da Entidade'), { target: { value: 'Golem de Cristal' } });
    fireEvent.click(forward());
    fireEvent.click(forward());
    fireEvent.click(screen.getByLabelText(/^Ataque à Distância/));
    fireEvent.click(screen.getByLabelText('Etapa 1: Tipo de Entidade'));
    fireEvent.click(document.querySelector('[data-entity-type="passive"]')!);
    expect(screen.getByLabelText<HTMLSelectElement>('Classe Base').value).toBe('Animal');
    for (let i = 0; i < 3; i += 1) fireEvent.click(forward());
    fireEvent.click(screen.getByText('+ Adicionar Drop'));
    expect(screen.getAllByTestId('entity-drop')).toHaveLength(2);
    fireEvent.click(forward());
    expect(screen.getByTestId('entity-summary').textContent).toContain('Tipo:Passivo');
    fireEvent.click(screen.getByText('Expandir com IA'));
    const [record, mode] = onGenerate.mock.lastCall!;
    expect(mode).toBe('ai');
    expect(record).toMatchObject({
      id: 'golem_de_cristal',
      entityType: 'passive',
      baseClass: 'Animal',
      behaviors: ['wander', 'look_at_player', 'swim', 'float', 'panic', 'tempt'],
    });
    expect(record.drops[1]).toEqual({ item: 'minecraft:bone', minCount: 0, maxCount: 2, chance: 1 });
  });

  const config = { ...defaultEntityConfig(), name: 'Crystal Golem', id: 'crystal_golem' };
  const project = { modId: 'gemas', packageName: 'net.gemas', mapping: 'yarn' as const };

  it.each([
    {
      mapping: 'yarn' as const,
      has: [
        'CrystalGolemEntity extends HostileEntity',
        'SpawnGroup.MONSTER',
        '.dimensions(0.6f, 1.8f)',
        'Registries.ENTITY_TYPE',
        'Identifier.of("gemas", "crystal_golem")',
        'EntityAttributes.GENERIC_MAX_HEALTH',
        'ActiveTargetGoal<>(this, PlayerEntity.class',
      ],
      lacks: ['extends Monster', 'MobCategory', 'Attributes.MAX_HEALTH', 'Player.class', 'Item.Properties'],
    },
    {
      mapping: 'mojang' as const,
      has: [
        'CrystalGolemEntity extends Monster',
        'MobCategory.MONSTER',
        '.sized(0.6f, 1.8f)',
        'BuiltInRegistries.ENTITY_TYPE',
        'ResourceLocation.fromNamespaceAndPath("gemas", "crystal_golem")',
        '.add(Attributes.MAX_HEALTH, 20)',
        'NearestAttackableTargetGoal<>(this, Player.class',
      ],
      lacks: ['HostileEntity', 'SpawnGroup', 'EntityAttributes', 'PlayerEntity', 'Identifier.of', 'Item.Settings'],
    },
  ])('previews a Fabric entity in the $mapping names and the mod id', ({ mapping, has, lacks }) => {
    const fabric = entityPreview(config, 'Fabric', '1.21.1', { ...project, mapping });
    for (const text of has) expect(fabric).toContain(text);
    for (const text of lacks) expect(fabric).not.toContain(text);
    expect(fabric).toContain('new SpawnEggItem(CRYSTAL_GOLEM, 5592405, 3355443');
    expect(fabric).not.toContain('mymod');
  });

  it.each([
    {
      loader: 'Fabric',
      mapping: 'yarn' as const,
      version: '1.20.1',
      has: [
        '.dimensions(0.6f, 1.8f).build("crystal_golem")',
        'new SpawnEggItem(CRYSTAL_GOLEM, 5592405, 3355443, new Item.Settings())',
      ],
      lacks: ['.build()', 'RegistryKey'],
    },
    {
      loader: 'Fabric',
      mapping: 'yarn' as const,
      version: '1.21.4',
      has: [
        '.build(RegistryKey.of(RegistryKeys.ENTITY_TYPE, Identifier.of("gemas", "crystal_golem")))',
        'new SpawnEggItem(CRYSTAL_GOLEM, 5592405, 3355443, new Item.Settings().registryKey(RegistryKey.of(RegistryKeys.ITEM, Identifier.of("gemas", "crystal_golem_spawn_egg"))))',
      ],
      lacks: ['.build("crystal_golem")'],
    },
    {
      loader: 'Fabric',
      mapping: 'mojang' as const,
      version: '1.21.6',
      has: [
        '.build(ResourceKey.create(Registries.ENTITY_TYPE, ResourceLocation.fromNamespaceAndPath("gemas", "crystal_golem")))',
        'new SpawnEggItem(CRYSTAL_GOLEM, new Item.Properties().setId(ResourceKey.create(Registries.ITEM, ResourceLocation.fromNamespaceAndPath("gemas", "crystal_golem_spawn_egg"))))',
      ],
      lacks: ['5592405'],
    },
    {
      loader: 'Fabric',
      mapping: 'yarn' as const,
      version: '1.21.11',
      has: [
        '.build(RegistryKey.of(RegistryKeys.ENTITY_TYPE, Identifier.of("gemas", "crystal_golem")))',
        'new SpawnEggItem(new Item.Settings().registryKey(RegistryKey.of(RegistryKeys.ITEM, Identifier.of("gemas", "crystal_golem_spawn_egg"))).spawnEgg(CRYSTAL_GOLEM))',
      ],
      lacks: ['SpawnEggItem(CRYSTAL_GOLEM', '5592405'],
    },
    {
      loader: 'NeoForge',
      mapping: 'yarn' as const,
      version: '1.21.11',
      has: [
        '.sized(0.6f, 1.8f).build(ResourceKey.create(Registries.ENTITY_TYPE, Identifier.fromNamespaceAndPath("gemas", "crystal_golem"))));',
      ],
      lacks: ['.build("crystal_golem")', 'RegistryKey'],
    },
  ])(
    'builds the $loader ($mapping) entity type and spawn egg of $version in that version’s form',
    ({ loader, mapping, version, has, lacks }) => {
      const preview = entityPreview(config, loader, version, { ...project, mapping });
      for (const text of has) expect(preview).toContain(text);
      for (const text of lacks) expect(preview).not.toContain(text);
    },
  );

  it.each([
    ['Fabric', 'yarn' as const, 'public class CrystalGolemEntity extends MobEntity {'],
    ['NeoForge', 'mojang' as const, 'public class CrystalGolemEntity extends Mob {'],
  ])('writes a %s flyer of 1.21.6 on the plain mob, the flying mob class being gone', (loader, mapping, line) => {
    const flyer = { ...config, entityType: 'passive' as const, baseClass: 'FlyingMob' };
    expect(entityPreview(flyer, loader, '1.21.6', { ...project, mapping })).toContain(line);
  });

  it('previews the entity of the other loaders in the official names, whatever the project says', () => {
    const other = entityPreview(
      { ...config, entityType: 'ambient', behaviors: ['panic'] },
      'NeoForge',
      '1.21.1',
      project,
    );
    expect(other).toContain('MobCategory.AMBIENT');
    expect(other).not.toContain('SpawnGroup');
    expect(other).not.toContain('PanicGoal');
    expect(other).not.toContain('SpawnEggItem');
  });
});
