// Every game version and loader the settings panel offers: either a project of exactly that loader and
// version that passes the page's own pre-validation, or a clear refusal.
import { describe, expect, it } from 'vitest';
import { computeBuildChecklist, checklistPasses } from './checklist';
import { parseGradleProperties } from '../mod/gradleProperties';
import { prevalidateBuild } from '../mod/checks/prevalidation';
import type { DesktopJavaStatus } from '../bridge/records';
import { scaffoldModProject } from '../mod/scaffold';
import { fabricValuesFor, neoforgeValuesFor, projectAvailability } from '../mod/templates/projectValues';
import { gameVersions, loaderNames } from '../mod/versions';
import { propertiesForVersion } from './doctor';

const ready = {
  status: 'ready',
  message: '',
  managedRuntimeDir: '',
  buildCacheDir: '',
  detected: [],
} as DesktopJavaStatus;
// The resource pack format of each game version NeoForge projects are made of, as the game's own packs declare it.
const RESOURCE_PACK_FORMATS: Record<string, number> = {
  '1.20.4': 22,
  '1.20.6': 32,
  '1.21': 34,
  '1.21.1': 34,
  '1.21.2': 42,
  '1.21.3': 42,
  '1.21.4': 46,
  '1.21.5': 55,
  '1.21.6': 63,
  '1.21.7': 64,
  '1.21.8': 64,
  '1.21.9': 69,
  '1.21.10': 69,
  '1.21.11': 75,
};
function packFormatAt(version: string): number {
  const format = RESOURCE_PACK_FORMATS[version];
  if (format === undefined) throw new Error(`no pack format known for ${version}`);
  return format;
}
const cases = gameVersions.flatMap((version) => loaderNames.map((loader) => ({ version, loader })));

function fileOf(mod: { files: { path: string; content: string }[] }, suffix: string): string {
  const found = mod.files.find((file) => file.path.endsWith(suffix));
  if (!found) throw new Error(`no ${suffix}`);
  return found.content;
}

