import { describe, expect, it } from 'vitest';
import type { ModFilePayload } from '../../bridge/records';
import {
  buildTestReport,
  checkModSemantics,
  runProjectTests,
  scoreCodeQuality,
  simulateCompile,
  type CompileCheckResult,
  type TestSuiteResult,
} from './project';

const f = (path: string, content: string): ModFilePayload => ({ path, content });
const json = (value: unknown) => JSON.stringify(value);
const META = 'src/main/resources/fabric.mod.json';

describe('checkModSemantics', () => {
  it('reports SEM001 and SEM002 for a Fabric mod without valid metadata, and nothing for other loaders', () => {
    expect(checkModSemantics([], 'Fabric').map((i) => [i.code, i.severity, i.file])).toEqual([
      ['SEM001', 'error', META],
    ]);
    expect(checkModSemantics([f(META, '{oops')], 'Fabric').map((i) => i.code)).toEqual(['SEM002']);
    expect(checkModSemantics([], 'NeoForge')).toEqual([]);
  });

  it('reports SEM003 to SEM008 in the order of the checks, then of the files', () => {
    const files = [
      f('./src/main/resources/assets/gems/items/ruby.json', json({ model: { model: 'gems:item/ruby' } })),
      f(META, json({ id: 'gems', entrypoints: { client: ['com.gems.GemsClient', 'com.gems.'] } })),
      f('src/main/java/com/gems/Keys.java', 'public final class Keys { KeyBinding k; }'),
      f(
        'src/main/resources/assets/gems/blockstates/ore.json',
        json({ variants: { '': [{ model: 'gems:block/ore' }, { model: 'plain' }] } }),
      ),
      f('src\\main\\resources\\data\\gems\\recipe\\sapphire.json', json({ result: { id: 'gems:sapphire' } })),
      f('src/main/resources/data/gems/recipe/ruby.json', json({ result: { item: 'gems:ruby' } })),
      f('src/main/resources/data/gems/recipe/broken.json', '{'),
    ];
    expect(checkModSemantics(files, 'Fabric').map((i) => [i.code, i.file, i.message])).toEqual([
      ['SEM003', META, 'Nenhum entrypoint main foi definido em fabric.mod.json.'],
      ['SEM004', META, "Entrypoint 'com.gems.GemsClient' não parece corresponder a uma classe Java pública gerada."],
      [
        'SEM006',
        'src/main/resources/assets/gems/items/ruby.json',
        "O client item aponta para 'gems:item/ruby', mas o model JSON correspondente não foi encontrado em src/main/resources/assets/gems/models/item/ruby.json.",
      ],
      [
        'SEM007',
        'src/main/resources/assets/gems/blockstates/ore.json',
        "O blockstate referencia 'gems:block/ore', mas o model JSON não foi encontrado em src/main/resources/assets/gems/models/block/ore.json.",
      ],
      [
        'SEM008',
        'src/main/resources/data/gems/recipe/sapphire.json',
        "A receita gera 'gems:sapphire', mas não achei assets com o nome 'sapphire'. Revise se o item/bloco realmente foi criado.",
      ],
    ]);
  });

  it('accepts an entrypoint declared as a public final class and client features with a client entrypoint', () => {
    const files = [
      f(
        META,
        json({ id: 'mymod', entrypoints: { main: ['com.example.mymod.MyMod'], client: ['com.example.mymod.Client'] } }),
      ),
      f('src/main/java/com/example/mymod/MyMod.java', 'public final class MyMod {}'),
      f('src/main/java/com/example/mymod/Client.java', 'public class Client implements ClientModInitializer {}'),
    ];
    expect(checkModSemantics(files, 'Fabric')).toEqual([]);
  });

  it('finds what real mods keep elsewhere: generated resources, the game’s models, Kotlin entrypoints', () => {
    const files = [
      f(
        META,
        json({
          id: 'gems',
          environment: '*',
          entrypoints: {
            main: [{ adapter: 'kotlin', value: 'com.gems.Gems' }],
            client: [{ adapter: 'kotlin', value: 'com.gems.GemsClient::init' }],
          },
        }),
      ),
      f('src/main/kotlin/com/gems/Gems.kt', 'package com.gems\n\nobject Gems : ModInitializer {\n}'),
      f('src/main/kotlin/com/gems/GemsClient.kt', 'class GemsClient {\n  fun init() {}\n}'),
      f('build.gradle', 'sourceSets { main { resources { srcDir "src/datagen/out" } } }'),
      // Data generation output, in Fabric's folder, NeoForge's and the build script's own.
      f('src/main/resources/assets/gems/items/ruby.json', json({ model: { model: 'gems:item/ruby' } })),
      f('src/main/generated/assets/gems/models/item/ruby.json', '{}'),
      f('src/main/resources/assets/gems/blockstates/ore.json', json({ variants: { '': { model: 'gems:block/ore' } } })),
      f('src/generated/resources/assets/gems/models/block/ore.json', '{}'),
      f(
        'src/main/resources/assets/gems/blockstates/slab.json',
        json({ variants: { '': { model: 'gems:block/slab' } } }),
      ),
      f('src/datagen/out/assets/gems/models/block/slab.json', '{}'),
      // The game's own models and another mod's come with them.
      f(
        'src/main/resources/assets/gems/blockstates/wall.json',
        json({ variants: { '': { model: 'minecraft:block/stone' } } }),
      ),
      f('src/main/resources/assets/gems/items/apple.json', json({ model: { model: 'othermod:item/apple' } })),
    ];
    expect(checkModSemantics(files, 'Fabric')).toEqual([]);
  });

  it('asks a mod of one side only for that side’s entrypoint', () => {
    const meta = (environment: string) =>
      f(META, json({ id: 'hud', environment, entrypoints: { client: ['com.hud.HudClient'] } }));
    const client = f(
      'src/main/java/com/hud/HudClient.java',
      'public class HudClient implements ClientModInitializer {}',
    );
    expect(checkModSemantics([meta('client'), client], 'Fabric')).toEqual([]);
    expect(checkModSemantics([meta('*'), client], 'Fabric').map((i) => i.code)).toEqual(['SEM003']);
  });

  it('asks nothing more of a mod that starts from its client and server entrypoints', () => {
    const files = [
      f(META, json({ id: 'hud', environment: '*', entrypoints: { client: ['c.Client'], server: ['c.Server'] } })),
      f('src/client/java/c/Client.java', 'public class Client implements ClientModInitializer {}'),
      f('src/main/java/c/Server.java', 'public class Server {}'),
    ];
    expect(checkModSemantics(files, 'Fabric')).toEqual([]);
  });

  it('judges a generated blockstate only where the mod’s own resources do not replace it', () => {
    const state = (model: string) => json({ variants: { '': { model } } });
    const files = [
      f(META, json({ id: 'gems', entrypoints: { main: ['g.Gems'] } })),
      f('src/main/java/g/Gems.java', 'public class Gems {}'),
      f('src/main/generated/assets/gems/blockstates/bush.json', state('gems:block/bush_generated')),
      f('src/main/resources/assets/gems/blockstates/bush.json', state('gems:block/bush')),
      f('src/main/resources/assets/gems/models/block/bush.json', '{}'),
      f('src/main/generated/assets/gems/blockstates/vine.json', state('gems:block/vine')),
    ];
    expect(checkModSemantics(files, 'Fabric').map((issue) => [issue.code, issue.file])).toEqual([
      ['SEM007', 'src/main/generated/assets/gems/blockstates/vine.json'],
    ]);
  });

  it('names an object entrypoint by its value when its class is missing', () => {
    const files = [
      f(META, json({ id: 'gems', entrypoints: { main: [{ adapter: 'kotlin', value: 'com.gems.Gone' }] } })),
    ];
    expect(checkModSemantics(files, 'Fabric').map((i) => i.message)).toEqual([
      "Entrypoint 'com.gems.Gone' não parece corresponder a uma classe Java pública gerada.",
    ]);
  });
});

