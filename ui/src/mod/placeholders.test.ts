import { describe, expect, it, vi } from 'vitest';
import type { ModFilePayload } from '../bridge/records';
import { injectModIcon, setTomlLogoFile } from './icon';
import { mergeGeneratedFiles } from './merge';
import { applyPlaceholderTextures, colourFromPath, generatePlaceholderPng } from './placeholders';
import { decodePng } from './testing/decodePng';
import { fromUint8Array } from 'js-base64';
import { encodeRgbPng } from './png';

function averageColour(base64: string): number[] {
  const image = decodePng(base64);
  expect([image.width, image.height]).toEqual([16, 16]);
  const sums = [0, 0, 0];
  for (let i = 0; i < image.pixels.length; i += image.channels)
    for (let c = 0; c < 3; c += 1) sums[c] += image.pixels[i + c];
  return sums.map((sum) => sum / 256);
}

describe('mergeGeneratedFiles', () => {
  const base = {
    name: 'Base',
    modid: 'base',
    description: 'd',
    timestamp: 1,
    files: [
      { path: 'build.gradle', content: 'base build' },
      { path: 'gradle.properties', content: 'base props' },
      { path: 'src/A.java', content: 'old A' },
    ],
  };

  it('replaces and adds by path, keeping the base’s build files', () => {
    const merged = mergeGeneratedFiles(base, [
      { path: 'src/B.java', content: 'B' },
      { path: 'build.gradle', content: 'ai build' },
      { path: 'build.gradle.kts', content: 'ai kts' },
      { path: 'settings.gradle', content: 'ai settings' },
      { path: 'src/A.java', content: 'new A' },
      { path: 'src/a.java', content: 'other case' },
    ]);
    expect(merged.files).toEqual([
      { path: 'build.gradle', content: 'base build' },
      { path: 'gradle.properties', content: 'base props' },
      { path: 'src/A.java', content: 'new A' },
      { path: 'src/B.java', content: 'B' },
      { path: 'build.gradle.kts', content: 'ai kts' },
      { path: 'settings.gradle', content: 'ai settings' },
      { path: 'src/a.java', content: 'other case' },
    ]);
    expect(merged).toMatchObject({ name: 'Base', modid: 'base', description: 'd' });
    expect(merged.timestamp).toBeGreaterThan(1);
    expect(base.files[2].content).toBe('old A');
  });
});

describe('generatePlaceholderPng', () => {
  it.each([
    ['#f00', [255, 0, 0]],
    ['#FF0000', [255, 0, 0]],
    ['#33cc99', [0x33, 0xcc, 0x99]],
  ])('%s gives a real 16 × 16 image of that colour', (colour, rgb) => {
    const png = generatePlaceholderPng(colour);
    expect(png).not.toContain('data:');
    const average = averageColour(png);
    average.forEach((value, channel) => expect(Math.abs(value - rgb[channel])).toBeLessThan(20));
  });

  it('differs from call to call', () => {
    expect(generatePlaceholderPng('#808080')).not.toBe(generatePlaceholderPng('#808080'));
  });
});

