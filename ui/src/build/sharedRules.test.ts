// @vitest-environment node
// The rules the page and the native build both apply, checked against the shared vectors in
// tests/fixtures/rules (the native tests read the same files).
import { parseGradleProperties } from '../mod/gradleProperties';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import type { DesktopJavaStatus, ModFilePayload } from '../bridge/records';
import { isBinaryFile, isBinaryFilePath, isScriptFile } from '../mod/binaryTypes';
import { recipeFolderFor } from '../mod/versions';
import { gameJsonKind, judgeGameJson, readGameJson, type JsonReadMode } from '../mod/checks/gameJson';
import { checkJsonFile } from '../mod/checks/static';
import {
  judgedByBuildChecks,
  modMetadataOf,
  readBuild,
  recipeFolderIn,
  withoutComments,
} from '../mod/checks/buildReads';
import { computeBuildChecklist } from './checklist';
import { effectiveMappingProfile } from './mapping';
import {
  hasTemplatePlaceholder,
  isUnresolvedProjectReference,
  prevalidateBuild,
  wrapperGradleVersion,
} from '../mod/checks/prevalidation';

function vectors<T>(name: string): T {
  const url = new URL(`../../../tests/fixtures/rules/${name}`, import.meta.url);
  return JSON.parse(readFileSync(fileURLToPath(url), 'utf8')) as T;
}

interface MappingCase {
  name: string;
  version: string;
  properties: string;
  buildFile: ModFilePayload | null;
  catalog?: string;
  profile: 'mojang' | 'yarn';
}
interface PlaceholderVectors {
  templateTokens: { name: string; text: string; placeholder: boolean }[];
  gradleReferences: { reference: string; properties: string; unresolved: boolean }[];
  buildScriptNames: { name: string; buildScript: string; reference: string; unresolved: boolean }[];
  commented: { name: string; path: string; text: string; placeholder: boolean }[];
}

const mappingCases = vectors<{ cases: MappingCase[] }>('mapping-profile.json').cases;
const placeholders = vectors<PlaceholderVectors>('placeholders.json');
const recipeCases = vectors<{ cases: { version: string; folder: 'recipe' | 'recipes' }[] }>(
  'recipe-folders.json',
).cases;
const binaryVectors = vectors<{
  cases: { path: string; binary: boolean }[];
  contents: { path: string; content: string; binary: boolean; script: boolean }[];
}>('binary-types.json');
const binaryCases = binaryVectors.cases;
const wrapperCases = vectors<{
  cases: { name: string; properties: string; version: string | null; tooOld: boolean }[];
}>('gradle-wrapper.json').cases;

describe('mapping profile', () => {
  it.each(mappingCases)('$name', ({ version, properties, buildFile, catalog, profile }) => {
    const files: ModFilePayload[] = [
      { path: 'gradle.properties', content: properties },
      { path: 'src/main/resources/fabric.mod.json', content: '{}' },
      ...(buildFile ? [buildFile] : []),
      ...(catalog === undefined ? [] : [{ path: 'gradle/libs.versions.toml', content: catalog }]),
    ];
    expect(effectiveMappingProfile({ name: 'M', modid: 'm', description: '', files }, version, 'Fabric')).toBe(profile);
  });
});

describe('placeholders', () => {
  it.each(placeholders.templateTokens)('$name', ({ text, placeholder }) => {
    expect(hasTemplatePlaceholder(text)).toBe(placeholder);
  });

  it.each(placeholders.commented)('$name', ({ path, text, placeholder }) => {
    expect(hasTemplatePlaceholder(withoutComments(path, text))).toBe(placeholder);
    const result = prevalidateBuild({
      mod: { name: 'M', modid: 'm', description: '', files: [{ path, content: text }] },
      requestedVersion: '1.21.1',
      requestedLoader: 'NeoForge',
    });
    expect(result.issues.some((entry) => entry.code === 'PREVAL_TEMPLATE_TOKEN_UNRESOLVED')).toBe(placeholder);
  });

  it.each(placeholders.gradleReferences)('$reference with $properties', ({ reference, properties, unresolved }) => {
    expect(isUnresolvedProjectReference(reference, parseGradleProperties(properties))).toBe(unresolved);
  });

  it.each(placeholders.buildScriptNames)('$name', ({ buildScript, reference, unresolved }) => {
    const result = prevalidateBuild({
      mod: {
        name: 'M',
        modid: 'm',
        description: '',
        files: [
          { path: 'gradle.properties', content: 'minecraft_version=1.21.1\n' },
          { path: 'build.gradle', content: `${buildScript}jar { archiveBaseName = "\${${reference}}" }\n` },
        ],
      },
      requestedVersion: '1.21.1',
      requestedLoader: 'Fabric',
    });
    const codes = result.issues.map((entry) => entry.code);
    expect(codes.includes('PREVAL_PLACEHOLDER_UNRESOLVED')).toBe(unresolved);
  });
});