describe('scoreCodeQuality', () => {
  const imports = (n: number) => Array.from({ length: n }, (_, i) => `import a.B${i};`).join('\n');
  it.each([
    ['no Java or JSON file', [f('README.md', '#')], 0, 0, 0],
    ['a documented Java file', [f('A.java', '// ok\nclass A {}')], 100, 0, 0],
    ['499 line feeds', [f('A.java', `//${'\n'.repeat(499)}`)], 67, 1, 0],
    ['498 line feeds', [f('A.java', `//${'\n'.repeat(498)}`)], 100, 0, 0],
    ['20 imports, no comment', [f('A.java', imports(20))], 33, 0, 2],
    ['19 imports', [f('A.java', `//\n${imports(19)}`)], 100, 0, 0],
    ['a broken JSON beside a good one', [f('a.json', '{}'), f('b.json', '{')], 50, 1, 0],
  ])('%s', (_name, files, score, issues, suggestions) => {
    const quality = scoreCodeQuality(files);
    expect([quality.score, quality.issues.length, quality.suggestions.length]).toEqual([score, issues, suggestions]);
  });

  it('words its findings with the file path', () => {
    expect(scoreCodeQuality([f('b.json', '{'), f('A.java', 'class A {}')])).toMatchObject({
      issues: ['b.json: JSON inválido'],
      suggestions: ['A.java: Adicione comentários para melhor documentação'],
    });
  });
});

