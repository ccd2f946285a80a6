// NeoForge 1.21 / 1.21.1 notes (Mojang names, NeoForge 21.0–21.1). The bundle keeps three heading forms
// in its three stretches, which is why the documents are grouped that way below.

const headed: Array<[string, string]> = [
  [
    'Worldgen',
    `- Worldgen is data: \`data/<modid>/worldgen/configured_feature/\`, \`placed_feature/\`, and NeoForge biome modifiers in \`data/<modid>/neoforge/biome_modifier/<name>.json\`.
- Ore example: configured feature \`{ "type": "minecraft:ore", "config": { "size": 9, "discard_chance_on_air_exposure": 0, "targets": [ { "target": { "predicate_type": "minecraft:tag_match", "tag": "minecraft:stone_ore_replaceables" }, "state": { "Name": "<modid>:ruby_ore" } } ] } }\`.
- Placed feature: \`{ "feature": "<modid>:ruby_ore", "placement": [ { "type": "minecraft:count", "count": 8 }, { "type": "minecraft:in_square" }, { "type": "minecraft:height_range", "height": { "type": "minecraft:uniform", "min_inclusive": { "absolute": -64 }, "max_inclusive": { "absolute": 32 } } }, { "type": "minecraft:biome" } ] }\`.
- Biome modifier: \`{ "type": "neoforge:add_features", "biomes": "#minecraft:is_overworld", "features": "<modid>:ruby_ore", "step": "underground_ores" }\`.`,
  ],
  [
    'Networking',
    `\`\`\`java
public record SyncMana(int mana) implements CustomPacketPayload {
  public static final Type<SyncMana> TYPE = new Type<>(ResourceLocation.fromNamespaceAndPath(MODID, "sync_mana"));
  public static final StreamCodec<ByteBuf, SyncMana> STREAM_CODEC = StreamCodec.composite(ByteBufCodecs.VAR_INT, SyncMana::mana, SyncMana::new);
  @Override public Type<? extends CustomPacketPayload> type() { return TYPE; }
}
// mod bus
static void register(RegisterPayloadHandlersEvent event) {
  event.registrar("1").playToClient(SyncMana.TYPE, SyncMana.STREAM_CODEC, (payload, ctx) -> ctx.enqueueWork(() -> { /* client */ }));
}
\`\`\`
- Send: \`PacketDistributor.sendToPlayer(serverPlayer, payload)\`, \`PacketDistributor.sendToServer(payload)\`.`,
  ],
  [
    'Advanced Topics',
    `- Access transformers: \`src/main/resources/META-INF/accesstransformer.cfg\` (Mojang names, e.g. \`public net.minecraft.world.item.Item craftingRemainingItem\`) declared in neoforge.mods.toml \`[[accessTransformers]] file="META-INF/accesstransformer.cfg"\`.
- Mixins are supported (\`[[mixins]] config="<modid>.mixins.json"\`), but prefer events and capabilities.
- Game tests: \`@GameTestHolder(MODID)\` classes; runs with \`neoforge.enabledGameTestNamespaces\`.`,
  ],
  [
    'Mod Files',
    `- \`META-INF/neoforge.mods.toml\` (not mods.toml): \`modLoader="javafml"\`, \`loaderVersion="[4,)"\` (or the \${loader_version_range} expansion), \`license\`, \`[[mods]] modId, version, displayName, description, logoFile, authors\`, \`[[dependencies.<modid>]] modId="neoforge" type="required" versionRange="[21.1,)" ordering="NONE" side="BOTH"\` and the same for minecraft \`"[1.21.1,1.22)"\`.
- \`pack.mcmeta\`: pack_format 34 for 1.21/1.21.1.
- The main class carries \`@Mod("<modid>")\` with the same id as the toml.`,
  ],
  [
    'Structuring Your Mod',
    `- Package per concern: \`registry/\` (ModItems, ModBlocks, ModCreativeTabs), \`block/\`, \`item/\`, \`event/\`, \`network/\`, \`datagen/\`, \`client/\`.
- The main class constructor receives \`IEventBus modEventBus\` and \`ModContainer modContainer\` and registers every DeferredRegister there.
- Client-only classes live under \`client/\` and are reached only through \`@EventBusSubscriber(value = Dist.CLIENT)\` or \`FMLEnvironment.dist.isClient()\` checks.
\`\`\`java
@Mod(ExampleMod.MODID)
public class ExampleMod {
  public static final String MODID = "examplemod";
  public ExampleMod(IEventBus modEventBus, ModContainer modContainer) {
    ModBlocks.BLOCKS.register(modEventBus);
    ModItems.ITEMS.register(modEventBus);
    ModCreativeTabs.TABS.register(modEventBus);
    modEventBus.addListener(this::commonSetup);
  }
  private void commonSetup(FMLCommonSetupEvent event) {}
}
\`\`\``,
  ],
  [
    'Versioning',
    `- NeoForge versions follow Minecraft: 21.0.x for 1.21, 21.1.x for 1.21.1 (the major.minor are Minecraft's minor.patch).
- Mod versions: \`mod_version\` in gradle.properties, expanded into neoforge.mods.toml; use semantic versions "1.0.0".`,
  ],
  [
    'Registries',
    `\`\`\`java
public static final DeferredRegister.Items ITEMS = DeferredRegister.createItems(MODID);
public static final DeferredItem<Item> RUBY = ITEMS.registerSimpleItem("ruby", new Item.Properties());
public static final DeferredRegister<SoundEvent> SOUNDS = DeferredRegister.create(Registries.SOUND_EVENT, MODID);
// constructor: ITEMS.register(modEventBus); SOUNDS.register(modEventBus);
\`\`\`
- \`DeferredHolder<T, U>\` values are suppliers: call \`.get()\` only after registration (never in static initialisers of other registries' objects).
- Custom registries: \`new RegistryBuilder<>(KEY).sync(true).create()\` registered in \`NewRegistryEvent\`.
- Ids: \`ResourceLocation.fromNamespaceAndPath(MODID, "x")\` (the constructor is private since 1.21).`,
  ],
  [
    'Sides',
    `- Physical side (client jar vs dedicated server) and logical side (\`level.isClientSide()\`).
- Guard client code: \`@EventBusSubscriber(modid = MODID, value = Dist.CLIENT)\` or \`if (FMLEnvironment.dist == Dist.CLIENT)\`; never load \`net.minecraft.client\` classes on a server.
- Game logic runs on the logical server; the client only renders and sends input packets.`,
  ],
  [
    'Events',
    `- Two buses: the mod bus (lifecycle, registration: \`FMLCommonSetupEvent\`, \`RegisterEvent\`, \`EntityAttributeCreationEvent\`, \`BuildCreativeModeTabContentsEvent\`, \`RegisterPayloadHandlersEvent\`) and \`NeoForge.EVENT_BUS\` (gameplay: \`PlayerEvent\`, \`LivingDeathEvent\`, \`BlockEvent.BreakEvent\`, \`ServerTickEvent.Post\`, \`RegisterCommandsEvent\`).
- \`modEventBus.addListener(this::commonSetup)\`; \`NeoForge.EVENT_BUS.addListener(MyEvents::onBreak)\`.
- Static subscriber: \`@EventBusSubscriber(modid = MODID, bus = EventBusSubscriber.Bus.MOD)\` with \`@SubscribeEvent public static void on(FMLCommonSetupEvent e)\`; the default bus is the game bus.
- Cancellable events implement \`ICancellableEvent\`: \`event.setCanceled(true)\`.`,
  ],
  [
    'Blocks',
    `\`\`\`java
public static final DeferredRegister.Blocks BLOCKS = DeferredRegister.createBlocks(MODID);
public static final DeferredBlock<Block> RUBY_BLOCK = BLOCKS.registerSimpleBlock("ruby_block",
    BlockBehaviour.Properties.of().mapColor(MapColor.COLOR_RED).strength(5f, 6f).requiresCorrectToolForDrops().sound(SoundType.METAL));
public static final DeferredItem<BlockItem> RUBY_BLOCK_ITEM = ModItems.ITEMS.registerSimpleBlockItem("ruby_block", RUBY_BLOCK);
\`\`\`
- Custom class: \`BLOCKS.register("lamp", () -> new LampBlock(BlockBehaviour.Properties.of()...))\` or \`registerBlock("lamp", LampBlock::new, props)\`.
- In 1.21.1 properties need no registry id (that arrives in 1.21.2).`,
  ],
  [
    'Blockstates',
    `- Properties: \`BlockStateProperties.HORIZONTAL_FACING\`, \`BooleanProperty.create("lit")\`, \`IntegerProperty.create("age", 0, 7)\`.
- \`createBlockStateDefinition(StateDefinition.Builder<Block, BlockState> b) { b.add(FACING, LIT); }\`; default via \`registerDefaultState(stateDefinition.any().setValue(LIT, false))\`.
- Change: \`level.setBlock(pos, state.setValue(LIT, true), Block.UPDATE_ALL)\`.
- JSON: \`assets/<modid>/blockstates/<name>.json\` with "variants" keys like \`"facing=east,lit=true"\`.`,
  ],
  [
    'Items',
    `- \`ITEMS.registerSimpleItem("ruby", new Item.Properties())\`, \`ITEMS.registerItem("wand", WandItem::new, new Item.Properties().stacksTo(1))\`, or \`ITEMS.register("x", () -> new Item(props))\`.
- Food: \`new Item.Properties().food(new FoodProperties.Builder().nutrition(4).saturationModifier(0.3f).build())\`.
- Creative tab: \`DeferredRegister<CreativeModeTab> TABS = DeferredRegister.create(Registries.CREATIVE_MODE_TAB, MODID); TABS.register("main", () -> CreativeModeTab.builder().title(Component.translatable("itemGroup.<modid>.main")).icon(() -> ModItems.RUBY.get().getDefaultInstance()).displayItems((params, output) -> output.accept(ModItems.RUBY.get())).build());\`
- Vanilla tabs (mod bus): \`BuildCreativeModeTabContentsEvent e -> { if (e.getTabKey() == CreativeModeTabs.INGREDIENTS) e.accept(ModItems.RUBY); }\`.
- Model (1.21.1 has no \`items/\` definitions): \`assets/<modid>/models/item/<name>.json\` with parent \`minecraft:item/generated\` and layer0.`,
  ],
  [
    'The Interaction Pipeline',
    `- Right-click order: \`Item#onItemUseFirst\` → \`Block#useItemOn\` (with an item) / \`Block#useWithoutItem\` → \`Item#useOn\` → \`Item#use\`.
- 1.21.1 return types: \`Item#use\` → \`InteractionResultHolder<ItemStack>\` (e.g. \`InteractionResultHolder.sidedSuccess(stack, level.isClientSide())\`); \`useOn\` → \`InteractionResult\`; \`Block#useItemOn\` → \`ItemInteractionResult\`.
- Return PASS to let the next stage run.`,
  ],
  [
    'Data Components',
    `\`\`\`java
public static final DeferredRegister<DataComponentType<?>> COMPONENTS = DeferredRegister.create(Registries.DATA_COMPONENT_TYPE, MODID);
public static final DeferredHolder<DataComponentType<?>, DataComponentType<Integer>> CHARGES = COMPONENTS.register("charges",
    () -> DataComponentType.<Integer>builder().persistent(Codec.INT).networkSynchronized(ByteBufCodecs.VAR_INT).build());
\`\`\`
- \`stack.get(CHARGES)\`, \`stack.set(CHARGES, 3)\`, \`stack.getOrDefault(CHARGES, 0)\`; default: \`new Item.Properties().component(CHARGES, 0)\`.
- Component values must be immutable (records) and implement equals/hashCode.`,
  ],
  [
    'Tools & Armor',
    `- Tiers: implement \`Tier\` (or \`new SimpleTier(BlockTags.INCORRECT_FOR_IRON_TOOL, 800, 7f, 2.5f, 15, () -> Ingredient.of(RUBY))\`).
- Tools: \`new SwordItem(tier, new Item.Properties().attributes(SwordItem.createAttributes(tier, 3, -2.4f)))\`; \`PickaxeItem\`, \`AxeItem\`, \`ShovelItem\`, \`HoeItem\` similarly with \`DiggerItem.createAttributes\`.
- Armour material is a registry entry: \`DeferredRegister<ArmorMaterial>\` on \`Registries.ARMOR_MATERIAL\` with \`new ArmorMaterial(Map<ArmorItem.Type,Integer>, enchantability, SoundEvents.ARMOR_EQUIP_IRON, () -> Ingredient.of(RUBY), List.of(new ArmorMaterial.Layer(ResourceLocation.fromNamespaceAndPath(MODID, "ruby"))), toughness, knockback)\`.
- Items: \`new ArmorItem(MATERIAL, ArmorItem.Type.HELMET, new Item.Properties().durability(ArmorItem.Type.HELMET.getDurability(15)))\`; textures \`textures/models/armor/ruby_layer_1.png\` and \`_layer_2.png\`.`,
  ],
  [
    'Mob Effects & Potions',
    `- \`DeferredRegister<MobEffect> EFFECTS = DeferredRegister.create(Registries.MOB_EFFECT, MODID); DeferredHolder<MobEffect, FrostEffect> FROST = EFFECTS.register("frost", FrostEffect::new);\`
- Effect: \`super(MobEffectCategory.HARMFUL, 0x99CCFF)\`; override \`applyEffectTick(LivingEntity e, int amp)\` (returns boolean) and \`shouldApplyEffectTickThisTick\`.
- Potions: \`DeferredRegister<Potion>\` on \`Registries.POTION\`: \`new Potion(new MobEffectInstance(FROST, 3600))\`; brewing in \`RegisterBrewingRecipesEvent\`: \`event.getBuilder().addMix(Potions.AWKWARD, Items.SNOWBALL, FROST_POTION)\`.`,
  ],
  [
    'Block Entities',
    `- \`DeferredRegister<BlockEntityType<?>> BLOCK_ENTITIES = DeferredRegister.create(Registries.BLOCK_ENTITY_TYPE, MODID);\`
- \`Supplier<BlockEntityType<CounterBE>> COUNTER = BLOCK_ENTITIES.register("counter", () -> BlockEntityType.Builder.of(CounterBE::new, ModBlocks.COUNTER.get()).build(null));\`
- Save/load in 1.21.1: \`saveAdditional(CompoundTag tag, HolderLookup.Provider registries)\` and \`loadAdditional(CompoundTag tag, HolderLookup.Provider registries)\`; \`setChanged()\` after edits; sync with \`getUpdateTag\`/\`getUpdatePacket\`.
- Block: \`extends BaseEntityBlock\` with \`codec()\`, \`newBlockEntity\`, \`getRenderShape\` → \`RenderShape.MODEL\`.`,
  ],
  [
    'BlockEntityRenderer',
    `- Client, mod bus: \`EntityRenderersEvent.RegisterRenderers e -> e.registerBlockEntityRenderer(COUNTER.get(), CounterRenderer::new)\`.
- \`class CounterRenderer implements BlockEntityRenderer<CounterBE> { CounterRenderer(BlockEntityRendererProvider.Context ctx) {} public void render(CounterBE be, float partialTick, PoseStack pose, MultiBufferSource buffers, int light, int overlay) { ... } }\`.`,
  ],
  [
    'Resources',
    `- Assets (client): \`assets/<modid>/\` blockstates, models, textures, lang, sounds.json, particles. Data (server): \`data/<modid>/\` recipe, loot_table, tags, advancement, worldgen, damage_type, enchantment, data_maps.
- 1.21 renamed data folders to singular: \`recipe\`, \`loot_table\`, \`advancement\`, \`tags/item\`, \`tags/block\`.`,
  ],
  [
    'Client: I18n and L10n',
    `- \`assets/<modid>/lang/en_us.json\`, \`pt_br.json\`; keys \`item.<modid>.<name>\`, \`block.<modid>.<name>\`, \`creativetab.<modid>.<tab>\` (or whatever key the tab's title uses).
- In code: \`Component.translatable(key, args...)\`; on the server use translatable components, not \`I18n.get\` (client only).`,
  ],
  [
    'Client: Models',
    `- Block model \`models/block/<name>.json\` (parent \`minecraft:block/cube_all\`, textures.all), item model \`models/item/<name>.json\` (parent \`minecraft:item/generated\`, layer0; or \`"parent": "<modid>:block/<name>"\` for block items).
- Render types in JSON: \`"render_type": "minecraft:cutout"\` for glass and plants.`,
  ],
  [
    'Client: Baked Models',
    `- \`BakedModel\` is the compiled form; wrap via \`ModelEvent.ModifyBakingResult\` to replace a model; add extra models in \`ModelEvent.RegisterAdditional\`.
- Dynamic data: \`ModelData\` from the block entity's \`getModelData()\`.`,
  ],
  [
    'Client: Model Datagen',
    `- \`class ModBlockStateProvider extends BlockStateProvider { registerStatesAndModels() { simpleBlockWithItem(ModBlocks.RUBY_BLOCK.get(), cubeAll(ModBlocks.RUBY_BLOCK.get())); } }\`.
- \`class ModItemModelProvider extends ItemModelProvider { registerModels() { basicItem(ModItems.RUBY.get()); } }\`; both need \`PackOutput\` and \`ExistingFileHelper\`.`,
  ],
  [
    'Client: Custom Model Loaders',
    `- Implement \`IGeometryLoader<T extends IUnbakedGeometry<T>>\`; register in \`ModelEvent.RegisterGeometryLoaders\` with \`event.register(ResourceLocation.fromNamespaceAndPath(MODID, "loader"), LOADER)\`; models opt in with \`"loader": "<modid>:loader"\`.
- Built-in loaders: \`neoforge:composite\`, \`neoforge:obj\`, \`neoforge:fluid_container\`.`,
  ],
  [
    'Client: Particles',
    `- \`DeferredRegister<ParticleType<?>>\` on \`Registries.PARTICLE_TYPE\`: \`PARTICLES.register("spark", () -> new SimpleParticleType(false))\`.
- Client mod bus: \`RegisterParticleProvidersEvent e -> e.registerSpriteSet(SPARK.get(), SparkParticle.Provider::new)\`; \`assets/<modid>/particles/spark.json\`.
- Server: \`serverLevel.sendParticles(SPARK.get(), x, y, z, count, dx, dy, dz, speed)\`.`,
  ],
  [
    'Client: Sounds',
    `- \`DeferredRegister<SoundEvent> SOUNDS\`; \`SOUNDS.register("ding", () -> SoundEvent.createVariableRangeEvent(ResourceLocation.fromNamespaceAndPath(MODID, "ding")))\`.
- \`assets/<modid>/sounds.json\` and \`sounds/ding.ogg\` (mono Ogg Vorbis for positional sounds).`,
  ],
  [
    'Client: Textures',
    `- PNG under \`assets/<modid>/textures/{block,item,entity,gui,models/armor}/\`; sizes powers of two (16×16 standard).
- Animated: a vertical strip plus \`<name>.png.mcmeta\` \`{ "animation": { "frametime": 2 } }\`.
- Text written into a .png file is not an image: the game logs an error and shows the missing texture.`,
  ],
  [
    'Server: Advancements',
    `- \`data/<modid>/advancement/<name>.json\`: \`parent\`, \`display\` { icon { "id": "<modid>:ruby" }, title, description, frame, show_toast, announce_to_chat }, \`criteria\`, \`requirements\`, \`rewards\`.
- Custom triggers: extend \`SimpleCriterionTrigger<T>\`, register on \`Registries.TRIGGER_TYPE\`.`,
  ],
  [
    'Server: Data Load Conditions',
    `- \`"neoforge:conditions": [ { "type": "neoforge:mod_loaded", "modid": "create" } ]\` at the top of any data file (recipes, loot, advancements).
- Other types: \`neoforge:not\`, \`neoforge:and\`, \`neoforge:or\`, \`neoforge:tag_empty\`, \`neoforge:item_exists\`, \`neoforge:true\`/\`false\`.`,
  ],
  [
    'Server: Damage Types & Damage Sources',
    `- \`data/<modid>/damage_type/zap.json\`: \`{ "message_id": "<modid>.zap", "scaling": "never", "exhaustion": 0.1 }\`.
- \`ResourceKey<DamageType> ZAP = ResourceKey.create(Registries.DAMAGE_TYPE, ResourceLocation.fromNamespaceAndPath(MODID, "zap"));\`
- \`entity.hurt(new DamageSource(level.registryAccess().registryOrThrow(Registries.DAMAGE_TYPE).getHolderOrThrow(ZAP)), 4f)\`; lang \`death.attack.<modid>.zap\`.`,
  ],
  [
    'Server: Data Maps',
    `- Registry-attached data: \`DataMapType<Item, Value> TYPE = DataMapType.builder(ResourceLocation.fromNamespaceAndPath(MODID, "drop_bonus"), Registries.ITEM, Value.CODEC).synced(Value.CODEC, false).build();\` registered in \`RegisterDataMapTypesEvent\`.
- File \`data/<modid>/data_maps/item/drop_bonus.json\`: \`{ "values": { "minecraft:diamond": { ... } } }\`.
- Read: \`holder.getData(TYPE)\` (e.g. \`stack.getItemHolder().getData(TYPE)\`).`,
  ],
  [
    'Server: Built-In Data Maps',
    `- \`neoforge:compostables\` (\`{ "chance": 0.3 }\`), \`neoforge:furnace_fuels\` (\`{ "burn_time": 200 }\`), \`neoforge:vibration_frequencies\`, \`neoforge:parrot_imitations\`, \`neoforge:raid_hero_gifts\`, \`neoforge:monster_room_mobs\`, \`neoforge:oxidizables\`, \`neoforge:waxables\`.
- Example \`data/<modid>/data_maps/item/furnace_fuels.json\`: \`{ "values": { "<modid>:coal_chunk": { "burn_time": 800 } } }\`.`,
  ],
];

