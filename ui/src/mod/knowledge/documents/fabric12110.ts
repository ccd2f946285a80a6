// Fabric 1.21.10 notes, written against Yarn mappings (the 1.21.10 project template maps with Yarn).

const topics: Array<[string, string]> = [
  [
    'Project Structure',
    `- Plugin \`net.fabricmc.fabric-loom-remap\` (loom 1.15), yarn \`1.21.10+build.3\`, Fabric API \`0.138.4+1.21.10\`, Java 21.
- Main class implements \`ModInitializer\`; client class implements \`ClientModInitializer\`; both listed in fabric.mod.json entrypoints.
- Sources: \`src/main/java/<group path>/<modid>/\`; resources: \`src/main/resources/\` with \`assets/<modid>\` and \`data/<modid>\`.
- Keep \`MOD_ID\` as a public constant and build ids with \`Identifier.of(MOD_ID, "name")\`.`,
  ],
  [
    'Advanced Generation Rules',
    `- Write every registered object's assets: lang entry, item definition (\`assets/<modid>/items/<name>.json\`), model, texture reference.
- Call each holder class's \`initialize()\` from \`onInitialize\` so static registration runs.
- Never reference \`net.minecraft.client\` classes from common code.
- Prefer JSON data files (recipes, loot, tags) over data generation unless the user asks for datagen.`,
  ],
  [
    'Data Generation',
    `- Entry point \`fabric-datagen\` → class implementing \`DataGeneratorEntrypoint\`; \`onInitializeDataGenerator(FabricDataGenerator gen)\` → \`FabricDataGenerator.Pack pack = gen.createPack(); pack.addProvider(MyRecipeProvider::new);\`.
- Providers: \`FabricRecipeProvider\`, \`FabricBlockLootTableProvider\`, \`FabricTagProvider.ItemTagProvider\`, \`FabricLanguageProvider\`, \`FabricModelProvider\`, \`FabricAdvancementProvider\`.
- Run with \`gradlew runDatagen\`; output in \`src/main/generated\` (add it as a resource dir in \`fabricApi { configureDataGeneration { client = true } }\`).`,
  ],
  [
    'Items',
    `\`\`\`java
public static Item register(String name, Function<Item.Settings, Item> factory, Item.Settings settings) {
  RegistryKey<Item> key = RegistryKey.of(RegistryKeys.ITEM, Identifier.of(MOD_ID, name));
  return Registry.register(Registries.ITEM, key, factory.apply(settings.registryKey(key)));
}
public static final Item RUBY = register("ruby", Item::new, new Item.Settings());
\`\`\`
- The registry key must be set on the settings before the item is constructed (else "Item id not set").
- Food: \`new Item.Settings().food(new FoodComponent.Builder().nutrition(4).saturationModifier(0.3f).build())\`.`,
  ],
  [
    'Blocks',
    `\`\`\`java
RegistryKey<Block> key = RegistryKey.of(RegistryKeys.BLOCK, Identifier.of(MOD_ID, "ruby_block"));
Block block = Registry.register(Registries.BLOCK, key,
    new Block(AbstractBlock.Settings.create().registryKey(key).strength(5f, 6f).requiresTool().sounds(BlockSoundGroup.METAL)));
RegistryKey<Item> itemKey = RegistryKey.of(RegistryKeys.ITEM, key.getValue());
Registry.register(Registries.ITEM, itemKey, new BlockItem(block, new Item.Settings().registryKey(itemKey).useBlockPrefixedTranslationKey()));
\`\`\`
- A block needs a blockstate, a block model, an item definition and a loot table to drop itself.`,
  ],
  [
    'Blockstates',
    `- \`assets/<modid>/blockstates/<name>.json\`: \`{ "variants": { "": { "model": "<modid>:block/<name>" } } }\`.
- Properties: override \`appendProperties(StateManager.Builder<Block, BlockState> b)\` and add e.g. \`Properties.HORIZONTAL_FACING\`; set the default with \`setDefaultState(getDefaultState().with(FACING, Direction.NORTH))\`; variant keys become \`"facing=north"\`.
- Multipart: \`{ "multipart": [ { "when": {...}, "apply": {...} } ] }\`.`,
  ],
  [
    'Block Models',
    `- \`assets/<modid>/models/block/<name>.json\`: \`{ "parent": "minecraft:block/cube_all", "textures": { "all": "<modid>:block/<name>" } }\`.
- Other parents: cube_column (end, side), orientable (front, side, top), cross (plants, with render layer cutout).
- Texture files: \`assets/<modid>/textures/block/<name>.png\`, 16×16.`,
  ],
  [
    'Item Models',
    `- Item definition (1.21.4+): \`assets/<modid>/items/<name>.json\` → \`{ "model": { "type": "minecraft:model", "model": "<modid>:item/<name>" } }\`.
- Model: \`assets/<modid>/models/item/<name>.json\` → \`{ "parent": "minecraft:item/generated", "textures": { "layer0": "<modid>:item/<name>" } }\`; tools use \`minecraft:item/handheld\`.
- Block items point their definition at the block model: \`"model": "<modid>:block/<name>"\`.`,
  ],
  [
    'Item Interactions',
    `- Subclass \`Item\` and override \`use(World world, PlayerEntity user, Hand hand)\` returning \`ActionResult\` (1.21.2+: \`ActionResult.SUCCESS\`, \`PASS\`, \`FAIL\`, \`CONSUME\`; no TypedActionResult).
- \`useOnBlock(ItemUsageContext ctx)\`, \`useOnEntity(ItemStack, PlayerEntity, LivingEntity, Hand)\`, \`postHit(...)\`.
- Check \`world.isClient()\` before server-only work; damage the stack with \`stack.damage(1, user, hand)\` or \`EquipmentSlot\` variant.`,
  ],
  [
    'Creative Tabs',
    `\`\`\`java
RegistryKey<ItemGroup> KEY = RegistryKey.of(RegistryKeys.ITEM_GROUP, Identifier.of(MOD_ID, "main"));
Registry.register(Registries.ITEM_GROUP, KEY, FabricItemGroup.builder()
    .icon(() -> new ItemStack(RUBY)).displayName(Text.translatable("itemGroup.mymod.main"))
    .entries((ctx, entries) -> entries.add(RUBY)).build());
ItemGroupEvents.modifyEntriesEvent(ItemGroups.INGREDIENTS).register(e -> e.add(RUBY));
\`\`\``,
  ],
  [
    'Tools',
    `- \`ToolMaterial\` is a record: \`new ToolMaterial(BlockTags.INCORRECT_FOR_IRON_TOOL, durability, speed, attackBonus, enchantability, ItemTags.REPAIRS_IRON_ARMOR)\` (use a custom repair tag for custom items).
- Settings helpers: \`new Item.Settings().sword(material, 3f, -2.4f)\`, \`.pickaxe(material, 1f, -2.8f)\`; axes/shovels/hoes: \`new AxeItem(material, 6f, -3.1f, settings)\` (still classes for their block interactions).
- Mining: tags \`minecraft:mineable/pickaxe\` + \`needs_iron_tool\` decide which tool mines a block.`,
  ],
  [
    'Armor',
    `- \`ArmorMaterial\` record: durability, defense map (\`Map<EquipmentType, Integer>\`), enchantability, equip sound, toughness, knockback resistance, repair tag, equipment asset key \`RegistryKey.of(EquipmentAssetKeys.REGISTRY_KEY, Identifier.of(MOD_ID, "ruby"))\`.
- Items: \`new Item(new Item.Settings().armor(material, EquipmentType.HELMET).registryKey(key))\`.
- Equipment asset \`assets/<modid>/equipment/ruby.json\` → \`{ "layers": { "humanoid": [{ "texture": "<modid>:ruby" }], "humanoid_leggings": [{ "texture": "<modid>:ruby" }] } }\`; textures under \`textures/entity/equipment/humanoid/\` and \`humanoid_leggings/\`.`,
  ],
  [
    'Potions',
    `- Register: \`Registry.registerReference(Registries.POTION, Identifier.of(MOD_ID, "haste"), new Potion("haste", new StatusEffectInstance(StatusEffects.HASTE, 3600, 0)))\`.
- Brewing: \`FabricBrewingRecipeRegistryBuilder.BUILD.register(b -> b.registerPotionRecipe(Potions.AWKWARD, Items.GOLD_INGOT, HASTE));\`.`,
  ],
  [
    'Spawn Eggs',
    `- \`new SpawnEggItem(MY_ENTITY_TYPE, new Item.Settings().registryKey(key))\` (1.21.5+ no colours; texture is the item model).
- Add to \`ItemGroups.SPAWN_EGGS\` through ItemGroupEvents.`,
  ],
  [
    'Recipes',
    `- JSON in \`data/<modid>/recipe/\`; 1.21.2+ ingredient form is a string (\`"minecraft:stick"\`, \`"#minecraft:planks"\`), result \`{ "id": ..., "count": n }\`.
- Datagen (1.21.2+): \`FabricRecipeProvider#getRecipeGenerator(RegistryWrapper.WrapperLookup registries, RecipeExporter exporter)\` returns \`new RecipeGenerator(registries, exporter) { public void generate() { createShaped(RecipeCategory.MISC, RUBY_BLOCK).pattern("RRR").pattern("RRR").pattern("RRR").input('R', RUBY).criterion(hasItem(RUBY), conditionsFromItem(RUBY)).offerTo(exporter); } }\`; also implement \`getName()\`.`,
  ],
  [
    'Loot Tables',
    `- \`data/<modid>/loot_table/blocks/<name>.json\`: \`{ "type": "minecraft:block", "pools": [ { "rolls": 1, "entries": [ { "type": "minecraft:item", "name": "<modid>:<name>" } ], "conditions": [ { "condition": "minecraft:survives_explosion" } ] } ] }\`.
- Modify vanilla: \`LootTableEvents.MODIFY.register((key, builder, source, registries) -> { if (source.isBuiltin() && Blocks.GRASS.getLootTableKey().equals(Optional.of(key))) builder.pool(...); })\`.`,
  ],
  [
    'Tags',
    `- \`data/<namespace>/tags/<registry>/<name>.json\`: \`{ "replace": false, "values": ["<modid>:ruby"] }\`; registry folders are singular: \`item\`, \`block\`, \`entity_type\`.
- Convention tags use namespace \`c\` (e.g. \`c:gems/ruby\`). In code: \`TagKey.of(RegistryKeys.ITEM, Identifier.of("c", "gems/ruby"))\`.`,
  ],
  [
    'Advancements',
    `- \`data/<modid>/advancement/<name>.json\` with \`display\` (icon \`{ "id": ... }\`, title, description, frame), \`parent\`, \`criteria\` (e.g. \`minecraft:inventory_changed\` with \`conditions.items: [{ "items": "<modid>:ruby" }]\`).`,
  ],
  [
    'Translations',
    `- \`assets/<modid>/lang/en_us.json\`: \`"item.<modid>.ruby"\`, \`"block.<modid>.ruby_block"\`, \`"itemGroup.<modid>.main"\`, \`"effect.<modid>.x"\`, \`"entity.<modid>.x"\`.
- Text in code: \`Text.translatable("key", args)\`, \`Text.literal("raw")\`.`,
  ],
  [
    'Data Components',
    `- Register: \`Registry.register(Registries.DATA_COMPONENT_TYPE, Identifier.of(MOD_ID, "charges"), ComponentType.<Integer>builder().codec(Codec.INT).packetCodec(PacketCodecs.VAR_INT).build())\`.
- Use: \`stack.get(CHARGES)\`, \`stack.set(CHARGES, 3)\`, \`stack.getOrDefault(CHARGES, 0)\`; default on an item: \`settings.component(CHARGES, 0)\`.
- Vanilla components: \`DataComponentTypes.CUSTOM_NAME\`, \`MAX_DAMAGE\`, \`FOOD\`, \`CUSTOM_DATA\`.`,
  ],
  [
    'Sounds',
    `- \`SoundEvent EVENT = Registry.register(Registries.SOUND_EVENT, id, SoundEvent.of(id));\`
- \`assets/<modid>/sounds.json\`: \`{ "ding": { "sounds": ["<modid>:ding"] } }\` with \`assets/<modid>/sounds/ding.ogg\`.
- Play: \`world.playSound(null, pos, EVENT, SoundCategory.BLOCKS, 1f, 1f)\`.`,
  ],
  [
    'Commands',
    `\`\`\`java
CommandRegistrationCallback.EVENT.register((dispatcher, registryAccess, environment) ->
    dispatcher.register(CommandManager.literal("ruby").requires(src -> src.hasPermissionLevel(2))
        .executes(ctx -> { ctx.getSource().sendFeedback(() -> Text.literal("ok"), false); return 1; })));
\`\`\``,
  ],
  [
    'Events',
    `- \`ServerTickEvents.END_SERVER_TICK\`, \`ServerLifecycleEvents.SERVER_STARTED\`, \`UseBlockCallback.EVENT\` (return \`ActionResult.PASS\` to let others handle it), \`AttackEntityCallback.EVENT\`, \`PlayerBlockBreakEvents.AFTER\`, \`ServerPlayConnectionEvents.JOIN\`.
- Client: \`ClientTickEvents.END_CLIENT_TICK\`, \`HudElementRegistry\` for HUD layers.`,
  ],
  [
    'Particles',
    `- \`SimpleParticleType SPARK = Registry.register(Registries.PARTICLE_TYPE, id, FabricParticleTypes.simple());\`
- Client: \`ParticleFactoryRegistry.getInstance().register(SPARK, FlameParticle.Factory::new);\` and \`assets/<modid>/particles/spark.json\` listing textures.
- Spawn server-side: \`serverWorld.spawnParticles(SPARK, x, y, z, count, dx, dy, dz, speed)\`.`,
  ],
  [
    'Key Mappings',
    `- Client only: \`KeyBinding KEY = KeyBindingHelper.registerKeyBinding(new KeyBinding("key.<modid>.boost", InputUtil.Type.KEYSYM, GLFW.GLFW_KEY_R, KeyBinding.Category.create(Identifier.of(MOD_ID, "main"))));\` (1.21.9+ categories are objects, earlier a translation key text).
- Poll in \`ClientTickEvents.END_CLIENT_TICK\`: \`while (KEY.wasPressed()) { ... }\`.`,
  ],
  [
    'Rendering',
    `- Render layers: \`BlockRenderLayerMap.putBlock(block, BlockRenderLayer.CUTOUT)\` in the client initializer (glass, plants).
- Entity renderers: \`EntityRendererRegistry.register(TYPE, MyRenderer::new)\`; model layers via \`EntityModelLayerRegistry\`.
- Colour providers: \`ColorProviderRegistry.BLOCK.register(...)\`.`,
  ],
  [
    'Custom Enchantments',
    `- Enchantments are data-driven: \`data/<modid>/enchantment/<name>.json\` with \`description\`, \`supported_items\` (tag), \`weight\`, \`max_level\`, \`min_cost\`/\`max_cost\`, \`anvil_cost\`, \`slots\`, \`effects\`.
- Reference in code by \`RegistryKey.of(RegistryKeys.ENCHANTMENT, id)\`; look up through \`world.getRegistryManager().getOrThrow(RegistryKeys.ENCHANTMENT)\`.`,
  ],
  [
    'Block Entities',
    `- Type: \`Registry.register(Registries.BLOCK_ENTITY_TYPE, id, FabricBlockEntityTypeBuilder.create(MyBE::new, MY_BLOCK).build())\`.
- Block extends \`BlockWithEntity\` (implement \`getCodec\`, \`createBlockEntity\`) and returns \`BlockRenderType.MODEL\` from \`getRenderType\`.
- Save/load (1.21.6+): override \`writeData(WriteView view)\` / \`readData(ReadView view)\`; call \`markDirty()\` after changes.`,
  ],
];

export const fabric12110Documents: string[] = topics.map(
  ([topic, body]) => `### FABRIC 1.21.10 - ${topic}\nVersion: 1.21.10\n\n${body}\n`,
);
export const fabric12110Topics: string[] = topics.map(([topic]) => topic);
