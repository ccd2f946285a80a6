// The three stand-alone reference documents: NBT, general Fabric modding, and the recipe JSON formats.
// Each begins with a newline and its heading, as the prompts expect them.

export const nbtDocument = `
### MINECRAFT NBT (NAMED BINARY TAG) FORMAT SPECIFICATION

NBT is the tree format the game uses for saves, block entities, entity data, structures and commands.

## Tag types (id: name, payload)
- 0 TAG_End: no payload; closes a compound.
- 1 TAG_Byte: signed 8-bit. Booleans are stored as bytes (0/1).
- 2 TAG_Short: signed 16-bit, big-endian.
- 3 TAG_Int: signed 32-bit, big-endian.
- 4 TAG_Long: signed 64-bit, big-endian.
- 5 TAG_Float: IEEE 754 32-bit, big-endian.
- 6 TAG_Double: IEEE 754 64-bit, big-endian.
- 7 TAG_Byte_Array: int length, then that many bytes.
- 8 TAG_String: unsigned short length, then modified UTF-8 bytes.
- 9 TAG_List: element type id (byte), int length, then unnamed payloads all of that type. An empty list may carry type 0.
- 10 TAG_Compound: named tags (type byte, name string, payload) until TAG_End. Names are unique.
- 11 TAG_Int_Array: int length, then ints. 12 TAG_Long_Array: int length, then longs.

## Files
- A file holds one named root compound (usually with an empty name). level.dat and .nbt structure files are GZip-compressed; region files (.mca) hold zlib-compressed chunk compounds behind a 4 KiB sector table.
- Network NBT (since 1.20.2) writes the root compound without its name.

## SNBT (text form used in commands and data packs)
- Compound \`{key:value,other:"text"}\`, list \`[1,2,3]\`, arrays \`[B;1b,2b]\`, \`[I;1,2]\`, \`[L;1L,2L]\`.
- Suffixes: \`b\` byte, \`s\` short, none or \`i\` int, \`L\` long, \`f\` float, \`d\` double (a number with a dot and no suffix is a double). \`true\`/\`false\` are bytes.
- Strings may be bare when they use only [A-Za-z0-9._+-]; otherwise quote them with " or '.

## In Java (Mojang names; Yarn in parentheses)
- \`CompoundTag\` (\`NbtCompound\`): putInt/getInt, putString/getString, put(key, Tag), contains(key), getCompound, getList.
- Since 1.21.5 the getters return \`Optional\` (\`tag.getInt("x")\` → \`Optional<Integer>\`); use \`getIntOr("x", 0)\` for a default. Before 1.21.5 they return the value or 0/"".
- \`ListTag\` (\`NbtList\`), \`NbtIo.readCompressed\` / \`writeCompressed\` for files, \`TagParser.parseTag\` (\`StringNbtReader.parse\`) for SNBT.
- Item stacks no longer keep free NBT since 1.20.5: custom data lives in data components (\`DataComponents.CUSTOM_DATA\` holds a \`CustomData\` wrapping a CompoundTag).
- Block entities since 1.21.6 save through \`ValueOutput\`/\`ValueInput\` (\`WriteView\`/\`ReadView\`) instead of raw compounds; entities the same.

## Pitfalls
- Lists are homogeneous: mixing ints and strings fails to parse.
- Keep numeric types stable between save and load; a byte read as int returns the default.
- Unknown keys are kept by vanilla data fixers only when a schema exists; mods should version their own data.
`;

