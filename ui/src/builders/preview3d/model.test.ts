// @vitest-environment node
import { Box3, BoxGeometry, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';
import {
  faceAssignment,
  fitCamera,
  meshMaterial,
  modTextureFiles,
  boxSize,
  modelStatistics,
  resolveModelTextures,
  texturePathOf,
  textureSetKey,
  zoomedPosition,
  type PreviewFile,
} from './model';

const TEXTURES = 'src/main/resources/assets/mymod/textures';
const RUBY = { path: `${TEXTURES}/block/ruby.png`, content: 'UlVCWQ==' };
const RUBY_ORE = { path: `${TEXTURES}/block/ruby_ore.png`, content: 'T1JF' };
const TOP = { path: `${TEXTURES}/block/lamp_top.png`, content: 'VE9Q' };
const BOTTOM = { path: `${TEXTURES}/block/lamp_bottom.png`, content: 'Qk9U' };
const SIDE = { path: `${TEXTURES}/block/lamp_side.png`, content: 'U0lERQ==' };

function model(textures: Record<string, unknown>, parent = 'minecraft:block/cube_all'): string {
  return JSON.stringify({ parent, textures });
}

/** The matched files' paths, in the order the faces take them. */
function matchedPaths(modelText: string, files: readonly PreviewFile[]): string[] | 'parse error' {
  const resolution = resolveModelTextures(modelText, files);
  return resolution.ok ? resolution.textures.map((match) => match.file.path) : 'parse error';
}

describe('the textures a model names', () => {
  it.each<[string, string, readonly PreviewFile[], string[]]>([
    ['cube_all takes its one texture', model({ all: 'mymod:block/ruby' }), [RUBY], [RUBY.path]],
    // A substring of the path matches, so the first file in the mod's order wins.
    ['a longer name that comes first wins', model({ all: 'mymod:block/ruby' }), [RUBY_ORE, RUBY], [RUBY_ORE.path]],
    [
      'top, bottom and side in the order of the model',
      model({ top: 'mymod:block/lamp_top', bottom: 'mymod:block/lamp_bottom', side: 'mymod:block/lamp_side' }),
      [SIDE, BOTTOM, TOP],
      [TOP.path, BOTTOM.path, SIDE.path],
    ],
    ['a vanilla texture the mod lacks', model({ all: 'minecraft:block/stone' }), [RUBY], []],
    ['the namespace is not compared', model({ all: 'othermod:block/ruby' }), [RUBY], [RUBY.path]],
    ['a "#" variable names no file', model({ all: '#side', side: '#all' }), [RUBY], []],
    ['a path without namespace names no file', model({ all: 'block/ruby' }), [RUBY], []],
    ['a second ":" ends the path', model({ all: 'mymod:block/ruby:extra' }), [RUBY], [RUBY.path]],
    [
      'only text values are read',
      model({ all: 5, side: ['mymod:block/ruby'], top: 'mymod:block/ruby' }),
      [RUBY],
      [RUBY.path],
    ],
    ['no textures object', JSON.stringify({ parent: 'minecraft:block/cube' }), [RUBY], []],
    ['JSON that is not an object', 'null', [RUBY], []],
    [
      'only PNG files match',
      model({ all: 'mymod:block/ruby' }),
      [{ path: `${TEXTURES}/block/ruby.png.mcmeta`, content: '' }, RUBY],
      [RUBY.path],
    ],
  ])('%s', (_name, text, files, expected) => {
    expect(matchedPaths(text, files)).toEqual(expected);
  });

  it('answers the parser error for a model that is not JSON', () => {
    const resolution = resolveModelTextures('{"textures": {"all": "mymod:block/ruby"', [RUBY]);
    expect(resolution.ok).toBe(false);
    expect(!resolution.ok && resolution.error).toBeInstanceOf(SyntaxError);
  });

  it.each([
    ['mymod:block/ruby', 'block/ruby'],
    ['a:b:c', 'b'],
    ['mymod:', ''],
    ['#all', null],
    ['block/ruby', null],
  ])('reads the path of %j as %j', (reference, path) => {
    expect(texturePathOf(reference)).toBe(path);
  });

  it("keeps the mod's PNG files below a textures folder, in the mod's order", () => {
    const files = [
      { path: 'src/main/resources/assets/mymod/models/block/ruby.json', content: '{}' },
      RUBY_ORE,
      { path: 'src/main/resources/assets/mymod/icon.png', content: '' },
      { path: `${TEXTURES}/block/ruby.txt`, content: '' },
      RUBY,
    ];
    expect(modTextureFiles(files)).toEqual([RUBY_ORE, RUBY]);
  });

  it('gives the same key to the same files in a new list and another to changed content', () => {
    expect(textureSetKey([RUBY, TOP])).toBe(textureSetKey([{ ...RUBY }, { ...TOP }]));
    expect(textureSetKey([RUBY])).not.toBe(textureSetKey([{ ...RUBY, content: 'T1RIRVI=' }]));
  });
});

describe('the shape a model is drawn in', () => {
  const shapeOf = (text: string) => {
    const resolution = resolveModelTextures(text, [RUBY]);
    return resolution.ok ? resolution.shape : 'parse error';
  };

  it.each<[string, string, 'cube' | 'flat']>([
    ['minecraft:item/generated', model({ layer0: 'mymod:item/ruby' }, 'minecraft:item/generated'), 'flat'],
    // The game reads a parent without a namespace as its own.
    ['item/generated without a namespace', model({ layer0: 'mymod:item/ruby' }, 'item/generated'), 'flat'],
    ['item/handheld without a namespace', model({ layer0: 'mymod:item/ruby' }, 'item/handheld'), 'flat'],
    ['minecraft:item/handheld', model({ layer0: 'mymod:item/ruby' }, 'minecraft:item/handheld'), 'flat'],
    ['builtin/generated', model({ layer0: 'mymod:item/ruby' }, 'builtin/generated'), 'flat'],
    ['a block parent without a namespace', model({ all: 'mymod:block/ruby' }, 'block/cube_all'), 'cube'],
    // Another namespace is another mod's model, not the game's flat item.
    ['item/generated of another namespace', model({ layer0: 'mymod:item/ruby' }, 'mymod:item/generated'), 'cube'],
    ['a block item pointing at its block', model({}, 'mymod:block/ruby'), 'cube'],
    ['no parent', JSON.stringify({ textures: { all: 'mymod:block/ruby' } }), 'cube'],
    ['a parent that is not text', JSON.stringify({ parent: ['item/generated'] }), 'cube'],
  ])('%s', (_name, text, shape) => {
    expect(shapeOf(text)).toBe(shape);
  });

  it('draws a flat item one texel thick, facing +Z, and a block as the unit cube', () => {
    expect(boxSize('flat')).toEqual([1, 1, 1 / 16]);
    expect(boxSize('cube')).toEqual([1, 1, 1]);
  });
});

describe('the faces of the box', () => {
  it('passes one material as itself, never as a list of one', () => {
    const material = { name: 'ruby' };
    expect(meshMaterial([material])).toBe(material);
    expect(meshMaterial([material, material])).toEqual([material, material]);
  });

  it.each<[number, (number | null)[]]>([
    [1, [0, 0, 0, 0, 0, 0]],
    [3, [0, 1, 2, null, null, null]],
    [6, [0, 1, 2, 3, 4, 5]],
    [8, [0, 1, 2, 3, 4, 5]],
  ])('%i materials go to +X, -X, +Y, -Y, +Z, -Z as %j', (count, faces) => {
    expect(Object.values(faceAssignment(count))).toEqual(faces);
    expect(Object.keys(faceAssignment(count))).toEqual(['+X', '-X', '+Y', '-Y', '+Z', '-Z']);
  });

  it("matches the box's own material groups, in that order", () => {
    const groups = new BoxGeometry(1, 1, 1).groups.map((group) => group.materialIndex);
    expect(groups).toEqual([0, 1, 2, 3, 4, 5]);
  });
});

describe('the camera and the statistics', () => {
  it('fits the unit cube at about 1.629 along the diagonal, looking at its centre', () => {
    const fit = fitCamera(new Box3(new Vector3(-0.5, -0.5, -0.5), new Vector3(0.5, 0.5, 0.5)));
    expect(fit.distance).toBeCloseTo(1.629, 3);
    expect(fit.position.toArray()).toEqual([fit.distance, fit.distance, fit.distance]);
    expect(fit.target.toArray()).toEqual([0, 0, 0]);
  });

  it('fits an off-centre box by its largest side from its centre', () => {
    const fit = fitCamera(new Box3(new Vector3(1, 0, 0), new Vector3(3, 1, 1)));
    expect(fit.distance).toBeCloseTo(2 * 1.629, 3);
    expect(fit.target.toArray()).toEqual([2, 0.5, 0.5]);
    expect(fit.position.x).toBeCloseTo(2 + fit.distance, 9);
  });

  it('zooms from the origin, not from the target: twice in is 0.64 of the distance', () => {
    const start = new Vector3(1.629, 1.629, 1.629);
    const twice = zoomedPosition(zoomedPosition(start, 0.8), 0.8);
    expect(twice.length() / start.length()).toBeCloseTo(0.64, 12);
    expect(twice.clone().normalize().toArray()).toEqual(start.clone().normalize().toArray());
    expect(zoomedPosition(new Vector3(1, 2, 0), 1.2).toArray()).toEqual([1.2, 2.4, 0]);
  });

  it('counts the 24 vertices and 12 triangles of the box and the textures applied', () => {
    expect(modelStatistics(new BoxGeometry(1, 1, 1), 3)).toEqual({ vertices: 24, faces: 12, texturesApplied: 3 });
  });
});