describe('recipe folders', () => {
  const ready = {
    status: 'ready',
    message: '',
    managedRuntimeDir: '',
    buildCacheDir: '',
    detected: [],
  } as DesktopJavaStatus;
  const recipesCheck = (version: string, folder: string) =>
    computeBuildChecklist(
      {
        name: 'M',
        modid: 'm',
        description: '',
        files: [{ path: `src/main/resources/data/m/${folder}/a.json`, content: '{}' }],
      },
      ready,
      version,
      'Fabric',
    ).checks.find((check) => check.id === 'recipes')!.ok;

  it.each(recipeCases)('$version keeps recipes in $folder/', ({ version, folder }) => {
    expect(recipeFolderFor(version)).toBe(folder);
    // The Build tab's checklist follows the same rule: the version's folder passes, the other one does not.
    expect(recipesCheck(version, folder)).toBe(true);
    expect(recipesCheck(version, folder === 'recipe' ? 'recipes' : 'recipe')).toBe(false);
  });
});

const jsonReading = vectors<{
  readings: ({ name: string; mode: JsonReadMode; text: string } & (
    { ok: true; tolerated: string[] } | { ok: false; fault: number }
  ))[];
  kinds: { path: string; kind: string }[];
  judgements: {
    name: string;
    path: string;
    version: string;
    text: string;
    verdict: 'read' | 'tolerated' | 'refused';
    tolerated: string[];
  }[];
}>('json-reading.json');

/** The position V8's parser names for a text it refuses, when it names one. */
function v8Position(text: string): number | null {
  try {
    JSON.parse(text);
    return null;
  } catch (error) {
    const named = /position (\d+)/.exec((error as Error).message);
    return named ? Number(named[1]) : null;
  }
}

describe('JSON as the game reads it', () => {
  it.each(jsonReading.readings)('$mode: $name', (entry) => {
    const read = readGameJson(entry.text, entry.mode);
    if (entry.ok) {
      expect(read).toMatchObject({ ok: true, tolerated: entry.tolerated });
      return;
    }
    expect(read).toMatchObject({ ok: false, position: entry.fault });
    // The grammar's faults stand where the browser's own parser puts them, when it names a place.
    const named = entry.mode === 'strict' && !entry.text.startsWith('\uFEFF') ? v8Position(entry.text) : null;
    if (named !== null) expect(entry.fault).toBe(named);
  });

  it.each(['strict', 'lenient', 'first_value'] as const)(
    '%s: a value nested in a thousand containers is past the bound, though the engine parses it',
    (mode) => {
      const nested = (depth: number, inner: string) => `${'['.repeat(depth)}${inner}${']'.repeat(depth)}`;
      expect(readGameJson(nested(1000, ''), mode)).toMatchObject({ ok: true, tolerated: [] });
      for (const text of [nested(1001, ''), nested(1000, '1')]) {
        expect(JSON.parse(text)).toBeDefined();
        expect(readGameJson(text, mode)).toMatchObject({ ok: false, message: 'aninhamento profundo demais' });
      }
    },
  );

  it.each(jsonReading.kinds)('$path is read as $kind', ({ path, kind }) => {
    expect(gameJsonKind(path)).toBe(kind);
  });

  it.each(jsonReading.judgements)('$name', ({ path, version, text, verdict, tolerated }) => {
    const judged = judgeGameJson(text, gameJsonKind(path), version);
    expect(judged.verdict).toBe(verdict);
    expect(judged.verdict === 'refused' ? [] : judged.tolerated).toEqual(tolerated);
    // The editor's check says the same: an error where the game refuses, a warning naming what it tolerates.
    const codes = checkJsonFile(text, path, { gameVersion: version }).map((issue) => issue.code);
    expect(codes.includes('JSON000')).toBe(verdict === 'refused');
    expect(codes.includes('JSON007')).toBe(verdict === 'tolerated');
    // A recipe the build packs: refused before the build only where the game refuses it (the build always
    // has a version: the mod's, else the program's default).
    if (!path.includes('/recipe') || !version) return;
    const found = prevalidateBuild({
      mod: { name: 'M', modid: 'm', description: '', files: [{ path, content: text }] },
      requestedVersion: version,
      requestedLoader: 'Fabric',
    }).issues.map((entry) => entry.code);
    expect(found.includes('PREVAL_RECIPE_INVALID_JSON')).toBe(verdict === 'refused');
    expect(found.includes('PREVAL_RECIPE_JSON_TOLERATED')).toBe(verdict === 'tolerated');
  });
});

const buildReadCases = vectors<{
  cases: {
    name: string;
    files: ModFilePayload[];
    read: string[];
    unread: string[];
    sourceRoots?: string[];
    resourceRoots?: string[];
    templateRoots?: string[];
    metadata?: { fabric: string[]; neoforge: string[] };
    recipes?: { path: string; folder: 'recipe' | 'recipes' | null }[];
  }[];
}>('build-reads.json').cases;