describe('projects for every offered version and loader', () => {
  it.each(cases)('$loader $version', ({ version, loader }) => {
    const availability = projectAvailability(version, loader);
    if (!availability.available) {
      expect(availability.message.length).toBeGreaterThan(20);
      expect(() => scaffoldModProject({ name: 'Cool Mod' }, version, loader)).toThrow(availability.message);
      return;
    }
    const mod = scaffoldModProject({ name: 'Cool Mod' }, version, loader);
    const result = prevalidateBuild({ mod, requestedVersion: version, requestedLoader: loader });
    expect(result.errors).toEqual([]);
    expect(result.effectiveLoader).toBe(loader);
    expect(result.detectedLoader).toBe(loader);
    expect(checklistPasses(computeBuildChecklist(mod, ready, version, loader))).toBe(true);

    const properties = parseGradleProperties(fileOf(mod, 'gradle.properties'));
    expect(properties.minecraft_version).toBe(version);
    if (loader === 'Fabric') {
      const metadata = JSON.parse(fileOf(mod, 'fabric.mod.json'));
      expect(metadata.depends.minecraft).toBe(`~${version}`);
      const api = properties.fabric_api_version ?? properties.fabric_version;
      expect(api).toBe(fabricValuesFor(version)!.fabricApi);
      // Fabric API names the game version it is for (the 1.16 line by its minor version only).
      expect(api.endsWith(version === '1.16.5' ? '+1.16' : `+${version}`)).toBe(true);
      if (version !== '1.21.11') {
        expect(properties.yarn_mappings).toBe(fabricValuesFor(version)!.yarn);
        expect(properties.yarn_mappings.startsWith(`${version}+build.`)).toBe(true);
        expect(result.mappingProfile).toBe('yarn');
      } else {
        expect(result.mappingProfile).toBe('mojang');
      }
      const java = Number(metadata.depends.java.replace('>=', ''));
      expect(fileOf(mod, 'build.gradle')).toContain(`it.options.release = ${java}`);
      // Java 8 before 1.17, Java 17 before 1.20.5, Java 21 from it.
      const expected =
        version === '1.16.5' ? 8 : ['1.18.2', '1.19.2', '1.19.4', '1.20.1', '1.20.4'].includes(version) ? 17 : 21;
      expect(java).toBe(expected);
      if (version !== '1.21.11') {
        expect(fileOf(mod, 'mixins.json')).toContain(`"compatibilityLevel": "JAVA_${java}"`);
      }
      // SLF4J came with 1.18; before it the entry point logs through Log4j.
      expect(
        fileOf(
          mod,
          `${mod.files
            .find((f) => f.path.endsWith('.java'))!
            .path.split('/')
            .pop()}`,
        ),
      ).toContain(java === 8 ? 'org.apache.logging.log4j.LogManager' : 'org.slf4j.LoggerFactory');
    } else {
      const values = neoforgeValuesFor(version)!;
      // NeoForge numbers its versions after the game's: 1.21.1 → 21.1.x, 1.21 → 21.0.x.
      const [, minor, patch = '0'] = version.split('.');
      expect(properties.neo_version).toBe(values.neoforge);
      expect(properties.neo_version.startsWith(`${minor}.${patch}.`)).toBe(true);
      expect(properties.neo_version_range).toBe(`[${values.neoforge},)`);
      expect(properties.minecraft_version_range).toBe(`[${version}]`);
      const build = fileOf(mod, 'build.gradle');
      expect(build).toMatch(/id 'net\.neoforged\.moddev' version '2\.\d+\.\d+'/);
      // The metadata file and its dependency form changed with 1.20.5; Java 21 from it, 17 before.
      const before1205 = version === '1.20.4';
      const metadata = fileOf(mod, before1205 ? 'META-INF/mods.toml' : 'META-INF/neoforge.mods.toml');
      expect(metadata).toContain('versionRange="${minecraft_version_range}"');
      expect(metadata).toContain(before1205 ? 'mandatory=true' : 'type="required"');
      expect(build).toContain(before1205 ? "filesMatching(['META-INF/mods.toml'])" : 'META-INF/neoforge.mods.toml');
      expect(mod.files.some((file) => file.path.endsWith(before1205 ? 'neoforge.mods.toml' : '/mods.toml'))).toBe(
        false,
      );
      if (before1205) {
        expect(build).toContain('options.release = 17');
        expect(build).not.toContain('JavaLanguageVersion');
      } else {
        expect(build).toContain('java.toolchain.languageVersion = JavaLanguageVersion.of(21)');
      }

      // Parchment only with names published for this very game version.
      if (values.parchment) {
        expect(properties.parchment_minecraft_version).toBe(version);
        expect(build).toContain('parchment {');
      } else {
        expect(properties.parchment_minecraft_version).toBeUndefined();
        expect(build).not.toContain('parchment');
      }

      // From 1.21.9 the format is also given as a range; the data side of the same file still reads pack_format.
      const pack = JSON.parse(fileOf(mod, 'pack.mcmeta')).pack;
      const format = packFormatAt(version);
      expect(pack.pack_format).toBe(format);
      expect([pack.min_format, pack.max_format]).toEqual(format >= 65 ? [format, format] : [undefined, undefined]);

      // Data generators only where their providers' API is the one the sources are written for.
      const javaSources = mod.files.filter((file) => file.path.endsWith('.java'));
      const main = javaSources.find((file) => /@Mod\(/.test(file.content))!.content;
      const beforeRework = version === '1.21' || version === '1.21.1';
      expect(javaSources.some((file) => file.path.includes('/datagen/'))).toBe(beforeRework);
      expect(main.includes('DataGenerators::gatherData')).toBe(beforeRework);
      expect(build.includes('data()')).toBe(beforeRework);
      expect(build.includes('src/generated/resources')).toBe(beforeRework);
      for (const file of javaSources) {
        for (const [, imported] of file.content.matchAll(/^import ([\w.]+);/gm)) {
          if (imported.startsWith('com.user.')) {
            const path = `src/main/java/${imported.replace(/\./g, '/')}.java`;
            expect(
              mod.files.some((other) => other.path === path),
              `${file.path} imports ${imported}`,
            ).toBe(true);
          }
        }
      }

      // The creative tab's title has its text, from the language provider or from a language file.
      const tabKey = /Component\.translatable\("([^"]+)"\)/.exec(fileOf(mod, 'ModCreativeTabs.java'))![1];
      const language = mod.files.find((file) => file.path.endsWith('/lang/en_us.json'));
      if (beforeRework) {
        expect(language).toBeUndefined();
        expect(fileOf(mod, 'ModLanguageProvider.java')).toContain(`add("${tabKey}", "CoolMod")`);
      } else {
        expect(language!.path).toBe(`src/main/resources/assets/${mod.modid}/lang/en_us.json`);
        expect(JSON.parse(language!.content)).toEqual({ [tabKey]: 'CoolMod' });
      }
    }
  });

  it('moves a NeoForge project to another version with the values of that version', () => {
    const properties = fileOf(scaffoldModProject({ name: 'Cool Mod' }, '1.21.1', 'NeoForge'), 'gradle.properties');
    const moved = parseGradleProperties(propertiesForVersion(properties, '1.21.11', 'NeoForge'));
    expect(moved).toMatchObject({
      minecraft_version: '1.21.11',
      minecraft_version_range: '[1.21.11]',
      neo_version: '21.11.48',
      neo_version_range: '[21.11.48,)',
      parchment_minecraft_version: '1.21.11',
      parchment_mappings_version: '2025.12.20',
      mod_id: 'cool_mod',
    });
    const beta = parseGradleProperties(propertiesForVersion(properties, '1.21.9', 'NeoForge'));
    expect([beta.neo_version, beta.neo_version_range]).toEqual(['21.9.16-beta', '[21.9.16-beta,)']);
  });

  it('refuses what no real tool chain accepts, naming the reason', () => {
    expect(projectAvailability('1.21.1', 'Forge')).toEqual({
      available: false,
      message: 'Não há modelo de projeto Forge neste app. Escolha Fabric ou NeoForge.',
    });
    expect(projectAvailability('1.12.2', 'Fabric').message).toBe(
      'O Fabric não existe para o Minecraft 1.12.2. Escolha outra versão ou outro loader.',
    );
    // NeoForge begins with 1.20.4 here (the first ModDevGradle line); every offered version from it has a project.
    const neoforge = gameVersions.filter((version) => projectAvailability(version, 'NeoForge').available);
    expect(neoforge).toEqual(
      gameVersions.filter((version) => version.startsWith('1.21') || version === '1.20.6' || version === '1.20.4'),
    );
    expect(projectAvailability('1.20.1', 'NeoForge').message).toBe(
      'O NeoForge 1.20.1 é a linha antiga, no formato do Forge, e não tem modelo de projeto neste app. Escolha a versão 1.20.4 ou uma mais nova, ou o Fabric.',
    );
    expect(projectAvailability('1.19.4', 'NeoForge').message).toBe(
      'Não há modelo de projeto NeoForge 1.19.4 neste app. Escolha a versão 1.20.4 ou uma mais nova, ou o Fabric.',
    );
    // Every offered version but 1.12.2 has a Fabric project.
    const offered = gameVersions.filter((version) => projectAvailability(version, 'Fabric').available);
    expect(offered).toEqual(gameVersions.filter((version) => version !== '1.12.2'));
  });
});