const GOOD_MOD = [
  f('build.gradle', 'plugins { id "fabric-loom" }\n'),
  f(META, json({ schemaVersion: 1, id: 'gems', version: '1', name: 'Gems', entrypoints: { main: ['com.gems.Gems'] } })),
  f('src/main/java/com/gems/Gems.java', 'package com.gems;\n\npublic class Gems {\n}\n'),
  f('src/main/resources/assets/gems/textures/item/ruby.png', 'iVBORw0KGgo='),
];

describe('runProjectTests', () => {
  it('passes the nine tests of a sound mod, in order', () => {
    const suite = runProjectTests(GOOD_MOD, '1.21.11', 'Fabric');
    expect(suite.tests.map((t) => [t.id, t.passed, t.message, t.severity])).toEqual([
      ['structure', true, 'Estrutura básica encontrada.', 'success'],
      ['build_file', true, 'build.gradle encontrado.', 'success'],
      ['metadata', true, `${META} encontrado.`, 'success'],
      ['java', true, '1 arquivos Java passaram no lint básico.', 'success'],
      ['json', true, '1 arquivos JSON válidos.', 'success'],
      ['gradle', true, 'Nenhum alerta importante no arquivo de build.', 'success'],
      ['semantics', true, 'Sem problemas semânticos detectados.', 'success'],
      ['textures', true, '1 texturas detectadas.', 'success'],
      ['version', true, 'Validação rápida para Minecraft 1.21.11.', 'success'],
    ]);
    expect([suite.name, suite.passedTests, suite.totalTests, suite.failedTests]).toEqual([
      'Suite de testes automatizados',
      9,
      9,
      0,
    ]);
  });

  it('fails what a broken mod lacks, with the failing texts', () => {
    const files = [
      // A brace on the next line is valid Java; a class without any brace is not.
      f('src/main/java/A.java', 'public class A\n'),
      f('build.gradle.kts', 'version = "1.0"\n'),
      f('assets/x/textures/a.png', '#ff00aa'),
      f('data/x/recipes/r.json', '{"type":"minecraft:crafting_shapeless"}'),
    ];
    const suite = runProjectTests(files, '1.19.2', 'NeoForge');
    const failed = suite.tests.filter((t) => !t.passed).length;
    expect([suite.passedTests + suite.failedTests, suite.failedTests]).toEqual([suite.totalTests, failed]);
    expect(failed).toBeGreaterThan(0);
    const byId = Object.fromEntries(suite.tests.map((t) => [t.id, t]));
    expect(byId.structure.passed).toBe(false);
    expect(byId.build_file.message).toBe('build.gradle.kts encontrado.');
    expect(byId.metadata.message).toBe(
      'Metadata ausente. Esperado algo como src/main/resources/META-INF/neoforge.mods.toml.',
    );
    expect(byId.java).toMatchObject({ passed: false, message: '1 erros Java encontrados.' });
    expect(byId.json).toMatchObject({ passed: false, message: '2 erros JSON encontrados.' });
    expect(byId.gradle).toMatchObject({
      passed: true,
      message: '1 alertas encontrados no build.',
      severity: 'warning',
    });
    expect(byId.textures).toMatchObject({
      passed: false,
      message: '1 arquivos .png são placeholders HEX e não imagens reais.',
      severity: 'warning',
    });
    expect(byId.version).toMatchObject({ passed: false, severity: 'warning' });
    expect(runProjectTests([], '1.21', 'Fabric').tests.find((t) => t.id === 'semantics')).toMatchObject({
      passed: false,
      severity: 'error',
      message: '1 inconsistências detectadas entre assets, recipes e metadata.',
    });
  });
});

