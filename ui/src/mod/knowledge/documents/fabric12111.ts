// Fabric 1.21.11 notes, written against Mojang's official names (the 1.21.11 project maps with
// loom.officialMojangMappings()).

const topics: Array<[string, string]> = [
  [
    'Project Structure',
    `- Gradle: plugin \`fabric-loom\` \${loom_version} (1.14.x), \`mappings loom.officialMojangMappings()\`, loader 0.18.x, Fabric API \`0.139.4+1.21.11\`, Java 21.
- \`loom { splitEnvironmentSourceSets() }\`: common code in \`src/main/java\`, client-only code in \`src/client/java\` (client entrypoint lives there).
- fabric.mod.json: \`"entrypoints": { "main": ["<pkg>.<Main>"], "client": ["<pkg>.<Main>Client"] }\`, depends minecraft "~1.21.11".
- Ids: \`Identifier.fromNamespaceAndPath(MOD_ID, "name")\` (\`net.minecraft.resources.Identifier\`; older Mojang names called it ResourceLocation).
\`\`\`java
public class ExampleMod implements ModInitializer {
  public static final String MOD_ID = "examplemod";
  public static final Logger LOGGER = LoggerFactory.getLogger(MOD_ID);
  @Override public void onInitialize() { ModItems.initialize(); ModBlocks.initialize(); }
}
\`\`\``,
  ],
  [
    'Items',
    `\`\`\`java
public static Item register(String name, Function<Item.Properties, Item> factory, Item.Properties props) {
  ResourceKey<Item> key = ResourceKey.create(Registries.ITEM, Identifier.fromNamespaceAndPath(MOD_ID, name));
  return Registry.register(BuiltInRegistries.ITEM, key, factory.apply(props.setId(key)));
}
public static final Item RUBY = register("ruby", Item::new, new Item.Properties());
public static void initialize() {} // call from onInitialize
\`\`\`
- \`setId\` before construction is mandatory. Stack size \`.stacksTo(16)\`, durability \`.durability(250)\`, food \`.food(new FoodProperties.Builder().nutrition(4).saturationModifier(0.3f).build())\`.
- Every item needs \`assets/<modid>/items/<name>.json\` (client item definition), a model and a lang entry.`,
  ],
  [
    'Blocks',
    `\`\`\`java
Identifier id = Identifier.fromNamespaceAndPath(MOD_ID, "ruby_block");
ResourceKey<Block> key = ResourceKey.create(Registries.BLOCK, id);
Block block = Registry.register(BuiltInRegistries.BLOCK, key,
    new Block(BlockBehaviour.Properties.of().setId(key).strength(5f, 6f).requiresCorrectToolForDrops().sound(SoundType.METAL)));
ResourceKey<Item> itemKey = ResourceKey.create(Registries.ITEM, id);
Registry.register(BuiltInRegistries.ITEM, itemKey, new BlockItem(block, new Item.Properties().setId(itemKey).useBlockDescriptionPrefix()));
\`\`\`
- Needs blockstate, block model, item definition, loot table (\`data/<modid>/loot_table/blocks/<name>.json\`) and mineable tag.`,
  ],
  [
    'Block States',
    `- Properties: \`public static final EnumProperty<Direction> FACING = BlockStateProperties.HORIZONTAL_FACING;\`, \`BooleanProperty LIT = BlockStateProperties.LIT\`, \`IntegerProperty.create("age", 0, 3)\`.
- Override \`createBlockStateDefinition(StateDefinition.Builder<Block, BlockState> b) { b.add(FACING); }\` and set the default in the constructor with \`registerDefaultState(stateDefinition.any().setValue(FACING, Direction.NORTH))\`.
- Placement: \`getStateForPlacement(BlockPlaceContext ctx)\` → \`defaultBlockState().setValue(FACING, ctx.getHorizontalDirection().getOpposite())\`.
- Blockstate JSON variants use \`"facing=north"\` keys with \`"y": 90\` rotations.`,
  ],
  [
    'Block Entities',
    `\`\`\`java
public static final BlockEntityType<CounterBE> COUNTER = Registry.register(BuiltInRegistries.BLOCK_ENTITY_TYPE,
    Identifier.fromNamespaceAndPath(MOD_ID, "counter"), FabricBlockEntityTypeBuilder.create(CounterBE::new, COUNTER_BLOCK).build());
\`\`\`
- Where this Fabric API marks the builder deprecated, the vanilla constructor does the same: \`new BlockEntityType<>(CounterBE::new, Set.of(COUNTER_BLOCK))\`.
- \`class CounterBE extends BlockEntity { CounterBE(BlockPos pos, BlockState state) { super(COUNTER, pos, state); } }\`.
- Save/load through value I/O: \`saveAdditional(ValueOutput out) { out.putInt("count", count); }\`, \`loadAdditional(ValueInput in) { count = in.getIntOr("count", 0); }\`; call \`setChanged()\` after edits.
- Block: extend \`BaseEntityBlock\` (implement \`codec()\` via \`simpleCodec(MyBlock::new)\` and \`newBlockEntity\`); tickers via \`getTicker\` + \`createTickerHelper\`.`,
  ],
  [
    'Block Entity Renderers',
    `- Client only: \`BlockEntityRenderers.register(COUNTER, CounterRenderer::new)\` in the client initializer.
- 1.21.9+ renderers use render states: implement \`BlockEntityRenderer<CounterBE, CounterRenderState>\` with \`createRenderState()\`, \`extractRenderState(...)\` and \`submit(state, poseStack, submitNodeCollector, cameraState)\`.
- Keep world access in extract; submit only draws from the state.`,
  ],
  [
    'Block Appearance',
    `- Transparent blocks: \`BlockRenderLayerMap.putBlock(block, ChunkSectionLayer.CUTOUT)\` (client); set \`.noOcclusion()\` on the properties.
- Tints: \`ColorProviderRegistry.BLOCK.register((state, level, pos, index) -> 0x55FF55, block)\`.
- Light: \`.lightLevel(state -> 15)\`; emissive: \`.emissiveRendering((s, l, p) -> true)\`.`,
  ],
  [
    'Entity Attributes',
    `- Custom mob: \`FabricDefaultAttributeRegistry.register(MY_MOB, Mob.createMobAttributes().add(Attributes.MAX_HEALTH, 20).add(Attributes.MOVEMENT_SPEED, 0.25))\`.
- Modify: \`player.getAttribute(Attributes.MAX_HEALTH).addPermanentModifier(new AttributeModifier(id, 4.0, AttributeModifier.Operation.ADD_VALUE))\`.
- Custom attribute: \`Registry.registerForHolder(BuiltInRegistries.ATTRIBUTE, id, new RangedAttribute("attribute.name.<modid>.x", 0, 0, 1024).setSyncable(true))\`.`,
  ],
  [
    'Mob Effects',
    `- \`class FrostEffect extends MobEffect { FrostEffect() { super(MobEffectCategory.HARMFUL, 0x99CCFF); } }\`; override \`applyEffectTick(ServerLevel level, LivingEntity e, int amp)\` returning boolean and \`shouldApplyEffectTickThisTick(int duration, int amp)\`.
- Register: \`Holder<MobEffect> FROST = Registry.registerForHolder(BuiltInRegistries.MOB_EFFECT, id, new FrostEffect());\`; apply: \`entity.addEffect(new MobEffectInstance(FROST, 200, 0))\`.
- Lang key \`effect.<modid>.frost\`; icon \`textures/mob_effect/frost.png\`.`,
  ],
  [
    'Damage Types',
    `- Data-driven: \`data/<modid>/damage_type/<name>.json\` → \`{ "message_id": "<modid>.zap", "scaling": "when_caused_by_living_non_player", "exhaustion": 0.1 }\`.
- Key: \`ResourceKey.create(Registries.DAMAGE_TYPE, id)\`; source: \`new DamageSource(level.registryAccess().lookupOrThrow(Registries.DAMAGE_TYPE).getOrThrow(KEY))\`; hurt: \`entity.hurtServer(serverLevel, source, 4f)\`.
- Lang \`death.attack.<modid>.zap\`.`,
  ],
  [
    'Sounds',
    `- \`SoundEvent DING = Registry.register(BuiltInRegistries.SOUND_EVENT, id, SoundEvent.createVariableRangeEvent(id));\`
- \`assets/<modid>/sounds.json\` + \`.ogg\` under \`assets/<modid>/sounds/\`; subtitle key in lang.
- \`level.playSound(null, pos, DING, SoundSource.BLOCKS, 1f, 1f)\`.`,
  ],
  [
    'Commands',
    `\`\`\`java
CommandRegistrationCallback.EVENT.register((dispatcher, context, selection) ->
    dispatcher.register(Commands.literal("heal")
        .then(Commands.argument("amount", IntegerArgumentType.integer(1, 20))
            .executes(ctx -> { ServerPlayer p = ctx.getSource().getPlayerOrException();
              p.heal(IntegerArgumentType.getInteger(ctx, "amount"));
              ctx.getSource().sendSuccess(() -> Component.literal("Healed"), false); return 1; }))));
\`\`\`
- Operator-only commands add a \`requires\` check on the source's permissions; 1.21.11 reworked permission checks, so compare with vanilla commands of this version before writing it.`,
  ],
  [
    'Rendering & GUI',
    `- HUD: \`HudElementRegistry.attachElementAfter(VanillaHudElements.HOTBAR, id, (graphics, tickCounter) -> graphics.drawString(font, "text", 4, 4, 0xFFFFFFFF))\` (colours are ARGB; alpha 0 draws nothing).
- \`GuiGraphics\`: \`fill\`, \`drawString\`, \`blit(RenderPipelines.GUI_TEXTURED, texture, x, y, u, v, w, h, texW, texH)\`.`,
  ],
  [
    'Custom Screens',
    `- \`class MyScreen extends Screen { MyScreen() { super(Component.literal("Title")); } protected void init() { addRenderableWidget(Button.builder(Component.literal("OK"), b -> onClose()).bounds(x, y, 80, 20).build()); } }\`.
- Open on the client: \`Minecraft.getInstance().setScreen(new MyScreen())\`. Screens are client-only (src/client/java).`,
  ],
  [
    'Custom Widgets',
    `- Extend \`AbstractWidget\`; implement \`renderWidget(GuiGraphics g, int mouseX, int mouseY, float delta)\` and \`updateWidgetNarration(NarrationElementOutput out)\`.
- Input: override \`onClick\`/\`mouseClicked\`; 1.21.9+ input methods take event records (\`MouseButtonEvent\`, \`KeyEvent\`) instead of raw numbers.`,
  ],
  [
    'Custom Particles',
    `- \`SimpleParticleType SPARK = Registry.register(BuiltInRegistries.PARTICLE_TYPE, id, FabricParticleTypes.simple());\`
- Client: \`ParticleFactoryRegistry.getInstance().register(SPARK, FlameParticle.Provider::new);\` plus \`assets/<modid>/particles/spark.json\` → \`{ "textures": ["<modid>:spark"] }\`.
- Server: \`serverLevel.sendParticles(SPARK, x, y, z, 10, 0.2, 0.2, 0.2, 0.01)\`.`,
  ],
  [
    'Translation Generation (Datagen)',
    `- \`class EnLang extends FabricLanguageProvider { EnLang(FabricDataOutput o, CompletableFuture<HolderLookup.Provider> r) { super(o, "en_us", r); } public void generateTranslations(HolderLookup.Provider p, TranslationBuilder b) { b.add(ModItems.RUBY, "Ruby"); } }\`.`,
  ],
  [
    'Model Generation (Datagen)',
    `- \`class Models extends FabricModelProvider\`: \`generateBlockStateModels(BlockModelGenerators g) { g.createTrivialCube(RUBY_BLOCK); }\` and \`generateItemModels(ItemModelGenerators g) { g.generateFlatItem(RUBY, ModelTemplates.FLAT_ITEM); }\`.
- This also writes the \`items/\` client item definitions.`,
  ],
  [
    'Item Model Generation (Datagen)',
    `- Handheld: \`g.generateFlatItem(RUBY_SWORD, ModelTemplates.FLAT_HANDHELD_ITEM)\`; spawn eggs and dyed items have dedicated helpers on \`ItemModelGenerators\`.
- Custom definition: \`g.itemModelOutput.accept(item, ItemModelUtils.plainModel(modelId))\`.`,
  ],
  [
    'Tag Generation (Datagen)',
    `- \`class ItemTags extends FabricTagProvider.ItemTagProvider\`: \`addTags(HolderLookup.Provider p) { valueLookupBuilder(RUBIES).add(ModItems.RUBY); }\` (older Fabric API used \`getOrCreateTagBuilder\`).
- \`TagKey<Item> RUBIES = TagKey.create(Registries.ITEM, Identifier.fromNamespaceAndPath("c", "gems/ruby"));\``,
  ],
  [
    'Advancement Generation (Datagen)',
    `- \`FabricAdvancementProvider#generateAdvancement(HolderLookup.Provider p, Consumer<AdvancementHolder> out)\`: \`Advancement.Builder.advancement().display(ModItems.RUBY, Component.literal("Ruby!"), Component.literal("Get a ruby"), null, AdvancementType.TASK, true, true, false).addCriterion("has_ruby", InventoryChangeTrigger.TriggerInstance.hasItems(ModItems.RUBY)).save(out, MOD_ID + ":get_ruby");\``,
  ],
  [
    'Recipe Generation (Datagen)',
    `- \`FabricRecipeProvider#createRecipeProvider(HolderLookup.Provider p, RecipeOutput out)\` returns a \`RecipeProvider\` whose \`buildRecipes()\` calls \`shaped(RecipeCategory.MISC, RUBY_BLOCK).pattern("###").pattern("###").pattern("###").define('#', RUBY).unlockedBy(getHasName(RUBY), has(RUBY)).save(output);\`; also implement \`getName()\`.`,
  ],
  [
    'Loot Table Generation (Datagen)',
    `- \`class BlockLoot extends FabricBlockLootTableProvider { generate() { dropSelf(RUBY_BLOCK); add(RUBY_ORE, createOreDrop(RUBY_ORE, ModItems.RUBY)); } }\`.`,
  ],
  [
    'Codecs (DataFixerUpper)',
    `- \`Codec<Settings> CODEC = RecordCodecBuilder.create(i -> i.group(Codec.INT.fieldOf("power").forGetter(Settings::power), Codec.STRING.optionalFieldOf("name", "x").forGetter(Settings::name)).apply(i, Settings::new));\`
- Network: \`StreamCodec.composite(ByteBufCodecs.VAR_INT, Settings::power, ByteBufCodecs.STRING_UTF8, Settings::name, Settings::new)\`.
- Decode: \`CODEC.parse(JsonOps.INSTANCE, json).getOrThrow()\`.`,
  ],
  [
    'Data Attachments',
    `- \`AttachmentType<Integer> MANA = AttachmentRegistry.create(id, b -> b.initializer(() -> 0).persistent(Codec.INT).copyOnDeath());\`
- \`player.getAttachedOrElse(MANA, 0)\`, \`player.setAttached(MANA, 5)\`; sync to clients with \`.syncWith(ByteBufCodecs.VAR_INT, AttachmentSyncPredicate.targetOnly())\`.`,
  ],
  [
    'Saved Data (World Persistence)',
    `- \`class Stats extends SavedData { static final Codec<Stats> CODEC = ...; static final SavedDataType<Stats> TYPE = new SavedDataType<>("<modid>_stats", Stats::new, CODEC, null); }\`.
- \`Stats s = server.overworld().getDataStorage().computeIfAbsent(Stats.TYPE); s.setDirty();\`
- Check the \`SavedDataType\` constructor against this version's sources if it does not compile.`,
  ],
  [
    'Loom (Gradle Plugin)',
    `- Tasks: \`build\` (remapped jar in build/libs), \`runClient\`, \`runServer\`, \`runDatagen\`, \`genSources\`.
- \`fabricApi { configureDataGeneration { client = true } }\` adds the datagen run.
- Depend on other mods with \`modImplementation\`; bundle libraries with \`include\`.`,
  ],
  [
    'Java Bytecode & Mixins',
    `- Config \`<modid>.mixins.json\`: \`{ "required": true, "package": "<pkg>.mixin", "compatibilityLevel": "JAVA_21", "mixins": ["PlayerMixin"], "client": [], "injectors": { "defaultRequire": 1 } }\`, listed in fabric.mod.json \`mixins\`.
- \`@Mixin(Player.class) abstract class PlayerMixin { @Inject(method = "tick", at = @At("TAIL")) private void onTick(CallbackInfo ci) { } }\`; with Mojang mappings target names are Mojang names.
- Use accessors (\`@Accessor\`, \`@Invoker\`) to read private fields.`,
  ],
  [
    'Events & Loot Tables',
    `- \`LootTableEvents.MODIFY.register((key, tableBuilder, source, registries) -> { if (source.isBuiltin() && BuiltInLootTables.SIMPLE_DUNGEON.equals(key)) tableBuilder.withPool(LootPool.lootPool().add(LootItem.lootTableItem(ModItems.RUBY))); });\`
- Gameplay events: \`PlayerBlockBreakEvents.AFTER\`, \`UseItemCallback.EVENT\` (returns \`InteractionResult\`), \`ServerLivingEntityEvents.AFTER_DEATH\`.`,
  ],
  [
    'Text & Translations',
    `- \`Component.translatable("item.<modid>.ruby")\`, \`Component.literal("x").withStyle(ChatFormatting.GOLD)\`.
- Lang files \`assets/<modid>/lang/en_us.json\` and \`pt_br.json\`; keys: item.<modid>.<name>, block.<modid>.<name>, itemGroup.<modid>.<name>.`,
  ],
  [
    'Key Mappings (Keybinds)',
    `- Client: \`KeyMapping KEY = KeyBindingHelper.registerKeyBinding(new KeyMapping("key.<modid>.dash", InputConstants.Type.KEYSYM, GLFW.GLFW_KEY_G, CATEGORY));\` where \`CATEGORY = KeyMapping.Category.register(Identifier.fromNamespaceAndPath(MOD_ID, "main"))\` (1.21.9+).
- \`ClientTickEvents.END_CLIENT_TICK.register(c -> { while (KEY.consumeClick()) { ... } });\``,
  ],
  [
    'Debugging',
    `- Logger: \`LoggerFactory.getLogger(MOD_ID)\`; logs in \`run/logs/latest.log\`.
- Registry errors name the missing id; "Item id not set" means \`setId\` was not called; missing textures show the purple-black checker and a log line with the path.`,
  ],
  [
    'Block Models',
    `- \`assets/<modid>/models/block/<name>.json\` with parent \`minecraft:block/cube_all\` and \`"textures": { "all": "<modid>:block/<name>" }\`; blockstate \`{ "variants": { "": { "model": "<modid>:block/<name>" } } }\`.`,
  ],
  [
    'Item Models',
    `- Definition \`assets/<modid>/items/<name>.json\`: \`{ "model": { "type": "minecraft:model", "model": "<modid>:item/<name>" } }\`.
- Model \`models/item/<name>.json\`: parent \`minecraft:item/generated\` (\`item/handheld\` for tools), \`"textures": { "layer0": "<modid>:item/<name>" }\`.`,
  ],
  [
    'Item Appearance & Tint Sources',
    `- Definitions can switch: \`{ "type": "minecraft:condition", "property": "minecraft:using_item", "on_true": {...}, "on_false": {...} }\`, \`minecraft:select\`, \`minecraft:range_dispatch\`.
- Tints: \`"tints": [ { "type": "minecraft:constant", "value": -13083194 } ]\` or \`minecraft:dye\` with a default.`,
  ],
  [
    'Custom Creative Tabs (Item Groups)',
    `\`\`\`java
ResourceKey<CreativeModeTab> KEY = ResourceKey.create(Registries.CREATIVE_MODE_TAB, Identifier.fromNamespaceAndPath(MOD_ID, "main"));
Registry.register(BuiltInRegistries.CREATIVE_MODE_TAB, KEY, FabricItemGroup.builder()
    .icon(() -> new ItemStack(ModItems.RUBY)).title(Component.translatable("itemGroup.<modid>.main"))
    .displayItems((params, output) -> output.accept(ModItems.RUBY)).build());
ItemGroupEvents.modifyEntriesEvent(CreativeModeTabs.INGREDIENTS).register(e -> e.accept(ModItems.RUBY));
\`\`\``,
  ],
  [
    'Custom Item Interactions',
    `- \`public InteractionResult use(Level level, Player player, InteractionHand hand)\` returns \`InteractionResult.SUCCESS\`/\`PASS\`/\`FAIL\`/\`CONSUME\`.
- \`useOn(UseOnContext ctx)\`, \`interactLivingEntity(...)\`, \`hurtEnemy(ItemStack, LivingEntity, LivingEntity)\`; guard server work with \`!level.isClientSide()\`; cooldowns: \`player.getCooldowns().addCooldown(stack, 20)\`.`,
  ],
  [
    'Custom Enchantments & Effects',
    `- JSON in \`data/<modid>/enchantment/<name>.json\` (\`supported_items\`, \`weight\`, \`max_level\`, \`min_cost\`, \`max_cost\`, \`anvil_cost\`, \`slots\`, \`effects\` such as \`minecraft:post_attack\`).
- Custom effect components: register a \`MapCodec\` in \`BuiltInRegistries.ENCHANTMENT_ENTITY_EFFECT_TYPE\`.`,
  ],
  [
    'Tools & Weapons',
    `- \`ToolMaterial RUBY = new ToolMaterial(BlockTags.INCORRECT_FOR_IRON_TOOL, 800, 7f, 2.5f, 15, RUBY_REPAIR_TAG);\`
- Swords and pickaxes are plain items with tool properties: \`register("ruby_sword", Item::new, new Item.Properties().sword(RUBY, 3f, -2.4f))\`, \`.pickaxe(RUBY, 1f, -2.8f)\`.
- Axes, shovels and hoes stay classes for their block interactions: \`new AxeItem(RUBY, 6f, -3.1f, props)\`, \`new ShovelItem(...)\`, \`new HoeItem(...)\`; spears (1.21.11) have their own helper, so compare with vanilla \`Items\` before writing one.`,
  ],
  [
    'Custom Armor',
    `- \`ArmorMaterial RUBY = new ArmorMaterial(20, Map.of(ArmorType.HELMET, 3, ArmorType.CHESTPLATE, 8, ArmorType.LEGGINGS, 6, ArmorType.BOOTS, 3, ArmorType.BODY, 11), 12, SoundEvents.ARMOR_EQUIP_IRON, 1f, 0f, RUBY_REPAIR_TAG, ResourceKey.create(EquipmentAssets.ROOT_ID, id));\`
- Items: \`new Item.Properties().humanoidArmor(RUBY, ArmorType.HELMET)\`.
- \`assets/<modid>/equipment/ruby.json\` + textures \`textures/entity/equipment/humanoid/ruby.png\` and \`humanoid_leggings/ruby.png\`.`,
  ],
  [
    'Potions & Brewing',
    `- \`Holder<Potion> HASTE = Registry.registerForHolder(BuiltInRegistries.POTION, id, new Potion("haste", new MobEffectInstance(MobEffects.HASTE, 3600)));\`
- \`FabricBrewingRecipeRegistryBuilder.BUILD.register(b -> b.addMix(Potions.AWKWARD, Items.GOLD_INGOT, HASTE));\``,
  ],
  [
    'Spawn Eggs',
    `- \`register("wisp_spawn_egg", p -> new SpawnEggItem(p.spawnEgg(MY_ENTITY)), new Item.Properties())\` — since 1.21.5 the entity type travels in properties; check \`Items.PIG_SPAWN_EGG\` for the exact form. Texture via the item model, not colours.`,
  ],
  [
    'Data Generation Setup',
    `- fabric.mod.json \`"fabric-datagen": ["<pkg>.<Main>DataGenerator"]\`; class implements \`DataGeneratorEntrypoint\`: \`FabricDataGenerator.Pack pack = gen.createPack(); pack.addProvider(EnLang::new); pack.addProvider(Models::new);\`.
- build.gradle: \`fabricApi { configureDataGeneration { client = true } }\`; run \`gradlew runDatagen\`, output \`src/main/generated\`.`,
  ],
];

export const fabric12111Documents: string[] = topics.map(
  ([topic, body]) => `### FABRIC 1.21.11 KNOWLEDGE BASE - ${topic}\nVersion: 1.21.11\n\n${body}\n`,
);
export const fabric12111Topics: string[] = topics.map(([topic]) => topic);
