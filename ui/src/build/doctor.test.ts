import { describe, expect, it } from 'vitest';
import { MALFORMED_MODS } from '../mod/testing/malformedMods';
import type { ModFilePayload } from '../bridge/records';
import { applyBuildDoctorPatches, buildDoctorReport, previewText, type BuildDoctorReport } from './doctor';
import { fixMappingBeforeBuild } from './mapping';

const mod = (files: ModFilePayload[]) => ({ name: 'M', modid: 'm', description: '', timestamp: 1, files });
const BASE: ModFilePayload[] = [
  { path: 'build.gradle', content: 'mappings loom.officialMojangMappings()' },
  { path: 'gradle.properties', content: '# game\nminecraft_version = 1.21.10\nloader_version=0.18.2' },
  { path: 'settings.gradle', content: '' },
  { path: 'src/main/resources/fabric.mod.json', content: '{}' },
  {
    path: 'src/main/java/m/M.java',
    content: 'import net.minecraft.item.Item;\nimport net.minecraft.item.ItemStack;\n',
  },
  { path: 'src/main/resources/data/m/recipes/r.json', content: '{}' },
];

describe('previewText', () => {
  const lines = (n: number) => Array.from({ length: n }, (_, i) => `l${i + 1}`);
  it.each([0, 1, 24])('shows %i lines whole', (n) => {
    expect(previewText(lines(n).join('\n'))).toBe(lines(n).join('\n'));
  });
  it('cuts a longer text to 12 + "..." + 12', () => {
    const all = lines(25);
    expect(previewText(all.join('\n'))).toBe([...all.slice(0, 12), '...', ...all.slice(13)].join('\n'));
  });
});

describe('buildDoctorReport', () => {
  it('turns each issue into a rule, with patches for the codes that have one, then the main cause', () => {
    const report = buildDoctorReport({
      mod: mod(BASE),
      version: '1.21.11',
      loader: 'Fabric',
      mainCause: 'error: cannot find symbol net.minecraft.item.Item',
    });
    expect(report).toMatchObject({ version: '1.21.11', loader: 'Fabric', mappingProfile: 'mojang' });
    expect(report.mainCause).toBe('error: cannot find symbol net.minecraft.item.Item');
    expect(report.rules.map((rule) => [rule.code, rule.category, rule.confidence, rule.canAutoFix])).toEqual([
      ['PREVAL_VERSION_MISMATCH', 'version', 'high', true],
      ['PREVAL_RECIPE_FOLDER_INCOMPATIBLE', 'asset/path', 'high', true],
      ['PREVAL_FABRIC_MAPPING_MISMATCH', 'mapping', 'high', true],
      ['MAINCAUSE_MAPPING_IMPORT', 'mapping', 'medium', true],
    ]);
    const [version, folder, mapping, cause] = report.rules;
    expect(version.id).toMatch(/^rule-PREVAL_VERSION_MISMATCH-gradle\.properties-[0-9a-z]{6}$/);
    expect(version).toMatchObject({
      title: 'Versão Divergente no Gradle',
      suggestedAction: 'Atualize minecraft_version no gradle.properties.',
      filePath: 'gradle.properties',
      patch: {
        type: 'replace_content',
        filePath: 'gradle.properties',
        summary: 'Atualizar minecraft_version para 1.21.11.',
        afterContent: '# game\nminecraft_version = 1.21.11\nloader_version=0.18.2',
      },
    });
    expect(folder.patch).toEqual({
      type: 'rename_file',
      filePath: 'src/main/resources/data/m/recipes/r.json',
      summary: 'Renomear arquivo para compatibilidade de 1.21.11.',
      beforePreview: 'src/main/resources/data/m/recipes/r.json',
      afterPreview: 'src/main/resources/data/m/recipe/r.json',
      fromPath: 'src/main/resources/data/m/recipes/r.json',
      toPath: 'src/main/resources/data/m/recipe/r.json',
    });
    expect(mapping).toMatchObject({
      title: 'Mismatch de Mapeamento Fabric',
      patch: {
        summary: "Substituir 'net.minecraft.item.' por 'net.minecraft.world.item.'.",
        afterContent: 'import net.minecraft.world.item.Item;\nimport net.minecraft.world.item.ItemStack;\n',
      },
    });
    expect(cause.id).toMatch(/^rule-maincause-[0-9a-z]{6}$/);
    expect(cause).toMatchObject({
      severity: 'error',
      title: 'Import Java incompatível (Mojang/Yarn)',
      description: 'Falha típica de mapeamento Fabric detectada no código Java.',
      filePath: 'src/main/java/m/M.java',
      suggestedAction: 'Troque net.minecraft.item.* para net.minecraft.world.item.* no perfil Mojang.',
      patch: { summary: 'Atualizar imports para namespace Mojang.' },
    });
  });

  it('gives manual rules their titles and categories', () => {
    const report = buildDoctorReport({
      mod: mod([
        { path: 'settings.gradle', content: '${loom_version}' },
        { path: 'src/main/java/a.java', content: '{{MOD_ID}}' },
      ]),
      version: '',
      loader: 'Fabric',
      mainCause: 'nothing about items',
    });
    expect(report.version).toBe('1.21.11');
    expect(report.mainCause).toBe('nothing about items');
    expect(
      report.rules.map((rule) => [rule.code, rule.category, rule.confidence, rule.title, rule.canAutoFix]),
    ).toEqual([
      ['PREVAL_REQUIRED_BUILD_FILE', 'gradle', 'high', 'Arquivo Gradle Ausente', false],
      ['PREVAL_REQUIRED_GRADLE_PROPERTIES', 'gradle', 'high', 'PREVAL_REQUIRED_GRADLE_PROPERTIES', false],
      ['PREVAL_REQUIRED_FABRIC_METADATA', 'syntax/runtime', 'high', 'PREVAL_REQUIRED_FABRIC_METADATA', false],
      ['PREVAL_MISSING_MINECRAFT_VERSION', 'version', 'medium', 'PREVAL_MISSING_MINECRAFT_VERSION', false],
      ['PREVAL_PLACEHOLDER_UNRESOLVED', 'syntax/runtime', 'medium', 'Placeholder Não Resolvido', false],
      ['PREVAL_TEMPLATE_TOKEN_UNRESOLVED', 'syntax/runtime', 'medium', 'Placeholder Não Resolvido', false],
    ]);
    expect(report.rules[0].id).toMatch(/^rule-PREVAL_REQUIRED_BUILD_FILE-global-[0-9a-z]{6}$/);
    expect(report.rules[0].suggestedAction).toBe(
      'Regere o template base do projeto ou recrie os arquivos Gradle obrigatórios.',
    );
    expect(report.rules[1]).toMatchObject({
      description: 'Arquivo obrigatório ausente: gradle.properties.',
      suggestedAction: 'Revise o diagnóstico e ajuste manualmente.',
    });
    expect(report.rules[4].suggestedAction).toBe(
      'Adicione a propriedade ausente no gradle.properties ou remova o placeholder residual.',
    );
  });
});