const versioned: Array<[string, string]> = [
  [
    'Enchantments',
    `- Data-driven since 1.21: \`data/<modid>/enchantment/<name>.json\` with \`description\`, \`supported_items\`, \`primary_items\`, \`weight\`, \`max_level\`, \`min_cost\`/\`max_cost\` ({ "base", "per_level_above_first" }), \`anvil_cost\`, \`slots\`, \`effects\`.
- Level lookup: \`EnchantmentHelper.getItemEnchantmentLevel(registryAccess.lookupOrThrow(Registries.ENCHANTMENT).getOrThrow(KEY), stack)\`.`,
  ],
  [
    'Loot Tables',
    `- \`data/<modid>/loot_table/blocks/<name>.json\` (singular folder in 1.21): \`{ "type": "minecraft:block", "pools": [ { "rolls": 1, "entries": [ { "type": "minecraft:item", "name": "<modid>:<name>" } ], "conditions": [ { "condition": "minecraft:survives_explosion" } ] } ] }\`.
- Datagen: \`BlockLootSubProvider\` with \`dropSelf(block)\` and \`createOreDrop\`; \`LootTableProvider\` with \`List.of(new SubProviderEntry(ModBlockLootTables::new, LootContextParamSets.BLOCK))\`.`,
  ],
  [
    'Custom Loot Objects',
    `- Custom entry, function or condition types are registered with a \`MapCodec\` on \`Registries.LOOT_POOL_ENTRY_TYPE\`, \`LOOT_FUNCTION_TYPE\` or \`LOOT_CONDITION_TYPE\`: \`new LootItemFunctionType<>(MyFunction.CODEC)\`.`,
  ],
  [
    'Global Loot Modifiers',
    `- Extend \`LootModifier\`; codec \`MapCodec<AddItemModifier> CODEC = RecordCodecBuilder.mapCodec(i -> codecStart(i).and(BuiltInRegistries.ITEM.byNameCodec().fieldOf("item").forGetter(m -> m.item)).apply(i, AddItemModifier::new));\`.
- Register the codec on \`NeoForgeRegistries.Keys.GLOBAL_LOOT_MODIFIER_SERIALIZERS\`.
- Files: \`data/<modid>/loot_modifiers/<name>.json\` (\`"type": "<modid>:add_item"\`, \`"conditions"\`) and list them in \`data/neoforge/loot_modifiers/global_loot_modifiers.json\` \`{ "replace": false, "entries": ["<modid>:<name>"] }\`.`,
  ],
  [
    'Loot Conditions',
    `- \`minecraft:random_chance\` (\`chance\`), \`minecraft:killed_by_player\`, \`minecraft:match_tool\` (\`predicate.items\`), \`minecraft:block_state_property\`, \`minecraft:survives_explosion\`, \`minecraft:table_bonus\`, \`minecraft:inverted\`, \`minecraft:any_of\`/\`all_of\`; NeoForge adds \`neoforge:loot_table_id\`.`,
  ],
  [
    'Loot Functions',
    `- \`minecraft:set_count\` (\`count\`: number or \`{ "type": "minecraft:uniform", "min": 1, "max": 3 }\`), \`minecraft:apply_bonus\` (fortune), \`minecraft:explosion_decay\`, \`minecraft:set_components\`, \`minecraft:enchant_randomly\`, \`minecraft:furnace_smelt\`.`,
  ],
];

