// The game's Java API as the builders' Fabric output writes it, by mapping and game version: registering an
// object, an identifier, rarity and glint, block items, tool materials and tools, and the data folders
// whose names changed (tags and loot tables).
import { dataFolderFor } from '../../mod/versionFacts';
import { isAtLeastVersion } from '../../mod/versions';
import type { MappingProfileName } from './ports';

type Registry = 'ITEM' | 'BLOCK';
/** The registries the output and the builders' previews register into (armour materials: 1.20.5 to 1.21.1). */
type RegistryName = Registry | 'ENTITY_TYPE' | 'ARMOR_MATERIAL';

/** An expression and the imports it needs. */
export interface JavaExpression {
  imports: string[];
  expr: string;
}

function quoted(text: string): string {
  return JSON.stringify(text);
}

/** The identifier `namespace:path`: `Identifier.of` / `fromNamespaceAndPath` from 1.21, the constructor before. */
export function identifierExpression(
  profile: MappingProfileName,
  version: string,
  namespace: string,
  path: string,
): JavaExpression {
  const args = `${quoted(namespace)}, ${quoted(path)}`;
  if (profile === 'yarn') {
    return {
      imports: ['net.minecraft.util.Identifier'],
      expr: isAtLeastVersion(version, 1, 21) ? `Identifier.of(${args})` : `new Identifier(${args})`,
    };
  }
  // 1.21.11 renamed Mojang's ResourceLocation to Identifier.
  const location = isAtLeastVersion(version, 1, 21, 11) ? 'Identifier' : 'ResourceLocation';
  return {
    imports: [`net.minecraft.resources.${location}`],
    expr: isAtLeastVersion(version, 1, 21) ? `${location}.fromNamespaceAndPath(${args})` : `new ${location}(${args})`,
  };
}

/** One of the game's registries (the built-in registries moved to their own class in 1.19.3). */
export function registryExpression(
  profile: MappingProfileName,
  version: string,
  registry: RegistryName,
): JavaExpression {
  const modern = isAtLeastVersion(version, 1, 19, 3);
  if (profile === 'yarn') {
    return modern
      ? {
          imports: ['net.minecraft.registry.Registries', 'net.minecraft.registry.Registry'],
          expr: `Registries.${registry}`,
        }
      : { imports: ['net.minecraft.util.registry.Registry'], expr: `Registry.${registry}` };
  }
  return modern
    ? {
        imports: ['net.minecraft.core.Registry', 'net.minecraft.core.registries.BuiltInRegistries'],
        expr: `BuiltInRegistries.${registry}`,
      }
    : { imports: ['net.minecraft.core.Registry'], expr: `Registry.${registry}` };
}

/** The first line of `Registry.register(registry, id, …)`: the call up to its value. */
export function registerCall(
  profile: MappingProfileName,
  version: string,
  registry: Registry,
  namespace: string,
  path: string,
): JavaExpression {
  const target = registryExpression(profile, version, registry);
  const id = identifierExpression(profile, version, namespace, path);
  return { imports: [...target.imports, ...id.imports], expr: `Registry.register(${target.expr}, ${id.expr},` };
}

const RARITIES = new Set(['uncommon', 'rare', 'epic']);

/** The settings call of a rarity other than common; null for common or an unknown value. */
export function raritySetting(profile: MappingProfileName, rarity: unknown): JavaExpression | null {
  if (typeof rarity !== 'string' || !RARITIES.has(rarity)) return null;
  return {
    imports: [profile === 'yarn' ? 'net.minecraft.util.Rarity' : 'net.minecraft.world.item.Rarity'],
    expr: `.rarity(Rarity.${rarity.toUpperCase()})`,
  };
}

/**
 * The enchantment glint: from 1.20.5 a settings call that sets the glint component; before, the item is an
 * anonymous subclass whose glint method answers true (`overrideLines` go into its body).
 */