describe('applyBuildDoctorPatches', () => {
  it('applies the selected rules in report order on a copy and skips the others', () => {
    const start = mod(BASE);
    const report = buildDoctorReport({
      mod: start,
      version: '1.21.11',
      loader: 'Fabric',
      mainCause: 'net.minecraft.item',
    });
    const manual = { ...report.rules[0], id: 'manual', canAutoFix: false, patch: undefined };
    const withManual: BuildDoctorReport = { ...report, rules: [...report.rules, manual] };
    const ids = withManual.rules.map((rule) => rule.id);
    const result = applyBuildDoctorPatches(start, withManual, ids);
    expect(result.applied.map((rule) => rule.code)).toEqual([
      'PREVAL_VERSION_MISMATCH',
      'PREVAL_RECIPE_FOLDER_INCOMPATIBLE',
      'PREVAL_FABRIC_MAPPING_MISMATCH',
      'MAINCAUSE_MAPPING_IMPORT',
    ]);
    expect(result.skipped.map((rule) => rule.id)).toEqual(['manual']);
    expect(result.mod.files.map((file) => file.path)).toContain('src/main/resources/data/m/recipe/r.json');
    expect(result.mod.timestamp).toBeGreaterThan(1);
    expect(start.files[5].path).toBe('src/main/resources/data/m/recipes/r.json');
    expect(start.files[1].content).toContain('1.21.10');

    const after = buildDoctorReport({ mod: result.mod, version: '1.21.11', loader: 'Fabric', mainCause: null });
    expect(after.rules).toEqual([]);
  });

  it('skips patches whose file is gone, and renames onto a path another file has', () => {
    const start = mod(BASE);
    const report = buildDoctorReport({ mod: start, version: '1.21.11', loader: 'Fabric', mainCause: null });
    const rename = report.rules.find((rule) => rule.code === 'PREVAL_RECIPE_FOLDER_INCOMPATIBLE')!;
    const replace = report.rules.find((rule) => rule.code === 'PREVAL_VERSION_MISMATCH')!;
    const crowded = mod([
      ...BASE.filter((file) => file.path !== 'gradle.properties'),
      { path: 'SRC/main/resources/data/m/recipe/r.json', content: '{"other": true}' },
    ]);
    const result = applyBuildDoctorPatches(crowded, report, [rename.id, replace.id]);
    expect(result.applied).toEqual([]);
    expect(result.skipped.map((rule) => rule.code)).toEqual([
      'PREVAL_VERSION_MISMATCH',
      'PREVAL_RECIPE_FOLDER_INCOMPATIBLE',
    ]);
    expect(result.mod.files).toEqual(crowded.files);
    expect(applyBuildDoctorPatches(start, report, []).applied).toEqual([]);
  });
});