const neoforgeTagged: Array<[string, string]> = [
  [
    'Recipes',
    `- JSON in \`data/<modid>/recipe/\`; 1.21.1 ingredients are objects \`{ "item": "..." }\` / \`{ "tag": "..." }\`, results \`{ "id": "...", "count": 1 }\`.
- Datagen: \`ShapedRecipeBuilder.shaped(RecipeCategory.MISC, RUBY_BLOCK.get()).pattern("###").pattern("###").pattern("###").define('#', RUBY.get()).unlockedBy("has_ruby", has(RUBY.get())).save(output);\` in \`RecipeProvider#buildRecipes(RecipeOutput output)\`.
- Custom types: \`Recipe<RecipeInput>\` plus \`RecipeSerializer\` (\`MapCodec\` + \`StreamCodec\`) and \`RecipeType\` registered on \`Registries.RECIPE_SERIALIZER\` / \`RECIPE_TYPE\`.`,
  ],
  [
    'Built-In Recipe Types',
    `- \`minecraft:crafting_shaped\`, \`crafting_shapeless\`, \`smelting\`, \`blasting\`, \`smoking\`, \`campfire_cooking\`, \`stonecutting\`, \`smithing_transform\`, \`smithing_trim\`; NeoForge adds conditions and \`neoforge:\` ingredient types.
- Cooking fields: \`ingredient\`, \`result\` (\`{ "id": ... }\` in 1.21), \`experience\`, \`cookingtime\`.`,
  ],
  [
    'Ingredients',
    `- \`Ingredient.of(Items.STICK)\`, \`Ingredient.of(ItemTags.PLANKS)\`; NeoForge custom ingredients (\`ICustomIngredient\`): \`neoforge:compound\`, \`neoforge:difference\`, \`neoforge:intersection\`, \`neoforge:components\`.
- JSON: \`{ "type": "neoforge:difference", "base": { "tag": "minecraft:planks" }, "subtracted": { "item": "minecraft:oak_planks" } }\`.`,
  ],
  [
    'Tags',
    `- \`TagKey<Item> RUBIES = ItemTags.create(ResourceLocation.fromNamespaceAndPath("c", "gems/ruby"));\`; \`stack.is(RUBIES)\`, \`state.is(BlockTags.MINEABLE_WITH_PICKAXE)\`.
- Files \`data/<ns>/tags/item/<name>.json\`, \`tags/block/\` (singular in 1.21); convention namespace \`c\` (\`Tags.Items\`, \`Tags.Blocks\` in NeoForge).
- A mineable block needs \`minecraft:mineable/pickaxe\` and, for a tier, \`minecraft:needs_iron_tool\`.`,
  ],
  [
    'Containers',
    `- Item storage: \`ItemStackHandler items = new ItemStackHandler(9) { @Override protected void onContentsChanged(int slot) { setChanged(); } };\`; save with \`items.serializeNBT(registries)\` / \`deserializeNBT\`.
- Vanilla \`Container\`/\`SimpleContainer\` for simple cases; \`Containers.dropContents(level, pos, container)\` on removal.`,
  ],
  [
    'Capabilities',
    `- Register in \`RegisterCapabilitiesEvent\` (mod bus): \`event.registerBlockEntity(Capabilities.ItemHandler.BLOCK, ModBlockEntities.CHEST.get(), (be, side) -> be.items)\`; items: \`event.registerItem(Capabilities.EnergyStorage.ITEM, (stack, ctx) -> ..., ModItems.BATTERY.get())\`.
- Query: \`level.getCapability(Capabilities.ItemHandler.BLOCK, pos, direction)\`; cache with \`BlockCapabilityCache.create(...)\`.
- Custom: \`BlockCapability.createSided(ResourceLocation, MyApi.class)\`.`,
  ],
  [
    'Entities',
    `- \`DeferredRegister<EntityType<?>> ENTITIES = DeferredRegister.create(Registries.ENTITY_TYPE, MODID); Supplier<EntityType<Wisp>> WISP = ENTITIES.register("wisp", () -> EntityType.Builder.of(Wisp::new, MobCategory.CREATURE).sized(0.6f, 0.8f).build("wisp"));\`
- Attributes: \`EntityAttributeCreationEvent e -> e.put(WISP.get(), Wisp.createAttributes().build())\`; renderer in \`EntityRenderersEvent.RegisterRenderers\`.
- Spawn eggs: \`new DeferredSpawnEggItem(WISP, 0xFFFFFF, 0x88CCFF, new Item.Properties())\`.`,
  ],
  [
    'Named Binary Tag (NBT)',
    `- \`CompoundTag\` with putInt/getInt (values, not Optional, in 1.21.1), \`ListTag\`, \`Tag.TAG_COMPOUND\` ids for \`getList(key, type)\`.
- Item stacks use data components, not NBT; \`CustomData\` (\`DataComponents.CUSTOM_DATA\`) wraps a compound when raw NBT is unavoidable.
- Block entities: \`saveAdditional(CompoundTag, HolderLookup.Provider)\`.`,
  ],
  [
    'Codecs',
    `- \`RecordCodecBuilder.create(i -> i.group(Codec.INT.fieldOf("power").forGetter(R::power), ResourceLocation.CODEC.optionalFieldOf("target").forGetter(R::target)).apply(i, R::new))\`; \`MapCodec\` for dispatch types.
- \`StreamCodec\` for networking: \`ByteBufCodecs.VAR_INT\`, \`STRING_UTF8\`, \`ByteBufCodecs.fromCodec(CODEC)\`.
- \`CODEC.parse(NbtOps.INSTANCE, tag)\` → \`DataResult\`; \`resultOrPartial(LOGGER::error)\`.`,
  ],
  [
    'Data Attachments',
    `- \`DeferredRegister<AttachmentType<?>> ATTACHMENT_TYPES = DeferredRegister.create(NeoForgeRegistries.ATTACHMENT_TYPES, MODID);\`
- \`Supplier<AttachmentType<Integer>> MANA = ATTACHMENT_TYPES.register("mana", () -> AttachmentType.builder(() -> 0).serialize(Codec.INT).copyOnDeath().build());\`
- \`player.getData(MANA)\`, \`player.setData(MANA, 10)\`; works on entities, block entities, chunks and levels. Sync to clients with your own payload in 1.21.1.`,
  ],
  [
    'Saved Data',
    `- \`class Stats extends SavedData { public CompoundTag save(CompoundTag tag, HolderLookup.Provider r) { ... return tag; } static Stats load(CompoundTag tag, HolderLookup.Provider r) { ... } }\`.
- \`serverLevel.getDataStorage().computeIfAbsent(new SavedData.Factory<>(Stats::new, Stats::load), "<modid>_stats")\`; call \`setDirty()\` after changes. Use the overworld for global data.`,
  ],
  [
    'Menus',
    `- \`DeferredRegister<MenuType<?>> MENUS = DeferredRegister.create(Registries.MENU, MODID); MENUS.register("box", () -> IMenuTypeExtension.create(BoxMenu::new));\`
- \`class BoxMenu extends AbstractContainerMenu\`: add \`SlotItemHandler\`/\`Slot\`s, implement \`quickMoveStack\` and \`stillValid\`.
- Open from the server: \`serverPlayer.openMenu(new SimpleMenuProvider((id, inv, p) -> new BoxMenu(id, inv, be), title), buf -> buf.writeBlockPos(pos))\`.`,
  ],
  [
    'Screens',
    `- \`class BoxScreen extends AbstractContainerScreen<BoxMenu>\`: \`renderBg(GuiGraphics g, float pt, int mx, int my)\` blits the background; call \`renderTooltip\` in \`render\`.
- Register (client mod bus): \`RegisterMenuScreensEvent e -> e.register(ModMenus.BOX.get(), BoxScreen::new)\`.
- Plain screens: \`Minecraft.getInstance().setScreen(new MyScreen())\`.`,
  ],
];

export const neoforgeDocuments: string[] = [
  ...headed.map(
    ([topic, body]) => `### NEOFORGE 1.21 & 1.21.1 KNOWLEDGE BASE - ${topic}\nVersion: 1.21 - 1.21.1\n\n${body}\n`,
  ),
  ...versioned.map(([topic, body]) => `Version: 1.21 - 1.21.1\n# ${topic}\n\n${body}\n`),
  ...neoforgeTagged.map(([topic, body]) => `Version: 1.21 - 1.21.1 neoforge\n# ${topic}\n\n${body}\n`),
];
export const neoforgeTopics: string[] = [...headed, ...versioned, ...neoforgeTagged].map(([topic]) => topic);