export function glintSetting(
  profile: MappingProfileName,
  version: string,
): { imports: string[]; setting: string | null; overrideLines: string[] } {
  if (isAtLeastVersion(version, 1, 20, 5)) {
    return profile === 'yarn'
      ? {
          imports: ['net.minecraft.component.DataComponentTypes'],
          setting: '.component(DataComponentTypes.ENCHANTMENT_GLINT_OVERRIDE, true)',
          overrideLines: [],
        }
      : {
          imports: ['net.minecraft.core.component.DataComponents'],
          setting: '.component(DataComponents.ENCHANTMENT_GLINT_OVERRIDE, true)',
          overrideLines: [],
        };
  }
  const yarn = profile === 'yarn';
  return {
    imports: [yarn ? 'net.minecraft.item.ItemStack' : 'net.minecraft.world.item.ItemStack'],
    setting: null,
    overrideLines: [
      '@Override',
      `public boolean ${yarn ? 'hasGlint' : 'isFoil'}(ItemStack stack) {`,
      '    return true;',
      '}',
    ],
  };
}

/**
 * The block item's settings calls after the registry key: from 1.21.2 a block item takes the block's name
 * only when asked to, else it would look for an item name the language files do not have.
 */
export function blockItemNameSetting(profile: MappingProfileName, version: string): string | null {
  if (!isAtLeastVersion(version, 1, 21, 2)) return null;
  return profile === 'yarn' ? '.useBlockPrefixedTranslationKey()' : '.useBlockDescriptionPrefix()';
}

/** The mod's data folder of block or item tags, in the version's name (singular from 1.21). */
export function tagFolder(version: string, registry: Registry): string {
  return dataFolderFor(version, registry === 'BLOCK' ? 'tags/block' : 'tags/item');
}

/** The folder of block loot tables, in the version's name (`loot_table` from 1.21, `loot_tables` before). */
export function blockLootFolder(version: string): string {
  return `${dataFolderFor(version, 'loot_table')}/blocks`;
}

/** Whether the version has the `mineable/*` and `needs_*_tool` block tags (from 1.17). */
export function hasMiningTags(version: string): boolean {
  return isAtLeastVersion(version, 1, 17);
}

// ---------------------------------------------------------------------------------------------------------
// Tools

/** How a version builds tools; each step changed the material and the tool classes. */
export type ToolEra = 'level' | 'tag' | 'record' | 'settings';

/**
 * Before 1.20.5 a material is an interface with a mining level; to 1.21.1 with the tag of blocks it cannot
 * mine; from 1.21.2 a record; from 1.21.5 the pickaxe and the sword are plain items built by settings calls.
 */
export function toolEra(version: string): ToolEra {
  if (isAtLeastVersion(version, 1, 21, 5)) return 'settings';
  if (isAtLeastVersion(version, 1, 21, 2)) return 'record';
  if (isAtLeastVersion(version, 1, 20, 5)) return 'tag';
  return 'level';
}

const TIER_TAGS: Record<string, string> = {
  wood: 'WOODEN',
  stone: 'STONE',
  iron: 'IRON',
  gold: 'GOLD',
  diamond: 'DIAMOND',
  netherite: 'NETHERITE',
};

const MINING_LEVELS: Record<string, number> = { wood: 0, stone: 1, iron: 2, gold: 0, diamond: 3, netherite: 4 };

/** The vanilla tag of blocks a tier cannot mine (a custom tier mines as iron). */
export function incorrectBlocksTag(tier: string): string {
  return `BlockTags.INCORRECT_FOR_${TIER_TAGS[tier] ?? 'IRON'}_TOOL`;
}

export function miningLevel(tier: string): number {
  return MINING_LEVELS[tier] ?? 2;
}

/** The tool kinds the game has a class or settings call for; a multitool mines as a pickaxe. */
export type ToolKind = 'pickaxe' | 'axe' | 'shovel' | 'hoe' | 'sword';

export function toolKindOf(type: unknown): ToolKind {
  return type === 'axe' || type === 'shovel' || type === 'hoe' || type === 'sword' ? type : 'pickaxe';
}

const TOOL_CLASSES: Record<ToolKind, string> = {
  pickaxe: 'PickaxeItem',
  axe: 'AxeItem',
  shovel: 'ShovelItem',
  hoe: 'HoeItem',
  sword: 'SwordItem',
};

export function toolClass(kind: ToolKind): string {
  return TOOL_CLASSES[kind];
}

/** Before 1.21.2 the pickaxe, the hoe and the sword take their attack damage as a whole number. */
export function wholeDamage(kind: ToolKind, era: ToolEra): boolean {
  return (era === 'level' || era === 'tag') && kind !== 'axe' && kind !== 'shovel';
}