export const generalFabricDocument = `
### GENERAL FABRIC MODDING KNOWLEDGE BASE (Multi-Version)

## Toolchain
- Fabric Loom (Gradle plugin) decompiles and remaps Minecraft. Java 21 is required for 1.20.5 and later (Java 17 for 1.18–1.20.4).
- \`gradle.properties\` holds minecraft_version, loader_version, the mappings (yarn_mappings, unless the build uses \`loom.officialMojangMappings()\`), the Fabric API version, mod_version, maven_group and archives_base_name.
- \`build.gradle\` dependencies: \`minecraft "com.mojang:minecraft:\${minecraft_version}"\`, \`mappings ...\`, \`modImplementation "net.fabricmc:fabric-loader:\${loader_version}"\`, \`modImplementation "net.fabricmc.fabric-api:fabric-api:\${fabric_version}"\`.
- \`processResources\` expands \`\${version}\` inside fabric.mod.json.

## fabric.mod.json
- Required: \`schemaVersion\` 1, \`id\` (lowercase, [a-z0-9_-], 2–64 chars), \`version\`.
- \`entrypoints\`: \`main\` (ModInitializer), \`client\` (ClientModInitializer), \`server\`, \`fabric-datagen\` (DataGeneratorEntrypoint). Values are fully qualified class names.
- \`mixins\`: list of mixin config files; \`depends\`: fabricloader, minecraft (e.g. "~1.21.1"), java (">=21"), fabric-api ("*").
- Every class named in entrypoints must exist with the same package and name.

## Mappings
- Yarn names (e.g. \`Identifier\`, \`Registries\`, \`Item.Settings\`, \`Text\`) differ from Mojang names (\`ResourceLocation\`/\`Identifier\`, \`BuiltInRegistries\`, \`Item.Properties\`, \`Component\`). Use the set that the build's \`mappings\` line selects; never mix them in one mod.

## Registration pattern
- Register in \`onInitialize\`, or in static fields of a holder class whose \`initialize()\` is called from \`onInitialize\` (static initialisers run only when the class is touched).
- Ids are \`namespace:path\`, namespace = mod id; paths are lowercase [a-z0-9_./-].
- Since 1.21.2 items and blocks must know their registry key before construction (settings \`.registryKey(key)\` in Yarn, \`.setId(key)\` in Mojang names).

## Resources layout
- \`src/main/resources/assets/<modid>/\`: lang/, textures/, models/, blockstates/, items/ (client item definitions, 1.21.4+), sounds.json, equipment/ (1.21.2+ armour layers).
- \`src/main/resources/data/<modid>/\`: recipe/ (recipes/ before 1.21), loot_table/ (loot_tables/ before 1.21), tags/, advancement/ (advancements/ before 1.21).
- Textures are PNG files; a text file named .png is not an image and breaks loading.

## Events and API
- Fabric API callbacks: \`EVENT.register(listener)\`, e.g. ServerTickEvents, UseBlockCallback, PlayerBlockBreakEvents, CommandRegistrationCallback, LootTableEvents, ItemGroupEvents.
- Client-only code (rendering, key bindings, screens) goes in the client entrypoint, never in common code.

## Mixins
- A mixin config lists classes in \`mixins\` (both sides) or \`client\`; package must match. Prefer Fabric API events; use \`@Inject\` with \`CallbackInfo\` before \`@Overwrite\`.

## Common compile errors
- Wrong mapping names; missing registry key on 1.21.2+; client classes referenced from common code; entrypoint class names not matching the file path.
`;

export const recipeFormatsDocument = `
### MINECRAFT RECIPE JSON FORMATS (UNIVERSAL: FABRIC, FORGE, NEOFORGE)

Recipes are data files: \`data/<modid>/recipe/<name>.json\` (1.21 and later) or \`data/<modid>/recipes/<name>.json\` (before 1.21).

## Shaped (1.21.2+ string ingredients)
\`\`\`json
{ "type": "minecraft:crafting_shaped", "category": "misc",
  "pattern": ["RRR", " S ", " S "],
  "key": { "R": "mymod:ruby", "S": "minecraft:stick" },
  "result": { "id": "mymod:ruby_pickaxe", "count": 1 } }
\`\`\`
- 1.20.5 to 1.21.1: key values are objects: \`{ "item": "minecraft:stick" }\` or \`{ "tag": "c:rods/wooden" }\`; result \`{ "id": ..., "count": n }\`.
- 1.20.4 and older: objects as above; result \`{ "item": ..., "count": n }\`.
- 1.21.2+: a tag is written \`"#minecraft:planks"\`; a list of alternatives is an array of strings.

## Shapeless
\`{ "type": "minecraft:crafting_shapeless", "ingredients": [ ... ], "result": { ... } }\` (1 to 9 ingredients).

## Cooking
\`minecraft:smelting\`, \`blasting\`, \`smoking\`, \`campfire_cooking\`: \`"ingredient"\`, \`"result"\` (an object with "id" from 1.20.5; a plain item string in 1.20.4 and older), \`"experience"\`, \`"cookingtime"\` (200 smelting, 100 blasting/smoking, 600 campfire).

## Stonecutting
\`{ "type": "minecraft:stonecutting", "ingredient": ..., "result": { "id": ..., "count": 2 } }\` from 1.20.5; in 1.20.4 and older \`"result": "minecraft:stone_slab", "count": 2\`.

## Smithing (1.20+)
\`minecraft:smithing_transform\`: "template", "base", "addition", "result". The inputs are ingredients as in crafting (objects before 1.21.2, plain strings from 1.21.2); the result is \`{ "item": ... }\` in 1.20.4 and older and \`{ "id": ... }\` from 1.20.5 (from 1.21.5 a plain id is read too).
\`minecraft:smithing_trim\`: "template", "base", "addition" and no result; from 1.21.5 it also names its \`"pattern"\` (e.g. "minecraft:bolt").

## Rules
- Item ids must exist (vanilla or registered by the mod). Unknown ids make the whole recipe fail to load (logged, not a crash).
- Patterns are at most 3×3; every key character must be used and every non-space pattern char must be in key.
- NeoForge may add \`"neoforge:conditions"\` (1.21); Fabric uses \`"fabric:load_conditions"\`.
`;
