import { describe, expect, it } from 'vitest';
import type { DesktopJavaStatus, ModFilePayload } from '../bridge/records';
import { checklistPasses, computeBuildChecklist } from './checklist';

const ready = {
  status: 'ready',
  message: '',
  managedRuntimeDir: '',
  buildCacheDir: '',
  detected: [],
} as DesktopJavaStatus;
const gradle: ModFilePayload[] = [
  { path: 'build.gradle', content: 'version = "${project.mod_version}"' },
  { path: 'settings.gradle.kts', content: '' },
  { path: 'Gradle.Properties', content: 'mod_version=1' },
];
const mod = (files: ModFilePayload[]) => ({
  name: 'Ruby',
  modid: 'ruby',
  description: '',
  files: [...gradle, ...files],
});
const byId = (list: ReturnType<typeof computeBuildChecklist>) =>
  Object.fromEntries(list.checks.map((check) => [check.id, check.ok]));

describe('build checklist', () => {
  it('passes a complete Fabric mod (a build file may use ${project.})', () => {
    const list = computeBuildChecklist(
      mod([
        { path: 'src/main/resources/fabric.mod.json', content: '{}' },
        { path: 'src/main/resources/data/ruby/recipe/a.json', content: '{}' },
      ]),
      ready,
      '1.21.4',
      'fabric',
    );
    expect(checklistPasses(list)).toBe(true);
    expect(list.checks.find((c) => c.id === 'recipes')?.label).toBe('Pasta de receita compatível (recipe/)');
  });

  it('checks the manifest of the mod loader', () => {
    const neoforge = mod([{ path: 'src/main/resources/META-INF/neoforge.mods.toml', content: 'modId="ruby"' }]);
    expect(byId(computeBuildChecklist(neoforge, ready, '1.21.1', 'NeoForge')).fabric).toBe(true);
    expect(byId(computeBuildChecklist(neoforge, ready, '1.21.1', 'Fabric')).fabric).toBe(false);
    const forge = computeBuildChecklist(
      mod([{ path: 'src/main/resources/META-INF/mods.toml', content: '' }]),
      ready,
      '1.20.1',
      'Forge',
    );
    expect(byId(forge).fabric).toBe(true);
    const missing = computeBuildChecklist(mod([]), ready, '1.21.1', 'NeoForge').checks.find((c) => c.id === 'fabric');
    expect(missing).toMatchObject({ ok: false, hint: 'Adicione META-INF/neoforge.mods.toml em src/main/resources.' });
  });

  it.each([
    ['1.20.6', 'src/main/resources/data/ruby/recipe/a.json', false, 'Para versões anteriores, use data/ruby/recipes/.'],
    ['1.20.6', 'src/main/resources/data/ruby/recipes/a.json', true, 'Para versões anteriores, use data/ruby/recipes/.'],
    ['1.21.1', 'src/main/resources/data/ruby/recipe/a.json', true, 'Para 1.21+, use data/ruby/recipe/.'],
    ['1.21.1', 'src/main/resources/data/ruby/recipes/a.json', false, 'Para 1.21+, use data/ruby/recipe/.'],
    ['1.21.2', 'src/main/resources/data/ruby/recipes/a.json', false, 'Para 1.21+, use data/ruby/recipe/.'],
    ['1.21.2', 'src/main/resources/assets/ruby/recipes/a.json', true, 'Para 1.21+, use data/ruby/recipe/.'],
  ])('recipes on %s: %s', (version, path, ok, hint) => {
    const check = computeBuildChecklist(mod([{ path, content: '{}' }]), ready, version, 'fabric').checks.find(
      (c) => c.id === 'recipes',
    );
    expect(check).toMatchObject({ ok, hint });
  });

  it('names the first file with an unresolved placeholder, and needs files, Java and the Gradle files', () => {
    const list = computeBuildChecklist(
      mod([
        { path: 'src/main/resources/fabric.mod.json', content: '{"version": "${project.version}"}' },
        { path: 'src/main/java/A.java', content: '{{name}}' },
      ]),
      { ...ready, status: 'missing' },
      '1.21.1',
      'fabric',
    );
    // The resources' `${project.version}` is the build's own to expand: the template token is the fault.
    expect(list.placeholderFile).toBe('src/main/java/A.java');
    expect(list.checks.find((c) => c.id === 'placeholders')?.hint).toBe(
      'Corrija placeholders em src/main/java/A.java.',
    );
    expect(byId(list)).toMatchObject({ java: false, gradle: true, project: true });
    expect(byId(computeBuildChecklist(null, ready, '1.21.1', 'fabric'))).toMatchObject({
      project: false,
      gradle: false,
    });
  });
});