describe('what the build reads', () => {
  const ready = { status: 'ready', message: '', managedRuntimeDir: '', buildCacheDir: '', detected: [] };
  it.each(buildReadCases)('$name', (entry) => {
    const reads = readBuild(entry.files);
    for (const path of entry.read) expect(judgedByBuildChecks(reads, path), path).toBe(true);
    for (const path of entry.unread) expect(judgedByBuildChecks(reads, path), path).toBe(false);
    if (entry.sourceRoots) expect(reads.sourceRoots).toEqual(entry.sourceRoots);
    if (entry.resourceRoots) expect(reads.resourceRoots).toEqual(entry.resourceRoots);
    if (entry.templateRoots) expect(reads.templateRoots).toEqual(entry.templateRoots);
    if (entry.metadata) {
      const found = modMetadataOf(reads, entry.files);
      expect({
        fabric: found.fabric.map((file) => file.path),
        neoforge: found.neoforge.map((file) => file.path),
      }).toEqual(entry.metadata);
    }
    for (const { path, folder } of entry.recipes ?? []) {
      expect(recipeFolderIn(reads, path), path).toBe(folder);
      // The checklist and the pre-validation judge the same files as recipes: in the other version's folder,
      // a recipe is refused by both; a file that is none, by neither.
      const others = entry.files.filter((file) => file.path !== path && recipeFolderIn(reads, file.path) === null);
      const files = [...others, { path, content: '{}' }];
      const mod = { name: 'M', modid: 'm', description: '', files };
      for (const version of ['1.20.1', '1.21.1']) {
        const due = folder !== null && (folder === 'recipe') !== (version === '1.21.1');
        const checklist = computeBuildChecklist(mod, ready as DesktopJavaStatus, version, 'Fabric');
        expect(checklist.checks.find((check) => check.id === 'recipes')?.ok, `${path} @ ${version}`).toBe(!due);
        const codes = prevalidateBuild({ mod, requestedVersion: version, requestedLoader: 'Fabric' }).issues.map(
          (issue) => issue.code,
        );
        expect(codes.includes('PREVAL_RECIPE_FOLDER_INCOMPATIBLE'), `${path} @ ${version}`).toBe(due);
      }
    }
  });

  // One answer for one file: a placeholder refuses the build, on the pre-validation and the checklist alike,
  // exactly where the build reads it.
  it.each(buildReadCases)('$name: a placeholder counts where the build reads it', (entry) => {
    for (const path of [...entry.read, ...entry.unread]) {
      const files = entry.files.map((file) =>
        file.path === path ? { ...file, content: `${file.content}\n{{ MOD_ID }}\n` } : file,
      );
      const mod = { name: 'M', modid: 'm', description: '', files };
      const found = prevalidateBuild({ mod, requestedVersion: '1.21.1', requestedLoader: 'NeoForge' }).issues.some(
        (issue) => issue.code === 'PREVAL_TEMPLATE_TOKEN_UNRESOLVED' && issue.file === path,
      );
      expect(found, path).toBe(entry.read.includes(path));
      const checklist = computeBuildChecklist(mod, ready as DesktopJavaStatus, '1.21.1', 'NeoForge');
      expect(checklist.placeholderFile === path, path).toBe(entry.read.includes(path));
    }
  });
});

describe('binary file types', () => {
  it.each(binaryCases)('$path', ({ path, binary }) => {
    expect(isBinaryFilePath(path)).toBe(binary);
  });
  it.each(binaryVectors.contents)('$path holding $content', ({ path, content, binary, script }) => {
    expect(isBinaryFile({ path, content })).toBe(binary);
    expect(isScriptFile({ path, content })).toBe(script);
  });
});

describe('the Gradle wrapper on Java 21', () => {
  const ready = { status: 'ready', message: '', managedRuntimeDir: '', buildCacheDir: '', detected: [] };
  it.each(wrapperCases)('$name', ({ properties, version, tooOld }) => {
    const files: ModFilePayload[] = [
      { path: 'gradle.properties', content: 'minecraft_version=1.21.1\n' },
      { path: 'gradle/wrapper/gradle-wrapper.properties', content: properties },
    ];
    expect(wrapperGradleVersion(files)).toBe(version);
    const mod = { name: 'M', modid: 'm', description: '', files };
    // Said before the run: by the pre-validation, naming the version, and by the Build tab's checklist.
    const found = prevalidateBuild({ mod, requestedVersion: '1.21.1', requestedLoader: 'Fabric' }).issues.find(
      (entry) => entry.code === 'PREVAL_GRADLE_WRAPPER_TOO_OLD',
    );
    expect(Boolean(found)).toBe(tooOld);
    if (found) expect(found.message).toContain(`Gradle ${version},`);
    const check = computeBuildChecklist(mod, ready as DesktopJavaStatus, '1.21.1', 'Fabric').checks.find(
      (entry) => entry.id === 'wrapper',
    );
    expect(check?.ok).toBe(!tooOld);
  });
});
