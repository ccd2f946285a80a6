// The AI road of the builders' output: a builder's record (or a list of recipes) as the Portuguese
// instruction that becomes the workspace's prompt.
import { isAtLeastVersion } from '../../mod/versions';
import type { MappingProfileName } from './ports';
import type { RecipeEntry } from './recipeFiles';

type Loose = Record<string, unknown>;

function str(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/** The value when the record holds one, else the default (absent means undefined or null). */
function orDefault(value: unknown, fallback: unknown): string {
  return String(value === undefined || value === null ? fallback : value);
}

const COOKING = new Set(['smelting', 'blasting', 'smoking', 'campfire_cooking']);

export function recipePrompt(
  modName: string,
  version: string,
  loader: string,
  entries: readonly RecipeEntry[],
): string {
  let text = `Crie receitas de crafting para o mod "${modName}" no Minecraft ${version} usando ${loader}.`;
  entries.forEach((entry, index) => {
    const ingredients = Array.isArray(entry.ingredients) ? entry.ingredients : [];
    const filled = ingredients.filter((id) => typeof id === 'string' && id).join(', ');
    let line = `Receita ${index + 1}: Tipo: ${entry.type}, Resultado: ${entry.result} x${orDefault(entry.resultCount, 1)}, `;
    if (entry.type === 'shaped') line += `Ingredientes no grid: ${filled}`;
    else if (entry.type === 'shapeless') line += `Ingredientes: ${filled}`;
    else if (COOKING.has(entry.type)) {
      line += `Ingrediente: ${str(ingredients[0])}, XP: ${String(entry.experience)}, Tempo: ${String(entry.cookingTime)} ticks`;
    } else if (entry.type === 'smithing') {
      line += `Template: ${str(ingredients[0])}, Base: ${str(ingredients[1])}, Adicao: ${str(ingredients[2])}`;
    }
    text += `\n\n${line}`;
  });
  return (
    text +
    '\n\nGere os arquivos JSON de receita e o codigo Java necessario, mantendo a base obrigatória do mod já existente' +
    ' e sem substituir build.gradle, settings.gradle ou gradle.properties.'
  );
}

const MOJANG_HINT =
  '. Use mapeamento Mojang: imports `net.minecraft.world.item.*`/`net.minecraft.world.level.block.*`, `Item.Properties`,' +
  ' métodos `stacksTo`, `durability`, `fireResistant`. Evite `Item.Settings`, `maxCount`, `maxDamage`, `fireproof`' +
  ' e evite `extends Item` sem construtor explícito.';
const YARN_HINT =
  '. Use mapeamento Yarn: imports `net.minecraft.item.*`/`net.minecraft.block.*`, `Item.Settings`, métodos `maxCount`,' +
  ' `maxDamage`, `fireproof`.';

function itemPieces(config: Loose): string {
  let text = `. Propriedades: pilha maxima ${orDefault(config.maxStackSize, 64)}`;
  if (typeof config.maxDamage === 'number' && config.maxDamage > 0) text += `, durabilidade ${config.maxDamage}`;
  if (config.fireResistant === true) text += ', resistente ao fogo';
  if (config.glint === true) text += ', com brilho encantado';
  text += `, raridade ${str(config.rarity) || 'common'}`;
  const food = config.foodProperties;
  if (config.category === 'food' && food !== null && typeof food === 'object') {
    const props = food as Loose;
    text += `. É uma comida com ${orDefault(props.nutrition, 4)} de nutricao e ${orDefault(props.saturation, 0.3)} de saturacao`;
    if (props.canAlwaysEat === true) text += ', sempre comestivel';
    const effects = Array.isArray(props.effects) ? props.effects : [];
    if (effects.length > 0) {
      text += `. Efeitos: ${effects.map((effect) => str((effect as Loose | null)?.effect)).join(', ')}`;
    }
  }
  return text;
}

function horseArmorPieces(config: Loose, version: string): string {
  let text = `. Deve ser armadura de cavalo (item único), com ID base ${str(config.id) || 'custom_horse_armor'}`;
  text += `, proteção alvo ${orDefault(config.horseProtection, 11)}, material ${str(config.material) || 'iron'}`;
  if (config.hasRecipe === true) {
    text += `, receita com ingrediente principal ${str(config.recipeIngredient) || 'minecraft:iron_ingot'}`;
  }
  text += '. Garanta item equipável no slot BODY/equestriano de cavalo quando suportado pela API da versão';
  if (isAtLeastVersion(version, 1, 21, 10)) {
    text += ' e gere também assets/<modid>/items/<item>.json (client item definition).';
  }
  return text;
}

function playerArmorPieces(config: Loose, version: string): string {
  const material = str(config.material) || 'iron';
  const pieces = Array.isArray(config.pieces)
    ? config.pieces.map(String).join(', ')
    : 'helmet,chestplate,leggings,boots';
  const protection = (
    config.protection !== null && typeof config.protection === 'object' ? config.protection : {}
  ) as Loose;
  const piece = (key: string) => `${key}=${orDefault(protection[key], 0)}`;
  let text = `. Deve ser armadura de jogador com material ${material} e peças ${pieces}`;
  text += `. Proteção por peça: ${['helmet', 'chestplate', 'leggings', 'boots'].map(piece).join(', ')}`;
  text +=
    `. Durability multiplier ${orDefault(config.durabilityMultiplier, 15)}, enchantability ${orDefault(config.enchantability, 9)}` +
    `, toughness ${orDefault(config.toughness, 0)}, knockback resistance ${orDefault(config.knockbackResistance, 0)}`;
  text += isAtLeastVersion(version, 1, 21, 11)
    ? ` Em 1.21.11+, use ArmorMaterial com ResourceKey<EquipmentAsset>, item properties humanoidArmor(...) e assets/equipment/${material}.json.`
    : ' Em 1.21.10, use abordagem compatível com ArmorMaterial tradicional sem APIs exclusivas da 1.21.11.';
  return text;
}

/** The item's creative tab, with the loader's way of filling a tab (the Fabric API's event, else the mod bus's). */
function creativeTabPiece(config: Loose, mapping: MappingProfileName | null): string {
  const tab = str(config.creativeTab) || 'ingredients';
  const how = mapping === null ? 'BuildCreativeModeTabContentsEvent' : 'ItemGroupEvents.modifyEntriesEvent';
  return `. Adicione o item à aba criativa ${tab} com ${how}`;
}

/** The tool's abilities, which need code of their own. */
function abilitiesPiece(config: Loose): string {
  const abilities = Array.isArray(config.abilities)
    ? config.abilities.filter((value) => typeof value === 'string')
    : [];
  return abilities.length > 0 ? `. Implemente as habilidades: ${abilities.join(', ')}` : '';
}

/** The prompt of every kind but recipe; `mapping` is null outside Fabric. */
export function objectPrompt(
  modName: string,
  kind: string,
  config: Loose,
  version: string,
  mapping: MappingProfileName | null,
): string {
  let text = `No mod "${modName}", crie um ${kind} chamado "${str(config.name)}"`;
  const description = str(config.description);
  if (description) text += `. ${description}`;
  if (mapping === 'mojang') text += MOJANG_HINT;
  else if (mapping === 'yarn') text += YARN_HINT;
  if (kind === 'item') text += itemPieces(config) + creativeTabPiece(config, mapping);
  if (kind === 'tool') text += abilitiesPiece(config);
  if (kind === 'armor') {
    text += config.armorTarget === 'horse' ? horseArmorPieces(config, version) : playerArmorPieces(config, version);
  }
  if (str(config.textureBase64)) {
    text += '. O usuário importou uma textura PNG; use essa textura como base e gere arquivo PNG final real.';
  }
  if (config.use3DModel === true) {
    text += '. O item/bloco deve permitir modelo 3D.';
    const model = str(config.customModelJson).trim();
    if (model) text += ` Modelo JSON obrigatório:\n${model}`;
  }
  const colour = str(config.textureColor) || str(config.primaryColor) || '#ffffff';
  return (
    text +
    `. Use a cor ${colour} para a textura. Mantenha a estrutura base do mod e gere todos os arquivos necessários,` +
    ' sem substituir build.gradle, settings.gradle ou gradle.properties.'
  );
}
