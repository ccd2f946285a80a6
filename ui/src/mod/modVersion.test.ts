import { describe, expect, it } from 'vitest';
import type { GeneratedModPayload } from '../bridge/records';
import { withModVersion } from './modVersion';
import { scaffoldModProject } from './scaffold';

const mod = (files: Record<string, string>): GeneratedModPayload => ({
  name: 'Gems',
  modid: 'gems',
  description: '',
  files: Object.entries(files).map(([path, content]) => ({ path, content })),
});
const contents = (result: { mod: GeneratedModPayload }) =>
  Object.fromEntries(result.mod.files.map((file) => [file.path, file.content]));

describe('the mod’s version number in its files', () => {
  it.each([
    [
      'mod_version in gradle.properties',
      { 'gradle.properties': 'mod_version = 1.0.0\nmaven_group=x\n' },
      { 'gradle.properties': 'mod_version = 1.1.0\nmaven_group=x\n' },
    ],
    [
      'a build script that reads mod_version the properties lack',
      { 'build.gradle': 'version = project.mod_version\n', 'gradle.properties': 'maven_group=x\n' },
      { 'build.gradle': 'version = project.mod_version\n', 'gradle.properties': 'maven_group=x\nmod_version=1.1.0' },
    ],
    [
      'versions spelt out in the script and the metadata, an expanded one left alone',
      {
        'build.gradle.kts': 'plugins {}\nversion = "1.0.0"\n',
        'src/main/resources/fabric.mod.json': '{"schemaVersion": 1, "version": "1.0.0"}',
        'src/main/resources/META-INF/neoforge.mods.toml':
          'modLoader="javafml"\n[[mods]]\nversion="${file.jarVersion}"\n',
      },
      {
        'build.gradle.kts': 'plugins {}\nversion = "1.1.0"\n',
        'src/main/resources/fabric.mod.json': '{"schemaVersion": 1, "version": "1.1.0"}',
        'src/main/resources/META-INF/neoforge.mods.toml':
          'modLoader="javafml"\n[[mods]]\nversion="${file.jarVersion}"\n',
      },
    ],
  ])('%s', (_case, files, expected) => {
    const result = withModVersion(mod(files), ' 1.1.0 ');
    expect(contents(result)).toEqual(expected);
    expect(result.unwritten).toBeNull();
  });

  it('writes the program’s own projects, whose jar is named after mod_version', () => {
    for (const [version, loader] of [
      ['1.21.11', 'Fabric'],
      ['1.21.1', 'NeoForge'],
    ]) {
      const result = withModVersion(scaffoldModProject({ name: 'Gems' }, version, loader), '2.3.4');
      expect(contents(result)['gradle.properties']).toMatch(/^mod_version=2\.3\.4$/m);
    }
  });

  it.each([
    ['1.1.0 beta', 'espaços'],
    ['1.1"', 'aspas'],
  ])('refuses to write "%s"', (number, reason) => {
    const start = mod({ 'gradle.properties': 'mod_version=1.0.0\n' });
    const result = withModVersion(start, number);
    expect(result.mod).toBe(start);
    expect(result.unwritten).toContain(reason);
  });

  it('says so when the project has no place for the number', () => {
    const start = mod({ 'build.gradle': "plugins { id 'java' }\n" });
    const result = withModVersion(start, '1.1.0');
    expect(result).toMatchObject({ mod: start, written: [] });
    expect(result.unwritten).toContain('mod_version');
  });
});
