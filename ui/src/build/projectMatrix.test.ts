// Every game version and loader the settings panel offers: either a project of exactly that loader and
// version that passes the page's own pre-validation, or a clear refusal.
import { describe, expect, it } from 'vitest';
import { computeBuildChecklist, checklistPasses } from './checklist';
import { parseGradleProperties, prevalidateBuild } from './prevalidation';
import type { DesktopJavaStatus } from '../bridge/records';
import { scaffoldModProject } from '../mod/scaffold';
import { fabricValuesFor, neoforgeValuesFor, projectAvailability } from '../mod/templates/projectValues';
import { gameVersions, loaderNames } from '../mod/versions';

const ready = {
  status: 'ready',
  message: '',
  managedRuntimeDir: '',
  buildCacheDir: '',
  detected: [],
} as DesktopJavaStatus;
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
      expect(properties.minecraft_version_range).toBe(`[${version}]`);
      expect(fileOf(mod, 'build.gradle')).toMatch(/id 'net\.neoforged\.moddev' version '2\.\d+\.\d+'/);
      expect(fileOf(mod, 'META-INF/neoforge.mods.toml')).toContain('versionRange="${minecraft_version_range}"');
    }
  });

  it('refuses what no real tool chain accepts, naming the reason', () => {
    expect(projectAvailability('1.21.1', 'Forge')).toEqual({
      available: false,
      message: 'Não há modelo de projeto Forge neste app. Escolha Fabric ou NeoForge.',
    });
    expect(projectAvailability('1.12.2', 'Fabric').message).toBe(
      'O Fabric não existe para o Minecraft 1.12.2. Escolha outra versão ou outro loader.',
    );
    expect(projectAvailability('1.21.4', 'NeoForge').available).toBe(false);
    // Every offered version but 1.12.2 has a Fabric project.
    const offered = gameVersions.filter((version) => projectAvailability(version, 'Fabric').available);
    expect(offered).toEqual(gameVersions.filter((version) => version !== '1.12.2'));
  });
});
