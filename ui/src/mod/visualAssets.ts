// The visual builders' assets as mod files: the item and block models, the blockstate, the texture text and
// the language entries. The builders' own output (the manual road) and the AI generation (which lays a
// builder's assets over its answer) both write them through these functions, so the two roads agree.
import type { ModFilePayload } from '../bridge/records';

/** The keys under which every builder record carries its visual assets. */
export interface VisualAssetKeys {
  id?: string;
  name?: string;
  textureColor?: string;
  /** The armor builder's colour. */
  primaryColor?: string;
  textureBase64?: string;
  textureFileName?: string;
  use3DModel?: boolean;
  customModelJson?: string;
  /** Blocks only. */
  modelType?: string;
}

/** Two-space JSON without a final line break, as every JSON file the builders write. */
export function jsonText(value: unknown): string {
  return JSON.stringify(value, null, 2);
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

/**
 * The model file's text: the user's own model (normalised when it parses, as typed when it does not) while the
 * 3D switch is on and the text is not blank; otherwise the default model.
 */
export function modelJsonText(config: VisualAssetKeys, defaultModel: unknown): string {
  const custom = text(config.customModelJson).trim();
  if (config.use3DModel === true && custom) {
    try {
      return jsonText(JSON.parse(custom));
    } catch {
      return custom;
    }
  }
  return jsonText(defaultModel);
}

/** The texture file's content: the imported PNG's Base64, else a colour text the placeholder step paints. */
export function textureContent(config: VisualAssetKeys, fallback: string): string {
  const imported = text(config.textureBase64).trim();
  if (imported) return imported;
  return text(config.textureColor) || text(config.primaryColor) || fallback;
}

/** The item model of an item, tool or horse armor: generated, or handheld when the 3D switch is on. */
export function defaultItemModel(modid: string, name: string, handheld: boolean): unknown {
  return {
    parent: handheld ? 'minecraft:item/handheld' : 'minecraft:item/generated',
    textures: { layer0: `${modid}:item/${name}` },
  };
}

/** The block model by the builder's model type; any other type is a full cube. */
export function defaultBlockModel(modid: string, name: string, modelType: unknown): unknown {
  const reference = `${modid}:block/${name}`;
  switch (modelType) {
    case 'cross':
      return { parent: 'minecraft:block/cross', textures: { cross: reference } };
    case 'slab':
      return { parent: 'minecraft:block/slab', textures: { bottom: reference, top: reference, side: reference } };
    case 'stairs':
      return { parent: 'minecraft:block/stairs', textures: { bottom: reference, top: reference, side: reference } };
    case 'fence':
      return { parent: 'minecraft:block/fence_post', textures: { texture: reference } };
    case 'wall':
      return { parent: 'minecraft:block/template_wall_post', textures: { wall: reference } };
    default:
      return { parent: 'minecraft:block/cube_all', textures: { all: reference } };
  }
}

export function langPath(modid: string, language: 'en_us' | 'pt_br'): string {
  return `src/main/resources/assets/${modid}/lang/${language}.json`;
}

/** A language file as an object: a missing file, text that is not JSON or JSON that is not an object is empty. */
function readLang(files: readonly ModFilePayload[], path: string): Record<string, unknown> {
  const file = files.find((candidate) => candidate.path === path);
  if (!file) return {};
  try {
    const parsed: unknown = JSON.parse(file.content);
    return parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed)
      ? (parsed as Record<string, unknown>)
      : {};
  } catch {
    return {};
  }
}

/** Both language files of the mod, read from `files`, with the key set to each language's text. */
export function langFiles(
  files: readonly ModFilePayload[],
  modid: string,
  key: string,
  values: { en_us: string; pt_br: string },
): ModFilePayload[] {
  return (['en_us', 'pt_br'] as const).map((language) => {
    const path = langPath(modid, language);
    const entries = readLang(files, path);
    entries[key] = values[language];
    return { path, content: jsonText(entries) };
  });
}

/** The mod's name of the builder's object, or the kind's default. */
function assetName(config: VisualAssetKeys, kind: string): string {
  const id = text(config.id);
  if (id) return id;
  if (kind === 'block') return 'custom_block';
  if (kind === 'tool') return 'custom_tool';
  if (kind === 'armor') return 'custom_horse_armor';
  return 'custom_item';
}

function assetDisplayName(config: VisualAssetKeys, kind: string): string {
  const name = text(config.name);
  if (name) return name;
  if (kind === 'block') return 'Custom Block';
  if (kind === 'armor') return 'Custom Horse Armor';
  return 'Custom Item';
}

export interface VisualAssetFiles {
  files: ModFilePayload[];
  /** The file to select after the assets were laid over the answer. */
  preferredFile: string;
  summary: string;
}

/**
 * The texture, model(s) and language entries of a builder's record, for the AI generation to lay over its
 * answer (`files` is the answer, where the language files are read). No Java, recipe or client item definition.
 */
export function visualAssetFiles(
  files: readonly ModFilePayload[],
  modid: string,
  kind: string,
  settings: unknown,
): VisualAssetFiles {
  const config: VisualAssetKeys =
    settings !== null && typeof settings === 'object' ? (settings as VisualAssetKeys) : {};
  const name = assetName(config, kind);
  const display = assetDisplayName(config, kind);
  const assets = `src/main/resources/assets/${modid}`;
  const out: ModFilePayload[] = [];
  let preferredFile: string;
  if (kind === 'block') {
    const reference = `${modid}:block/${name}`;
    preferredFile = `${assets}/models/block/${name}.json`;
    out.push(
      { path: preferredFile, content: modelJsonText(config, defaultBlockModel(modid, name, config.modelType)) },
      { path: `${assets}/blockstates/${name}.json`, content: jsonText({ variants: { '': { model: reference } } }) },
      { path: `${assets}/models/item/${name}.json`, content: jsonText({ parent: reference }) },
      { path: `${assets}/textures/block/${name}.png`, content: textureContent(config, '#808080') },
    );
  } else {
    const handheld = kind === 'tool' || config.use3DModel === true;
    const fallback = kind === 'tool' ? '#c0c0c0' : kind === 'armor' ? '#a7a7a7' : '#ffffff';
    preferredFile = `${assets}/models/item/${name}.json`;
    out.push(
      { path: preferredFile, content: modelJsonText(config, defaultItemModel(modid, name, handheld)) },
      { path: `${assets}/textures/item/${name}.png`, content: textureContent(config, fallback) },
    );
  }
  const key = `${kind === 'block' ? 'block' : 'item'}.${modid}.${name}`;
  out.push(...langFiles(files, modid, key, { en_us: display, pt_br: display }));
  const texture = text(config.textureBase64) ? ' importada' : ' gerada';
  const model = config.use3DModel === true ? '3D' : '2D';
  return {
    files: out,
    preferredFile,
    summary: `Assets visuais aplicados (${kind}): textura${texture} + modelo ${model}.`,
  };
}