describe('the doctor on real mods', () => {
  const yarnMod: ModFilePayload[] = [
    {
      path: 'build.gradle',
      content: 'dependencies {\n\tmappings "net.fabricmc:yarn:${project.yarn_mappings}:v2"\n}\n',
    },
    {
      path: 'gradle.properties',
      content:
        'minecraft_version=1.21.1\nyarn_mappings=1.21.1+build.3\nloader_version=0.16.9\nfabric_version=0.116.7+1.21.1\n',
    },
    { path: 'settings.gradle', content: '' },
    { path: 'src/main/resources/fabric.mod.json', content: '{}' },
    {
      path: 'src/main/java/m/M.java',
      content: 'import net.minecraft.item.Item;\nimport net.minecraft.util.Identifier;\n',
    },
  ];

  it('leaves the correct imports of a Yarn mod alone, whatever the main cause names', () => {
    const report = buildDoctorReport({
      mod: mod(yarnMod),
      version: '1.21.1',
      loader: 'Fabric',
      mainCause: 'error: cannot find symbol net.minecraft.item.Item',
    });
    expect(report.mappingProfile).toBe('yarn');
    expect(report.rules.filter((rule) => rule.canAutoFix)).toEqual([]);
  });

  it('moves every value of the version at once', () => {
    const withMetadata = mod(
      yarnMod.map((file) =>
        file.path.endsWith('fabric.mod.json')
          ? {
              ...file,
              content: '{\n\t"id": "m",\n\t"depends": { "fabricloader": ">=0.16.9", "minecraft": "~1.21.1" }\n}\n',
            }
          : file,
      ),
    );
    const report = buildDoctorReport({ mod: withMetadata, version: '1.21.4', loader: 'Fabric' });
    const fix = report.rules.find((rule) => rule.code === 'PREVAL_VERSION_MISMATCH')!;
    const applied = applyBuildDoctorPatches(withMetadata, report, [fix.id]).mod.files;
    expect(applied.find((file) => file.path.endsWith('fabric.mod.json'))!.content).toBe(
      '{\n\t"id": "m",\n\t"depends": { "fabricloader": ">=0.16.9", "minecraft": "~1.21.4" }\n}\n',
    );
    expect(applied.find((file) => file.path === 'gradle.properties')!.content).toBe(fix.patch!.afterContent);
    expect(fix.patch?.afterContent).toBe(
      'minecraft_version=1.21.4\nyarn_mappings=1.21.4+build.8\nloader_version=0.16.9\nfabric_version=0.119.4+1.21.4\n',
    );
    const neoforge = buildDoctorReport({
      mod: mod([
        { path: 'build.gradle', content: '' },
        {
          path: 'gradle.properties',
          content:
            'minecraft_version=1.21\nminecraft_version_range=[1.21]\nneo_version=21.0.167\nneo_version_range=[21.0.167,)\nmod_id=m\n',
        },
        { path: 'src/main/templates/META-INF/neoforge.mods.toml', content: 'modLoader="javafml"' },
      ]),
      version: '1.21.1',
      loader: 'NeoForge',
    });
    expect(neoforge.rules.find((rule) => rule.code === 'PREVAL_VERSION_MISMATCH')!.patch?.afterContent).toBe(
      'minecraft_version=1.21.1\nminecraft_version_range=[1.21.1]\nneo_version=21.1.186\nneo_version_range=[21.1.186,)\nmod_id=m\n',
    );
    // Metadata among the templates counts: no rule asks for it.
    expect(neoforge.rules.map((rule) => rule.code)).not.toContain('PREVAL_REQUIRED_NEOFORGE_METADATA');
  });

  it('proposes the identifier class the version has', () => {
    const mojang = (version: string) =>
      buildDoctorReport({
        mod: mod([
          { path: 'build.gradle', content: 'mappings loom.officialMojangMappings()' },
          { path: 'gradle.properties', content: `minecraft_version=${version}\nyarn_mappings=${version}+build.1\n` },
          { path: 'src/main/resources/fabric.mod.json', content: '{}' },
          { path: 'src/main/java/m/M.java', content: 'import net.minecraft.util.Identifier;\n' },
        ]),
        version,
        loader: 'Fabric',
      }).rules.find((rule) => rule.code === 'PREVAL_FABRIC_MAPPING_MISMATCH')!.patch?.afterContent;
    expect(mojang('1.21.1')).toBe('import net.minecraft.resources.ResourceLocation;\n');
    expect(mojang('1.21.11')).toBe('import net.minecraft.resources.Identifier;\n');
  });

  it('moves a recipe folder only right under the data namespace', () => {
    const report = buildDoctorReport({
      mod: mod([
        ...BASE.filter((file) => !file.path.includes('/data/')),
        { path: 'src/main/resources/data/m/recipes/recipes/r.json', content: '{}' },
        { path: 'src/main/resources/data/m/advancement/recipes/misc/r.json', content: '{}' },
      ]),
      version: '1.21.10',
      loader: 'Fabric',
    });
    const renames = report.rules.filter((rule) => rule.patch?.type === 'rename_file');
    expect(renames.map((rule) => rule.patch?.toPath)).toEqual(['src/main/resources/data/m/recipe/recipes/r.json']);
  });
});