/** The packages of the names the tool code uses, by mapping. */
export function toolImports(profile: MappingProfileName, version: string) {
  const yarn = profile === 'yarn';
  const registryTags = isAtLeastVersion(version, 1, 19, 3);
  return {
    item: (name: string) => (yarn ? `net.minecraft.item.${name}` : `net.minecraft.world.item.${name}`),
    material: yarn
      ? 'net.minecraft.item.ToolMaterial'
      : isAtLeastVersion(version, 1, 21, 2)
        ? 'net.minecraft.world.item.ToolMaterial'
        : 'net.minecraft.world.item.Tier',
    materialType: yarn || isAtLeastVersion(version, 1, 21, 2) ? 'ToolMaterial' : 'Tier',
    ingredient: yarn ? 'net.minecraft.recipe.Ingredient' : 'net.minecraft.world.item.crafting.Ingredient',
    items: yarn ? 'net.minecraft.item.Items' : 'net.minecraft.world.item.Items',
    block: yarn ? 'net.minecraft.block.Block' : 'net.minecraft.world.level.block.Block',
    blockTags: yarn
      ? registryTags
        ? 'net.minecraft.registry.tag.BlockTags'
        : 'net.minecraft.tag.BlockTags'
      : 'net.minecraft.tags.BlockTags',
    tagKey: yarn
      ? registryTags
        ? 'net.minecraft.registry.tag.TagKey'
        : 'net.minecraft.tag.TagKey'
      : 'net.minecraft.tags.TagKey',
    registryKeys: yarn ? 'net.minecraft.registry.RegistryKeys' : 'net.minecraft.core.registries.Registries',
  };
}

/** The game's creative tabs, by the item builder's value: their constant in each mapping. */
const CREATIVE_TABS: Readonly<Record<string, { yarn: string; mojang: string }>> = {
  ingredients: { yarn: 'INGREDIENTS', mojang: 'INGREDIENTS' },
  food_and_drinks: { yarn: 'FOOD_AND_DRINK', mojang: 'FOOD_AND_DRINKS' },
  tools_and_utilities: { yarn: 'TOOLS', mojang: 'TOOLS_AND_UTILITIES' },
  combat: { yarn: 'COMBAT', mojang: 'COMBAT' },
  building_blocks: { yarn: 'BUILDING_BLOCKS', mojang: 'BUILDING_BLOCKS' },
  colored_blocks: { yarn: 'COLORED_BLOCKS', mojang: 'COLORED_BLOCKS' },
  natural_blocks: { yarn: 'NATURAL', mojang: 'NATURAL_BLOCKS' },
  functional_blocks: { yarn: 'FUNCTIONAL', mojang: 'FUNCTIONAL_BLOCKS' },
  redstone_blocks: { yarn: 'REDSTONE', mojang: 'REDSTONE_BLOCKS' },
  spawn_eggs: { yarn: 'SPAWN_EGGS', mojang: 'SPAWN_EGGS' },
};

/**
 * The statement that puts `constant` in the creative tab `tab` through the Fabric API's item group event
 * (the tabs are registry keys from 1.20 on, which the builders need); null for a tab the game does not have.
 */
export function creativeTabEntry(profile: MappingProfileName, tab: unknown, constant: string): JavaExpression | null {
  const names = typeof tab === 'string' && Object.hasOwn(CREATIVE_TABS, tab) ? CREATIVE_TABS[tab] : null;
  if (!names) return null;
  const events = 'net.fabricmc.fabric.api.itemgroup.v1.ItemGroupEvents';
  if (profile === 'yarn') {
    return {
      imports: [events, 'net.minecraft.item.ItemGroups'],
      expr: `ItemGroupEvents.modifyEntriesEvent(ItemGroups.${names.yarn}).register(entries -> entries.add(${constant}));`,
    };
  }
  return {
    imports: [events, 'net.minecraft.world.item.CreativeModeTabs'],
    expr: `ItemGroupEvents.modifyEntriesEvent(CreativeModeTabs.${names.mojang}).register(entries -> entries.accept(${constant}));`,
  };
}

/** Whether a mod's build depends on the Fabric API, whose events the creative tab entry needs. */
export function buildUsesFabricApi(files: readonly { path: string; content: string }[]): boolean {
  const build = files.find((file) => file.path === 'build.gradle' || file.path === 'build.gradle.kts');
  return build !== undefined && /fabric-api|fabricApi\.module/.test(build.content);
}
