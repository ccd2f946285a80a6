// Writes catalogueData.ts, the vanilla item table compiled into the page, from the row runs below.
// Run it from ui/ with `node src/builders/catalogue/generate.mjs` after changing a run or a name; the test
// beside it checks that the committed module is exactly what this script writes.
/* global process, URL */
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

// One run of rows per line: "{list} · {category} ({row count}): {path}, {path}, …". The lists are the base
// list and the rows added from 1.21.10 and from 1.21.11; paths are ids without their "minecraft:" prefix.
export const RUNS = `base · Blocos (181): stone, granite, polished_granite, diorite, polished_diorite, andesite, polished_andesite, grass_block, dirt, coarse_dirt, podzol, cobblestone, bedrock, sand, red_sand, gravel, clay, sandstone, chiseled_sandstone, smooth_sandstone, red_sandstone, chiseled_red_sandstone, smooth_red_sandstone, gold_ore, deepslate_gold_ore, iron_ore, deepslate_iron_ore, coal_ore, deepslate_coal_ore, diamond_ore, deepslate_diamond_ore, emerald_ore, deepslate_emerald_ore, lapis_ore, deepslate_lapis_ore, redstone_ore, deepslate_redstone_ore, copper_ore, deepslate_copper_ore, nether_quartz_ore, nether_gold_ore, ancient_debris, gold_block, iron_block, diamond_block, emerald_block, lapis_block, redstone_block, coal_block, copper_block, raw_iron_block, raw_gold_block, raw_copper_block, netherite_block, amethyst_block, oak_log, spruce_log, birch_log, jungle_log, acacia_log, dark_oak_log, mangrove_log, cherry_log, crimson_stem, warped_stem, oak_planks, spruce_planks, birch_planks, jungle_planks, acacia_planks, dark_oak_planks, mangrove_planks, cherry_planks, bamboo_planks, crimson_planks, warped_planks, oak_leaves, spruce_leaves, birch_leaves, jungle_leaves, acacia_leaves, dark_oak_leaves, mangrove_leaves, cherry_leaves, azalea_leaves, oak_sapling, spruce_sapling, birch_sapling, jungle_sapling, acacia_sapling, dark_oak_sapling, mangrove_propagule, cherry_sapling, glass, glass_pane, tinted_glass, white_stained_glass, orange_stained_glass, magenta_stained_glass, light_blue_stained_glass, yellow_stained_glass, lime_stained_glass, pink_stained_glass, gray_stained_glass, light_gray_stained_glass, cyan_stained_glass, purple_stained_glass, blue_stained_glass, brown_stained_glass, green_stained_glass, red_stained_glass, black_stained_glass, white_wool, orange_wool, magenta_wool, light_blue_wool, yellow_wool, lime_wool, pink_wool, gray_wool, light_gray_wool, cyan_wool, purple_wool, blue_wool, brown_wool, green_wool, red_wool, black_wool, white_concrete, orange_concrete, magenta_concrete, light_blue_concrete, yellow_concrete, lime_concrete, pink_concrete, gray_concrete, light_gray_concrete, cyan_concrete, purple_concrete, blue_concrete, brown_concrete, green_concrete, red_concrete, black_concrete, terracotta, white_terracotta, orange_terracotta, magenta_terracotta, light_blue_terracotta, yellow_terracotta, lime_terracotta, pink_terracotta, gray_terracotta, light_gray_terracotta, cyan_terracotta, purple_terracotta, blue_terracotta, brown_terracotta, green_terracotta, red_terracotta, black_terracotta, netherrack, soul_sand, soul_soil, glowstone, nether_bricks, red_nether_bricks, basalt, polished_basalt, smooth_basalt, blackstone, polished_blackstone, gilded_blackstone, crying_obsidian, magma_block, shroomlight, end_stone, end_stone_bricks, purpur_block, purpur_pillar, dragon_egg
base · Decoração (1): end_rod
base · Blocos (61): chorus_plant, chorus_flower, bricks, stone_bricks, mossy_stone_bricks, cracked_stone_bricks, chiseled_stone_bricks, mossy_cobblestone, obsidian, prismarine, prismarine_bricks, dark_prismarine, sea_lantern, quartz_block, chiseled_quartz_block, quartz_pillar, smooth_quartz, deepslate, cobbled_deepslate, polished_deepslate, deepslate_bricks, deepslate_tiles, chiseled_deepslate, calcite, tuff, dripstone_block, ice, packed_ice, blue_ice, snow_block, powder_snow, sponge, wet_sponge, crafting_table, furnace, blast_furnace, smoker, enchanting_table, anvil, chipped_anvil, damaged_anvil, brewing_stand, cauldron, beacon, chest, trapped_chest, ender_chest, barrel, shulker_box, jukebox, note_block, lectern, smithing_table, fletching_table, cartography_table, loom, stonecutter, grindstone, composter, respawn_anchor, lodestone
base · Redstone (30): redstone, redstone_torch, redstone_lamp, lever, stone_button, oak_button, stone_pressure_plate, oak_pressure_plate, heavy_weighted_pressure_plate, light_weighted_pressure_plate, tripwire_hook, repeater, comparator, piston, sticky_piston, dispenser, dropper, hopper, observer, daylight_detector, target, tnt, slime_block, honey_block, sculk_sensor, calibrated_sculk_sensor, rail, powered_rail, detector_rail, activator_rail
base · Ferramentas (34): wooden_pickaxe, stone_pickaxe, iron_pickaxe, golden_pickaxe, diamond_pickaxe, netherite_pickaxe, wooden_axe, stone_axe, iron_axe, golden_axe, diamond_axe, netherite_axe, wooden_shovel, stone_shovel, iron_shovel, golden_shovel, diamond_shovel, netherite_shovel, wooden_hoe, stone_hoe, iron_hoe, golden_hoe, diamond_hoe, netherite_hoe, shears, flint_and_steel, fishing_rod, carrot_on_a_stick, warped_fungus_on_a_stick, compass, recovery_compass, clock, spyglass, brush
base · Armas (14): wooden_sword, stone_sword, iron_sword, golden_sword, diamond_sword, netherite_sword, bow, crossbow, arrow, spectral_arrow, tipped_arrow, trident, shield, mace
base · Armaduras (29): leather_helmet, leather_chestplate, leather_leggings, leather_boots, chainmail_helmet, chainmail_chestplate, chainmail_leggings, chainmail_boots, iron_helmet, iron_chestplate, iron_leggings, iron_boots, golden_helmet, golden_chestplate, golden_leggings, golden_boots, diamond_helmet, diamond_chestplate, diamond_leggings, diamond_boots, netherite_helmet, netherite_chestplate, netherite_leggings, netherite_boots, turtle_helmet, elytra, iron_horse_armor, golden_horse_armor, diamond_horse_armor
base · Comidas (42): apple, golden_apple, enchanted_golden_apple, melon_slice, glistering_melon_slice, sweet_berries, glow_berries, chorus_fruit, carrot, golden_carrot, potato, baked_potato, poisonous_potato, beetroot, beetroot_soup, bread, cookie, cake, pumpkin_pie, beef, cooked_beef, porkchop, cooked_porkchop, mutton, cooked_mutton, chicken, cooked_chicken, rabbit, cooked_rabbit, rabbit_stew, cod, cooked_cod, salmon, cooked_salmon, tropical_fish, pufferfish, rotten_flesh, spider_eye, mushroom_stew, suspicious_stew, dried_kelp, honey_bottle
base · Materiais (87): coal, charcoal, raw_iron, raw_gold, raw_copper, iron_ingot, gold_ingot, copper_ingot, netherite_ingot, netherite_scrap, diamond, emerald, lapis_lazuli, quartz, amethyst_shard, iron_nugget, gold_nugget, stick, bamboo, blaze_rod, blaze_powder, bone, bone_meal, string, feather, flint, gunpowder, leather, rabbit_hide, rabbit_foot, ghast_tear, slime_ball, magma_cream, ender_pearl, ender_eye, nether_star, prismarine_shard, prismarine_crystals, nautilus_shell, heart_of_the_sea, shulker_shell, phantom_membrane, scute, honeycomb, ink_sac, glow_ink_sac, echo_shard, disc_fragment_5, brick, nether_brick, clay_ball, paper, book, enchanted_book, experience_bottle, glowstone_dust, sugar, fermented_spider_eye, nether_wart, popped_chorus_fruit, dragon_breath, totem_of_undying, breeze_rod, heavy_core, white_dye, orange_dye, magenta_dye, light_blue_dye, yellow_dye, lime_dye, pink_dye, gray_dye, light_gray_dye, cyan_dye, purple_dye, blue_dye, brown_dye, green_dye, red_dye, black_dye, wheat_seeds, beetroot_seeds, pumpkin_seeds, melon_seeds, torchflower_seeds, pitcher_pod, cocoa_beans
base · Itens (11): bucket, water_bucket, lava_bucket, milk_bucket, powder_snow_bucket, cod_bucket, salmon_bucket, tropical_fish_bucket, pufferfish_bucket, axolotl_bucket, tadpole_bucket
base · Poções (4): glass_bottle, potion, splash_potion, lingering_potion
base · Transporte (16): minecart, chest_minecart, furnace_minecart, tnt_minecart, hopper_minecart, oak_boat, spruce_boat, birch_boat, jungle_boat, acacia_boat, dark_oak_boat, mangrove_boat, cherry_boat, bamboo_raft, saddle, lead
base · Decoração (39): torch, soul_torch, lantern, soul_lantern, candle, painting, item_frame, glow_item_frame, flower_pot, armor_stand, bell, campfire, soul_campfire, chain, banner, decorated_pot, dandelion, poppy, blue_orchid, allium, azure_bluet, red_tulip, orange_tulip, white_tulip, pink_tulip, oxeye_daisy, cornflower, lily_of_the_valley, wither_rose, sunflower, lilac, rose_bush, peony, torchflower, pitcher_plant, brown_mushroom, red_mushroom, crimson_fungus, warped_fungus
base · Música (19): music_disc_13, music_disc_cat, music_disc_blocks, music_disc_chirp, music_disc_far, music_disc_mall, music_disc_mellohi, music_disc_stal, music_disc_strad, music_disc_ward, music_disc_11, music_disc_wait, music_disc_otherside, music_disc_5, music_disc_pigstep, music_disc_relic, music_disc_creator, music_disc_creator_music_box, music_disc_precipice
base · Itens (17): wheat, egg, snowball, bowl, map, filled_map, name_tag, writable_book, written_book, firework_rocket, firework_star, fire_charge, end_crystal, ominous_bottle, trial_key, ominous_trial_key, wind_charge
1.21.10 · Spawn Eggs (1): copper_golem_spawn_egg
1.21.10 · Armas (1): copper_sword
1.21.10 · Ferramentas (4): copper_pickaxe, copper_axe, copper_shovel, copper_hoe
1.21.10 · Armaduras (5): copper_helmet, copper_chestplate, copper_leggings, copper_boots, copper_horse_armor
1.21.10 · Materiais (1): copper_nugget
1.21.11 · Spawn Eggs (1): camel_husk_spawn_egg
1.21.11 · Armaduras (5): copper_nautilus_armor, iron_nautilus_armor, golden_nautilus_armor, diamond_nautilus_armor, netherite_nautilus_armor
1.21.11 · Spawn Eggs (2): nautilus_spawn_egg, zombie_nautilus_spawn_egg
1.21.11 · Armaduras (1): netherite_horse_armor
1.21.11 · Armas (7): wooden_spear, stone_spear, copper_spear, iron_spear, golden_spear, diamond_spear, netherite_spear
1.21.11 · Spawn Eggs (1): parched_spawn_egg`;