describe('simulateCompile', () => {
  it('routes each finding to errors or warnings in its own form', () => {
    const result = simulateCompile(
      [f('src/main/java/A.java', 'import java.util.*;\nint x = 5\npublic class A\n'), f('data/x/recipe/r.json', '{}')],
      '1.21.11',
      'Fabric',
    );
    expect(result.success).toBe(false);
    expect(result.simulated).toBe(true);
    expect(result.jarSize).toBeUndefined();
    expect(result.errors[0]).toBe('Arquivo de build não encontrado.');
    expect(result.errors).toContain(`${META} - fabric.mod.json não foi encontrado.`);
    expect(result.errors).toContain("src/main/java/A.java:3 - Declaração de classe deve terminar com '{'");
    expect(result.warnings).toEqual(['src/main/java/A.java:2 - Possível ponto e vírgula faltando.']);
    expect(result.errors.some((e) => e.startsWith('data/x/recipe/r.json:1 - '))).toBe(true);
  });

  it('names the brackets that do not pair up and a statement left without its semicolon', () => {
    const result = simulateCompile(
      [
        f('src/main/java/B.java', 'class B {\n  void f() {\n    g()\n  }\n}\n'),
        f('src/main/java/C.java', 'class C {\n  void f() {\n  }\n'),
      ],
      '1.21.11',
      'NeoForge',
    );
    expect(result.errors).toEqual([
      'Arquivo de build não encontrado.',
      "src/main/java/B.java:3 - Falta ';' antes de '}'.",
      "src/main/java/C.java:1 - '{' nunca é fechado.",
    ]);
  });
});

describe('buildTestReport', () => {
  const suite: TestSuiteResult = {
    tests: [
      {
        id: 'structure',
        name: 'Estrutura de diretórios',
        passed: true,
        message: 'Estrutura básica encontrada.',
        severity: 'success',
      },
      {
        id: 'version',
        name: 'Compatibilidade declarada',
        passed: false,
        message: 'Validação rápida para Minecraft 1.19.',
        severity: 'warning',
      },
    ],
    name: 'Suite de testes automatizados',
    totalTests: 2,
    passedTests: 1,
    failedTests: 1,
    duration: 3,
  };

  it('writes the summary, the tests, the errors and the warnings', () => {
    const result: CompileCheckResult = {
      success: false,
      errors: ['E1'],
      warnings: ['W1'],
      buildTime: 12,
      simulated: true,
    };
    expect(buildTestReport(suite, result)).toBe(
      [
        '# Relatório de testes e compilação',
        '',
        '## Resumo',
        '- **Testes passados**: 1/2',
        '- **Compilação**: ❌ Falhou na simulação',
        '- **Tipo de build**: Simulado',
        '- **Tempo**: 12ms',
        '',
        '## Testes',
        '',
        '✅ **Estrutura de diretórios**: Estrutura básica encontrada.',
        '❌ **Compatibilidade declarada**: Validação rápida para Minecraft 1.19.',
        '',
        '## Erros',
        '',
        '- ❌ E1',
        '',
        '## Avisos',
        '',
        '- ⚠️ W1',
        '',
      ].join('\n'),
    );
  });

  it('leaves out the empty sections of a clean real build', () => {
    const report = buildTestReport(suite, { success: true, errors: [], warnings: [], buildTime: 5, simulated: false });
    expect(report).toContain('- **Compilação**: ✅ Sem erros bloqueantes na simulação\n- **Tipo de build**: Real\n');
    expect(report).not.toContain('## Erros');
    expect(report).not.toContain('## Avisos');
    expect(report.endsWith('Minecraft 1.19.\n')).toBe(true);
  });
});