describe('a wrapper too old for Java 21', () => {
  const wrapper = (version: string) => ({
    path: 'gradle/wrapper/gradle-wrapper.properties',
    content: `distributionBase=GRADLE_USER_HOME\ndistributionSha256Sum=abc123\ndistributionUrl=https\\://services.gradle.org/distributions/gradle-${version}-bin.zip\nzipStorePath=wrapper/dists\n`,
  });
  const withBuild = (build: string, properties = 'minecraft_version=1.20.1\n') =>
    mod([
      { path: 'build.gradle', content: build },
      { path: 'gradle.properties', content: properties },
      { path: 'src/main/resources/fabric.mod.json', content: '{}' },
      wrapper('8.1.1'),
    ]);
  const rule = (report: BuildDoctorReport) =>
    report.rules.find((entry) => entry.code === 'PREVAL_GRADLE_WRAPPER_TOO_OLD')!;

  it.each([
    [
      'Loom 1.x by its plugin line',
      "plugins { id 'fabric-loom' version '1.3-SNAPSHOT' }",
      'minecraft_version=1.20.1\n',
    ],
    [
      'Loom 1.x by its property',
      'plugins { id "fabric-loom" version "${loom_version}" }',
      'minecraft_version=1.20.1\nloom_version=1.2-SNAPSHOT\n',
    ],
    ['ModDevGradle', "plugins { id 'net.neoforged.moddev' version '1.0.11' }", 'minecraft_version=1.20.1\n'],
  ])('moves the wrapper where the plugin allows it: %s', (_name, build, properties) => {
    const report = buildDoctorReport({ mod: withBuild(build, properties), version: '1.20.1', loader: 'Fabric' });
    const found = rule(report);
    expect(found.canAutoFix).toBe(true);
    const moved = applyBuildDoctorPatches(withBuild(build, properties), report, [found.id]).mod.files.find(
      (file) => file.path === 'gradle/wrapper/gradle-wrapper.properties',
    )!.content;
    // The new archive, and no checksum of the old one.
    expect(moved).toBe(
      'distributionBase=GRADLE_USER_HOME\ndistributionUrl=https\\://services.gradle.org/distributions/gradle-8.14.3-bin.zip\nzipStorePath=wrapper/dists\n',
    );
  });

  it.each([
    [
      'Loom 0.x',
      "buildscript { dependencies { classpath 'net.fabricmc:fabric-loom:0.5-SNAPSHOT' } }\napply plugin: 'fabric-loom'",
      'Loom 0.5-SNAPSHOT',
    ],
    ['ForgeGradle', "plugins { id 'net.minecraftforge.gradle' version '5.1.+' }", 'ForgeGradle'],
  ])('says plainly when the plugin does not allow it: %s', (_name, build, plugin) => {
    const found = rule(buildDoctorReport({ mod: withBuild(build), version: '1.20.1', loader: 'Fabric' }));
    expect(found.canAutoFix).toBe(false);
    expect(found.suggestedAction).toContain(`O plugin ${plugin} deste projeto não roda`);
  });
});

describe('malformed mods', () => {
  it('are diagnosed and mapped, never thrown', () => {
    for (const value of MALFORMED_MODS) {
      const input = value as unknown as ReturnType<typeof mod>;
      expect(() =>
        buildDoctorReport({ mod: input, version: '1.21.11', loader: 'Fabric', mainCause: 'x' }),
      ).not.toThrow();
      if (value) expect(() => fixMappingBeforeBuild(input, '1.21.11', 'Fabric')).not.toThrow();
    }
  });
});