// Rows whose English name does not follow the path (music discs have their own rule).
export const NAMED = {
  lapis_ore: 'Lapis Lazuli Ore',
  gold_block: 'Block of Gold',
  iron_block: 'Block of Iron',
  diamond_block: 'Block of Diamond',
  emerald_block: 'Block of Emerald',
  lapis_block: 'Lapis Lazuli Block',
  redstone_block: 'Block of Redstone',
  coal_block: 'Block of Coal',
  copper_block: 'Block of Copper',
  raw_iron_block: 'Block of Raw Iron',
  raw_gold_block: 'Block of Raw Gold',
  raw_copper_block: 'Block of Raw Copper',
  netherite_block: 'Block of Netherite',
  amethyst_block: 'Block of Amethyst',
  quartz_block: 'Block of Quartz',
  redstone: 'Redstone Dust',
  repeater: 'Redstone Repeater',
  comparator: 'Redstone Comparator',
  tnt: 'TNT',
  flint_and_steel: 'Flint and Steel',
  carrot_on_a_stick: 'Carrot on a Stick',
  warped_fungus_on_a_stick: 'Warped Fungus on a Stick',
  leather_helmet: 'Leather Cap',
  leather_chestplate: 'Leather Tunic',
  leather_leggings: 'Leather Pants',
  turtle_helmet: 'Turtle Shell',
  beef: 'Raw Beef',
  cooked_beef: 'Steak',
  porkchop: 'Raw Porkchop',
  mutton: 'Raw Mutton',
  chicken: 'Raw Chicken',
  rabbit: 'Raw Rabbit',
  cod: 'Raw Cod',
  salmon: 'Raw Salmon',
  quartz: 'Nether Quartz',
  rabbit_foot: "Rabbit's Foot",
  slime_ball: 'Slimeball',
  ender_eye: 'Eye of Ender',
  heart_of_the_sea: 'Heart of the Sea',
  disc_fragment_5: 'Disc Fragment',
  experience_bottle: "Bottle o' Enchanting",
  dragon_breath: "Dragon's Breath",
  totem_of_undying: 'Totem of Undying',
  cod_bucket: 'Bucket of Cod',
  salmon_bucket: 'Bucket of Salmon',
  tropical_fish_bucket: 'Bucket of Tropical Fish',
  pufferfish_bucket: 'Bucket of Pufferfish',
  axolotl_bucket: 'Bucket of Axolotl',
  tadpole_bucket: 'Bucket of Tadpole',
  chest_minecart: 'Minecart with Chest',
  furnace_minecart: 'Minecart with Furnace',
  tnt_minecart: 'Minecart with TNT',
  hopper_minecart: 'Minecart with Hopper',
  lily_of_the_valley: 'Lily of the Valley',
  map: 'Empty Map',
  filled_map: 'Map',
  writable_book: 'Book and Quill',
};