describe('applyPlaceholderTextures', () => {
  it('turns short .png contents into images, coloured by content or by path', () => {
    const longContent = 'A'.repeat(100);
    const files: ModFilePayload[] = [
      { path: 'assets/m/textures/item/red.png', content: ' #f00 ' },
      { path: 'assets/m/textures/item/a.png', content: 'TODO' },
      { path: 'assets/m/textures/item/b.png', content: 'TODO' },
      { path: 'assets/m/textures/item/real.png', content: longContent },
      { path: 'assets/m/notes.txt', content: '#f00' },
    ];
    applyPlaceholderTextures(files);
    expect(averageColour(files[0].content).map((v) => Math.round(v / 32))).toEqual([8, 0, 0]);
    decodePng(files[1].content);
    expect(colourFromPath(files[1].path)).not.toBe(colourFromPath(files[2].path));
    expect(files[3].content).toBe(longContent);
    expect(files[4].content).toBe('#f00');
  });

  it('never replaces a small real image', () => {
    const content = fromUint8Array(encodeRgbPng(1, 1, Uint8Array.of(9, 8, 7)));
    expect(content.length).toBeLessThan(100);
    const files: ModFilePayload[] = [{ path: 'assets/m/textures/item/tiny.png', content }];
    applyPlaceholderTextures(files);
    expect(files[0].content).toBe(content);
  });

  it('hashes the path like a Java string, wrapping at 32 bits', () => {
    expect(colourFromPath('')).toBe('#000000');
    expect(colourFromPath('a')).toBe('#000061');
    // "hello".hashCode() is 99162322 = 0x5E918D2; long paths overflow and still give 24 bits
    expect(colourFromPath('hello')).toBe('#E918D2');
    expect(colourFromPath('src/main/resources/assets/mymod/textures/item/a_very_long_name.png')).toMatch(
      /^#[0-9A-F]{6}$/,
    );
  });

  it('creates the textures that models name in the mod’s own namespace, once, and only for resource locations', () => {
    const log = vi.fn();
    const files: ModFilePayload[] = [
      {
        path: 'src/main/resources/assets/mymod/models/item/ruby.json',
        content: JSON.stringify({
          parent: 'item/generated',
          textures: {
            layer0: 'mymod:item/ruby',
            layer1: 'mymod:item/ruby',
            particle: '#layer0',
            plain: 'item/no_namespace',
            stone: 'minecraft:block/stone',
            other: 'othermod:item/gem',
            present: 'mymod:item/present',
            escape: 'mymod:../../../../evil',
            upper: 'MyMod:item/x',
            number: 7,
          },
        }),
      },
      { path: 'src/main/resources/assets/mymod/models/item/broken.json', content: '{ not json' },
      { path: 'src/main/resources/assets/mymod/textures/item/present.png', content: 'x'.repeat(120) },
    ];
    applyPlaceholderTextures(files, log, 'mymod');
    expect(files.slice(3).map((file) => file.path)).toEqual(['src/main/resources/assets/mymod/textures/item/ruby.png']);
    for (const file of files.slice(3)) decodePng(file.content);
    expect(files[2].content).toBe('x'.repeat(120));
    expect(log.mock.calls.map(([line]) => line)).toEqual([
      '⚠️ Referência de textura ignorada (não é um identificador de recurso válido): mymod:../../../../evil',
    ]);
  });

  it('never creates a texture of the game itself, also without a namespace given', () => {
    const files: ModFilePayload[] = [
      {
        path: 'src/main/resources/assets/mymod/models/block/ore.json',
        content: JSON.stringify({ textures: { all: 'minecraft:block/stone', side: 'mymod:block/ore' } }),
      },
    ];
    applyPlaceholderTextures(files, () => {});
    expect(files.map((file) => file.path)).toEqual([
      'src/main/resources/assets/mymod/models/block/ore.json',
      'src/main/resources/assets/mymod/textures/block/ore.png',
    ]);
  });
});

describe('injectModIcon', () => {
  const icon = new Blob([Uint8Array.from([0x89, 0x50, 0x4e, 0x47])], { type: 'image/png' });

  it('lays the icon in and points fabric.mod.json and mods.toml at it, timestamp unchanged', async () => {
    const mod = {
      name: 'M',
      modid: 'mymod',
      description: '',
      timestamp: 5,
      files: [
        { path: 'src/main/resources/fabric.mod.json', content: '{"id":"mymod","icon":"old.png","name":"M"}' },
        { path: 'other/fabric.mod.json', content: '{ broken' },
        {
          path: 'src/main/resources/META-INF/neoforge.mods.toml',
          content: 'modLoader="javafml"\nlicense="MIT"\n[[mods]]',
        },
        { path: 'src/main/resources/META-INF/mods.toml', content: 'logoFile="old.png"\nlicense="MIT"' },
      ],
    };
    const result = await injectModIcon(mod, icon);
    expect(result.timestamp).toBe(5);
    expect(result.files.map((file) => file.path).at(-1)).toBe('src/main/resources/assets/mymod/icon.png');
    expect(result.files.at(-1)?.content).toBe('iVBORw==');
    expect(result.files[0].content).toBe(
      JSON.stringify({ id: 'mymod', icon: 'assets/mymod/icon.png', name: 'M' }, null, 2),
    );
    expect(result.files[1].content).toBe('{ broken');
    expect(result.files[2].content).toBe(
      'modLoader="javafml"\nlicense="MIT"\nlogoFile = "assets/mymod/icon.png"\n[[mods]]',
    );
    expect(result.files[3].content).toBe('logoFile = "assets/mymod/icon.png"\nlicense="MIT"');
    expect(mod.files[0].content).toContain('old.png');

    const again = await injectModIcon(result, icon);
    expect(again.files.filter((file) => file.path.endsWith('icon.png'))).toHaveLength(1);
  });

  it('leaves the mod alone without an icon, and puts logoFile first when there is no license line', async () => {
    const mod = { name: 'M', modid: 'm', description: '', files: [] };
    await expect(injectModIcon(mod, null)).resolves.toBe(mod);
    expect(setTomlLogoFile('modLoader="javafml"', 'assets/m/icon.png')).toBe(
      'logoFile = "assets/m/icon.png"\nmodLoader="javafml"',
    );
  });

  it('rejects with the Portuguese text when the file cannot be read', async () => {
    vi.spyOn(FileReader.prototype, 'readAsDataURL').mockImplementation(function (this: FileReader) {
      this.onerror?.(new ProgressEvent('error') as ProgressEvent<FileReader>);
    });
    const mod = { name: 'M', modid: 'm', description: '', files: [] };
    await expect(injectModIcon(mod, icon)).rejects.toThrow('Falha ao ler arquivo de ícone.');
  });
});
