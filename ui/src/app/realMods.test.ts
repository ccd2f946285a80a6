// @vitest-environment node
// The real-shaped mods of tests/fixtures/real-mods through every check the page makes before a build: none
// may refuse them, change them, or call their valid code an error.
import { parseGradleProperties } from '../mod/gradleProperties';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import type { DesktopJavaStatus, ModFilePayload } from '../bridge/records';
import { checkModSemantics } from '../mod/checks/project';
import { checkFile } from '../mod/checks/static';
import { checklistPasses, computeBuildChecklist } from '../build/checklist';
import { buildDoctorReport } from '../build/doctor';
import { fixMappingBeforeBuild } from '../build/mapping';
import { catalogMinecraftVersion, detectLoaderFromFiles, prevalidateBuild } from '../mod/checks/prevalidation';

const ROOT = fileURLToPath(new URL('../../../tests/fixtures/real-mods/', import.meta.url));
const ready = {
  status: 'ready',
  message: '',
  managedRuntimeDir: '',
  buildCacheDir: '',
  detected: [],
} as DesktopJavaStatus;

function filesUnder(dir: string, base = dir): ModFilePayload[] {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    if (statSync(full).isDirectory()) return filesUnder(full, base);
    return [{ path: path.relative(base, full).split(path.sep).join('/'), content: readFileSync(full, 'utf8') }];
  });
}

const mods = readdirSync(ROOT)
  .filter((name) => statSync(path.join(ROOT, name)).isDirectory())
  .map((name) => {
    const files = filesUnder(path.join(ROOT, name));
    const properties = parseGradleProperties(files.find((file) => file.path === 'gradle.properties')!.content);
    // A build with a version catalog may name the game's version there alone.
    const version = properties.minecraft_version ?? catalogMinecraftVersion(files)!.version;
    return { name, files, version, loader: detectLoaderFromFiles(files)! };
  });

describe('real-shaped mods', () => {
  it('are all there', () => {
    expect(mods.map((mod) => mod.name).sort()).toEqual([
      'fabric-groovy-kotlin-datagen',
      'fabric-kotlin-arrays-workflow',
      'fabric-mojang-keeps-yarn',
      'fabric-own-wrapper-jar',
      'fabric-split-entrypoints',
      'fabric-yarn-catalog',
      'neoforge-registries-mixins',
      'neoforge-template-elsewhere',
      'neoforge-templates-metadata',
    ]);
  });

  it.each(mods)(
    '$name passes the pre-validation, the checklist and the doctor untouched',
    ({ files, version, loader }) => {
      const mod = { name: 'M', modid: 'm', description: '', timestamp: 1, files };
      const result = prevalidateBuild({ mod, requestedVersion: version, requestedLoader: loader });
      expect(result.errors).toEqual([]);
      expect(result.warnings).toEqual([]);
      expect(checklistPasses(computeBuildChecklist(mod, ready, version, loader))).toBe(true);
      const fixed = fixMappingBeforeBuild(mod, version, loader);
      expect(fixed.changedFiles).toEqual([]);
      expect(fixed.mod).toBe(mod);
      expect(buildDoctorReport({ mod, version, loader }).rules.filter((rule) => rule.canAutoFix)).toEqual([]);
    },
  );

  /** What the game's reader tolerates in these mods' JSON: said as a warning, never as an error. */
  const TOLERATED: Record<string, string[]> = {
    'fabric-yarn-catalog': [
      'src/main/resources/assets/lumen/lang/en_us.json:2 JSON007 warning',
      'src/main/resources/assets/lumen/lang/pt_br.json:1 JSON007 warning',
    ],
    'neoforge-template-elsewhere': ['src/main/resources/assets/embers/lang/en_us.json:1 JSON007 warning'],
  };

  it.each(mods)('$name has no error in the editor checks', ({ name, files, version }) => {
    const found = files.flatMap((file) =>
      checkFile(file.path, file.content, { gameVersion: version }).map(
        (issue) => `${file.path}:${issue.line} ${issue.code} ${issue.severity}`,
      ),
    );
    expect(found.filter((line) => line.endsWith(' error'))).toEqual([]);
    expect(found.filter((line) => line.endsWith(' warning'))).toEqual(TOLERATED[name] ?? []);
  });

  it.each(mods)('$name has nothing to report across its files', ({ files, loader }) => {
    expect(checkModSemantics(files, loader).map((issue) => `${issue.code} ${issue.file}: ${issue.message}`)).toEqual(
      [],
    );
  });
});
