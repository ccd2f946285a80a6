// What the 3D preview makes of a model file, without any drawing: which of the mod's textures the model names,
// how the box's faces take the materials, where the camera goes and the numbers of the statistics line. The
// scene (scene.ts) only turns these answers into three.js objects, so everything here runs in Node.
import { Box3, Vector3, type BufferGeometry } from 'three';
import { isRecord } from '../../lib/json';

export interface PreviewFile {
  path: string;
  content: string;
}

/** The colour of the cube when the model names no texture of the mod. */
export const FALLBACK_COLOR = 0x8b7355;
export const FALLBACK_ROUGHNESS = 0.7;
export const FALLBACK_METALNESS = 0.1;

export const FIELD_OF_VIEW = 75;
/** Where the camera starts, and where "Resetar Câmera" puts it back. */
export const HOME_POSITION = Object.freeze({ x: 3, y: 3, z: 3 });
export const ZOOM_IN = 0.8;
export const ZOOM_OUT = 1.2;

/** The faces of a box in the order of its material groups. */
export const FACE_ORDER = ['+X', '-X', '+Y', '-Y', '+Z', '-Z'] as const;
export type Face = (typeof FACE_ORDER)[number];

/** The mod's textures, as the preview looks them up: PNG files below a "/textures/" folder, in the mod's order. */
export function modTextureFiles<F extends PreviewFile>(files: readonly F[]): F[] {
  return files.filter((file) => file.path.endsWith('.png') && file.path.includes('/textures/'));
}

/**
 * The path part of a texture reference: what follows the first ":" up to a second one. A reference without
 * ":" (a "#" variable, a path without namespace) names no file.
 */
export function texturePathOf(reference: string): string | null {
  const parts = reference.split(':');
  return parts.length < 2 ? null : parts[1];
}

/** One texture the model names and the mod file that gives it. */
export interface TextureMatch {
  key: string;
  reference: string;
  file: PreviewFile;
}

/** How the model is drawn: a block's cube, or an item's flat sprite one texel thick. */
export type ModelShape = 'cube' | 'flat';

/** The thickness of a flat item, one texel of a 16-texel sprite. */
export const FLAT_DEPTH = 1 / 16;

/** The game's own parents of a flat item: its texture layers drawn as a sprite. */
const FLAT_PARENTS = new Set([
  'minecraft:item/generated',
  'minecraft:item/handheld',
  'minecraft:item/handheld_rod',
  'minecraft:item/handheld_mace',
  'minecraft:builtin/generated',
]);

/** A resource id as the game reads it: an id written without a namespace is the game's own ("minecraft:"). */
export function resourceId(id: string): string {
  return id.includes(':') ? id : `minecraft:${id}`;
}

/** The shape of a parsed model: flat when its parent is one of the game's flat item models, else a cube. */
export function modelShapeOf(model: unknown): ModelShape {
  const parent = isRecord(model) ? model.parent : undefined;
  return typeof parent === 'string' && FLAT_PARENTS.has(resourceId(parent.trim())) ? 'flat' : 'cube';
}

export type ModelResolution = { ok: true; textures: TextureMatch[]; shape: ModelShape } | { ok: false; error: unknown };

/**
 * The textures a model file names, each matched to the first mod texture whose path contains the reference's
 * path (the namespace is not compared), in the order of the model's `textures` object, and the model's shape
 * from its parent. Every other key of the model is left alone. A model that is not JSON answers its error.
 */
export function resolveModelTextures(modelText: string, textureFiles: readonly PreviewFile[]): ModelResolution {
  let model: unknown;
  try {
    model = JSON.parse(modelText);
  } catch (error) {
    return { ok: false, error };
  }
  const textures = isRecord(model) && isRecord(model.textures) ? model.textures : {};
  const matches: TextureMatch[] = [];
  for (const [key, reference] of Object.entries(textures)) {
    if (typeof reference !== 'string') continue;
    const wanted = texturePathOf(reference);
    if (wanted === null) continue;
    const file = textureFiles.find((candidate) => candidate.path.includes(wanted) && candidate.path.endsWith('.png'));
    if (file) matches.push({ key, reference, file });
  }
  return { ok: true, textures: matches, shape: modelShapeOf(model) };
}

/** The size of the drawn box: the unit cube, or a flat item's 1 × 1 sprite facing +Z. */
export function boxSize(shape: ModelShape): [number, number, number] {
  return shape === 'flat' ? [1, 1, FLAT_DEPTH] : [1, 1, 1];
}

/** The image a texture file holds, as the texture loader reads it. */
export function textureDataUrl(file: PreviewFile): string {
  return `data:image/png;base64,${file.content}`;
}

/**
 * What the mesh is given: one material covers every face and is passed on its own (a list of one would dress
 * only +X); several go to the faces in `FACE_ORDER`, one each, and a face past the end of the list is not drawn.
 */
export function meshMaterial<M>(materials: readonly M[]): M | M[] {
  return materials.length === 1 ? materials[0] : [...materials];
}

/** The index of the material each face of the box draws with, or null for a face that is not drawn. */
export function faceAssignment(materialCount: number): Record<Face, number | null> {
  const entries = FACE_ORDER.map((face, index) => [
    face,
    materialCount === 1 ? 0 : index < materialCount ? index : null,
  ]);
  return Object.fromEntries(entries) as Record<Face, number | null>;
}

export interface CameraFit {
  distance: number;
  position: Vector3;
  target: Vector3;
}

/**
 * The camera's place for a box: 2.5 times the distance at which its largest side fills the field of view,
 * along the diagonal (d, d, d) from its centre, looking at the centre.
 */
export function fitCamera(box: Box3, fovDegrees = FIELD_OF_VIEW): CameraFit {
  const center = box.getCenter(new Vector3());
  const size = box.getSize(new Vector3());
  const largest = Math.max(size.x, size.y, size.z);
  const fov = (fovDegrees * Math.PI) / 180;
  const distance = Math.abs(largest / 2 / Math.tan(fov / 2)) * 2.5;
  return { distance, position: center.clone().add(new Vector3(distance, distance, distance)), target: center };
}

/** A camera position scaled from the origin (not from the orbit target), as the zoom buttons move it. */
export function zoomedPosition(position: Vector3, factor: number): Vector3 {
  return position.clone().multiplyScalar(factor);
}

export interface PreviewStatistics {
  vertices: number;
  faces: number;
  texturesApplied: number;
}

export function modelStatistics(geometry: BufferGeometry, texturesApplied: number): PreviewStatistics {
  const vertices = geometry.getAttribute('position').count;
  const indices = geometry.getIndex()?.count ?? vertices;
  return { vertices, faces: indices / 3, texturesApplied };
}

/** The file's name: its path after the last "/". */
export function fileNameOf(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

/** One text per set of texture files, so that a new list with the same files keeps the scene. */
export function textureSetKey(files: readonly PreviewFile[]): string {
  return JSON.stringify(files.map((file) => [file.path, file.content]));
}