const LISTS = ['base', '1.21.10', '1.21.11'];

/** "raw_iron" → "Raw Iron". */
function titleWords(path) {
  return path
    .split('_')
    .map((word) => (word.length > 0 ? word[0].toUpperCase() + word.slice(1) : word))
    .join(' ');
}

export function nameOf(path) {
  if (Object.hasOwn(NAMED, path)) return NAMED[path];
  if (path.startsWith('music_disc_')) return `Music Disc (${titleWords(path.slice('music_disc_'.length))})`;
  return titleWords(path);
}

/** The rows of each list, in list order; a run whose row count differs from its paths is refused. */
export function parseRuns(text = RUNS) {
  const lists = Object.fromEntries(LISTS.map((list) => [list, []]));
  for (const line of text.split('\n')) {
    const match = /^(\S+) · (.+) \((\d+)\): (.+)$/.exec(line.trim());
    if (!match) throw new Error(`unreadable run: ${line}`);
    const [, list, category, count, pathText] = match;
    if (!(list in lists)) throw new Error(`unknown list ${list}`);
    const paths = pathText.split(',').map((path) => path.trim());
    if (paths.length !== Number(count)) throw new Error(`${category} run has ${paths.length} rows, not ${count}`);
    for (const path of paths) lists[list].push({ id: `minecraft:${path}`, name: nameOf(path), category });
  }
  return lists;
}

/** A string literal as the page's formatter writes it: single quotes unless the text holds one. */
function quoted(text) {
  return text.includes("'") ? JSON.stringify(text) : `'${text}'`;
}

function rowsText(rows) {
  return rows
    .map((row) => `  { id: ${quoted(row.id)}, name: ${quoted(row.name)}, category: ${quoted(row.category)} },`)
    .join('\n');
}

export function catalogueModuleText() {
  const lists = parseRuns();
  return [
    '// Written by generate.mjs beside this file; change the runs there and run it again.',
    "import type { CatalogueRow } from './types';",
    '',
    `export const baseItems: readonly CatalogueRow[] = [\n${rowsText(lists.base)}\n];`,
    '',
    `export const copperTierItems: readonly CatalogueRow[] = [\n${rowsText(lists['1.21.10'])}\n];`,
    '',
    `export const nautilusAndSpearItems: readonly CatalogueRow[] = [\n${rowsText(lists['1.21.11'])}\n];`,
    '',
  ].join('\n');
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  writeFileSync(new URL('./catalogueData.ts', import.meta.url), catalogueModuleText());
}
