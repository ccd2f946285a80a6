// The names the builders' Java uses in each Fabric mapping: Mojang's official names, or Yarn's.
import type { MappingProfileName } from './ports';
import { isAtLeastVersion } from '../../mod/versions';

export interface JavaNames {
  itemImport: string;
  itemSettings: string;
  stackSize: string;
  durability: string;
  fireResistance: string;
  blockImport: string;
  blockBehaviourImport: string;
  blockSettings: string;
  requiresTool: string;
  light: string;
  noCollision: string;
  nonOpaque: string;
}

export const MOJANG_NAMES: JavaNames = {
  itemImport: 'net.minecraft.world.item.Item',
  itemSettings: 'new Item.Properties()',
  stackSize: 'stacksTo',
  durability: 'durability',
  fireResistance: 'fireResistant',
  blockImport: 'net.minecraft.world.level.block.Block',
  blockBehaviourImport: 'net.minecraft.world.level.block.state.BlockBehaviour',
  blockSettings: 'BlockBehaviour.Properties.of()',
  requiresTool: 'requiresCorrectToolForDrops',
  light: 'lightLevel',
  // The official name itself, with the double s, up to 1.21.10 (see javaNamesFor).
  noCollision: 'noCollission',
  nonOpaque: 'noOcclusion',
};

export const YARN_NAMES: JavaNames = {
  itemImport: 'net.minecraft.item.Item',
  itemSettings: 'new Item.Settings()',
  stackSize: 'maxCount',
  durability: 'maxDamage',
  fireResistance: 'fireproof',
  blockImport: 'net.minecraft.block.Block',
  blockBehaviourImport: 'net.minecraft.block.AbstractBlock',
  blockSettings: 'AbstractBlock.Settings.create()',
  requiresTool: 'requiresTool',
  light: 'luminance',
  noCollision: 'noCollision',
  nonOpaque: 'nonOpaque',
};

/**
 * The names for the mapping and the game version. From 1.21.11 the official names spell the no-collision
 * setting `noCollision` (the same release renamed ResourceLocation to Identifier); before, `noCollission`.
 */
export function javaNamesFor(profile: MappingProfileName, version: string): JavaNames {
  if (profile === 'yarn') return YARN_NAMES;
  return isAtLeastVersion(version, 1, 21, 11) ? { ...MOJANG_NAMES, noCollision: 'noCollision' } : MOJANG_NAMES;
}

/**
 * From 1.21.2 an item's and a block's settings must carry the registry key before the object is built (the
 * constructor throws otherwise): the imports it needs and the settings call that sets it, for the mapping
 * and the version (1.21.11 renamed Mojang's ResourceLocation to Identifier). None before 1.21.2.
 */
export function registryKeySetting(
  profile: MappingProfileName,
  version: string,
  registry: 'ITEM' | 'BLOCK',
  modid: string,
  name: string,
): { imports: string[]; call: string } | null {
  if (!isAtLeastVersion(version, 1, 21, 2)) return null;
  const namespace = JSON.stringify(modid);
  const path = JSON.stringify(name);
  if (profile === 'yarn') {
    return {
      imports: [
        'net.minecraft.registry.RegistryKey',
        'net.minecraft.registry.RegistryKeys',
        'net.minecraft.util.Identifier',
      ],
      call: `.registryKey(RegistryKey.of(RegistryKeys.${registry}, Identifier.of(${namespace}, ${path})))`,
    };
  }
  const location = isAtLeastVersion(version, 1, 21, 11) ? 'Identifier' : 'ResourceLocation';
  return {
    imports: [
      'net.minecraft.core.registries.Registries',
      `net.minecraft.resources.${location}`,
      'net.minecraft.resources.ResourceKey',
    ],
    call: `.setId(ResourceKey.create(Registries.${registry}, ${location}.fromNamespaceAndPath(${namespace}, ${path})))`,
  };
}
