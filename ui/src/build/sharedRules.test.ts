// @vitest-environment node
// The rules the page and the native build both apply, checked against the shared vectors in
// tests/fixtures/rules (the native tests read the same files).
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import type { DesktopJavaStatus, ModFilePayload } from '../bridge/records';
import { isBinaryFile, isBinaryFilePath, isScriptFile } from '../mod/binaryTypes';
import { recipeFolderFor } from '../mod/versions';
import { computeBuildChecklist } from './checklist';
import { effectiveMappingProfile } from './mapping';
import {
  hasTemplatePlaceholder,
  isUnresolvedProjectReference,
  parseGradleProperties,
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
  profile: 'mojang' | 'yarn';
}
interface PlaceholderVectors {
  templateTokens: { name: string; text: string; placeholder: boolean }[];
  gradleReferences: { reference: string; properties: string; unresolved: boolean }[];
  buildScriptNames: { name: string; buildScript: string; reference: string; unresolved: boolean }[];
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
  it.each(mappingCases)('$name', ({ version, properties, buildFile, profile }) => {
    const files: ModFilePayload[] = [
      { path: 'gradle.properties', content: properties },
      { path: 'src/main/resources/fabric.mod.json', content: '{}' },
      ...(buildFile ? [buildFile] : []),
    ];
    expect(effectiveMappingProfile({ name: 'M', modid: 'm', description: '', files }, version, 'Fabric')).toBe(profile);
  });
});

describe('placeholders', () => {
  it.each(placeholders.templateTokens)('$name', ({ text, placeholder }) => {
    expect(hasTemplatePlaceholder(text)).toBe(placeholder);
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
