// Placeholder textures: the AI writes a colour (or nothing useful) where an image belongs, and model files
// name textures that no file provides. Both become real 16 × 16 PNG files, so the mod builds and the game
// shows something recognisable in their place.
import { fromUint8Array } from 'js-base64';
import type { ModFilePayload } from '../bridge/records';
import { encodeRgbPng, holdsPngBytes } from './png';

const SIZE = 16;
const ROUNDS = 64;
/** A colour text ("#rgb" or "#rrggbb") that the AI or a builder left where a PNG belongs. */
export const COLOUR_TEXT = /^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i;
/** A resource location as the game accepts it: namespace and path in its character sets, no "..". */
const NAMESPACE = /^[a-z0-9_.-]+$/;
const RESOURCE_PATH = /^[a-z0-9_./-]+$/;

function parseColour(text: string): [number, number, number] {
  const value = text.trim();
  if (!COLOUR_TEXT.test(value)) return [0, 0, 0]; // a canvas keeps its default black for a colour it cannot read
  const hex = value.length === 4 ? [...value.slice(1)].map((digit) => digit + digit).join('') : value.slice(1);
  return [0, 2, 4].map((at) => Number.parseInt(hex.slice(at, at + 2), 16)) as [number, number, number];
}

/** Blends a 1 × 1 square at a fractional position into the pixels it covers, weighted by the area covered. */
function blendSquare(pixels: Float64Array, x: number, y: number, colour: number, opacity: number) {
  const left = Math.floor(x);
  const top = Math.floor(y);
  for (let py = top; py <= top + 1; py += 1) {
    for (let px = left; px <= left + 1; px += 1) {
      if (px < 0 || py < 0 || px >= SIZE || py >= SIZE) continue;
      const coverX = Math.max(0, Math.min(x + 1, px + 1) - Math.max(x, px));
      const coverY = Math.max(0, Math.min(y + 1, py + 1) - Math.max(y, py));
      const alpha = opacity * coverX * coverY;
      if (alpha <= 0) continue;
      const at = (py * SIZE + px) * 3;
      for (let channel = 0; channel < 3; channel += 1) {
        pixels[at + channel] = pixels[at + channel] * (1 - alpha) + colour * alpha;
      }
    }
  }
}

/**
 * A 16 × 16 PNG filled with the colour and speckled with 64 faint white and 64 faint black squares, as
 * plain Base64. Each call gives a different image.
 */
export function generatePlaceholderPng(colour: string): string {
  const [r, g, b] = parseColour(colour);
  const pixels = new Float64Array(SIZE * SIZE * 3);
  for (let i = 0; i < SIZE * SIZE; i += 1) pixels.set([r, g, b], i * 3);
  for (let round = 0; round < ROUNDS; round += 1) {
    blendSquare(pixels, Math.random() * SIZE, Math.random() * SIZE, 255, Math.random() * 0.2);
    blendSquare(pixels, Math.random() * SIZE, Math.random() * SIZE, 0, Math.random() * 0.2);
  }
  const rgb = Uint8Array.from(pixels, (value) => Math.round(Math.min(255, Math.max(0, value))));
  return fromUint8Array(encodeRgbPng(SIZE, SIZE, rgb));
}

/** A stable colour for a path: Java's string hash, its low 24 bits in upper-case hexadecimal. */
export function colourFromPath(path: string): string {
  let hash = 0;
  for (let i = 0; i < path.length; i += 1) hash = (path.charCodeAt(i) + ((hash << 5) - hash)) | 0;
  return `#${(hash & 0xffffff).toString(16).toUpperCase().padStart(6, '0')}`;
}

function randomColour(): string {
  return `#${Math.floor(Math.random() * 16777215)
    .toString(16)
    .padStart(6, '0')}`;
}

/** The texture file a model reference such as "mymod:item/ruby" names, or none when it names none safely. */
export function textureFileForReference(reference: string, log: (line: string) => void): string | null {
  if (reference.startsWith('#') || !reference.includes(':')) return null;
  const [namespace, texturePath] = reference.split(':');
  const safe =
    NAMESPACE.test(namespace) &&
    RESOURCE_PATH.test(texturePath) &&
    !texturePath.split('/').includes('..') &&
    !texturePath.startsWith('/');
  if (!safe) {
    log(`⚠️ Referência de textura ignorada (não é um identificador de recurso válido): ${reference}`);
    return null;
  }
  return `src/main/resources/assets/${namespace}/textures/${texturePath}.png`;
}

/**
 * Two steps on the list, in place: short ".png" contents that are no image (a colour, a note) become
 * generated images, then every texture a
 * model file names in the mod's own namespace that no file provides is created with a random colour. The
 * mod's own namespaces are its id and those whose assets folder it ships. A texture of any other namespace
 * (the game's own "minecraft:block/stone", a dependency's) gets no file: one under assets/minecraft/ in the
 * jar would replace the game's texture for every player.
 */
export function applyPlaceholderTextures(
  files: ModFilePayload[],
  log: (line: string) => void = (line) => console.warn(line),
  namespace: string | null = null,
): void {
  for (const file of files) {
    const content = typeof file.content === 'string' ? file.content : '';
    if (typeof file.path !== 'string' || !file.path.endsWith('.png') || content.length >= 100) continue;
    // A small real image (a user's 1 × 1 or 4 × 4 texture) is the user's file, never noise's.
    if (holdsPngBytes(content)) continue;
    const given = content.trim();
    file.content = generatePlaceholderPng(COLOUR_TEXT.test(given) ? given : colourFromPath(file.path));
  }

  const present = new Set(files.map((file) => file.path));
  const own = new Set<string>(namespace ? [namespace] : []);
  for (const path of present) {
    const folder = /(?:^|\/)assets\/([^/]+)\//.exec(String(path ?? ''));
    if (folder) own.add(folder[1]);
  }
  own.delete('minecraft');
  const created = new Set<string>();
  for (const file of [...files]) {
    if (typeof file.path !== 'string' || !file.path.endsWith('.json') || !file.path.includes('/models/')) continue;
    let model: unknown;
    try {
      model = JSON.parse(file.content);
    } catch {
      continue;
    }
    const textures = (model as { textures?: unknown } | null)?.textures;
    if (!textures || typeof textures !== 'object' || Array.isArray(textures)) continue;
    for (const value of Object.values(textures)) {
      if (typeof value !== 'string') continue;
      const referenced = value.slice(0, value.indexOf(':'));
      if (!value.startsWith('#') && value.includes(':')) {
        if (!own.has(referenced)) continue;
      }
      const path = textureFileForReference(value, log);
      if (!path || present.has(path) || created.has(path)) continue;
      created.add(path);
      files.push({ path, content: generatePlaceholderPng(randomColour()) });
    }
  }
}
