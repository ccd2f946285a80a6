import { describe, expect, it } from 'vitest';
import { checkFile, checkGradleFile, checkJavaSource, checkJsonFile, type StaticCheckIssue } from './static';

const brief = (issues: StaticCheckIssue[]) => issues.map(({ code, line, column }) => `${code}@${line}:${column}`);

describe('checkJavaSource', () => {
  it.each([
    ['int x = 5', ['JAVA002@1:9']],
    ['int x = 5;', []],
    ['@Config(value = 1)', []],
    ['// a = b', []],
    ['import java.util.*;', ['JAVA003@1:0']],
    ['public class Foo', ['JAVA001@1:0']],
    ['public class Foo {', []],
    ['  Identifier id = new Identifier("a", "b");', ['FABRIC001@1:18']],
    ['@ObjectHolder("x")', ['FORGE001@1:0']],
    ['  void on(RegistryEvent e) {', ['FORGE001@1:0']],
  ])('%s', (line, expected) => {
    expect(brief(checkJavaSource(line, { gameVersion: '1.21.1' }))).toEqual(expected);
  });

  it('asks for Identifier.of only where it exists, from 1.21 on', () => {
    const line = 'Identifier id = new Identifier("a", "b");';
    expect(brief(checkJavaSource(line, { gameVersion: '1.21' }))).toEqual(['FABRIC001@1:16']);
    // The same line checked again for an older mod: the line cache keeps the two apart.
    expect(brief(checkJavaSource(line, { gameVersion: '1.20.1' }))).toEqual([]);
    expect(brief(checkJavaSource(line))).toEqual([]);
  });

  // Shapes of real, compiling mods that read like a statement missing its semicolon.
  it.each([
    ['a condition continued on the next line', 'if (a != null\n    && a != b) {\n  run();\n}'],
    ['an unbraced body after a comparison', 'if (x\n    && a != b)\n  run();'],
    ['an else-if with an unbraced body', 'if (a) {\n  run();\n} else if (a == b)\n  stop();'],
    [
      'the arguments of a multi-line annotation',
      '@Inject(\n    method = "tick",\n    at = @At("HEAD")\n)\nvoid tick() {}',
    ],
    ['the arguments of a call over lines', 'register(\n    name = "x",\n    other\n);'],
    ['a comparison that ends a line', 'boolean same = a\n    == b;'],
    ['a cast whose value is on the next line', 'float glow = (float)\n        Math.sqrt(max);'],
    ['a generic cast ending a line', 'var list = (List<String>)\n        raw;'],
    ['declarators continued with a leading comma', 'int width = 16\n        , height = 16;'],
    ['an instanceof on the next line', 'boolean placeable = item\n        instanceof BlockItem;'],
    ['an instanceof ending a line', 'boolean placeable = item instanceof\n        BlockItem;'],
    ['a new ending a line', 'Item item = new\n        Item(settings);'],
    ['a call whose arguments open on the next line', 'Item item = make\n        (settings);'],
    ['a semicolon alone on the next line', 'Item item = make(settings)\n        ;'],
  ])('no semicolon warning on %s', (_name, text) => {
    expect(brief(checkJavaSource(text)).filter((entry) => entry.startsWith('JAVA002'))).toEqual([]);
  });

  it.each([
    ['count += 1\nfoo();', ['JAVA002@1:10']],
    ['if (a) {\n  x = 1\n}', ['JAVA002@2:7']],
    // A call's or a parenthesised value's closing parenthesis ends the statement; a cast's does not.
    ['x = make(Settings)\nfoo();', ['JAVA002@1:18']],
    ['x = (a)\nfoo();', ['JAVA002@1:7']],
    ['x = renew\nfoo();', ['JAVA002@1:9']],
  ])('still warns on an assignment without its semicolon: %j', (text, expected) => {
    expect(brief(checkJavaSource(text))).toEqual(expected);
  });

  it('numbers lines from 1, keeps table order within a line, and carries the fixed texts', () => {
    const issues = checkJavaSource('package a;\n\nint imports = a * b\nvar v = new Identifier("m", "p")', {
      gameVersion: '1.21.4',
    });
    expect(brief(issues)).toEqual(['JAVA002@3:19', 'JAVA003@3:0', 'JAVA002@4:32', 'FABRIC001@4:8']);
    expect(issues.map((issue) => [issue.severity, issue.message])).toEqual([
      ['warning', 'Possível ponto e vírgula faltando.'],
      ['info', 'Evite imports com wildcard (*).'],
      ['warning', 'Possível ponto e vírgula faltando.'],
      ['warning', 'Em versões novas do Fabric, prefira Identifier.of(...) ou Identifier.fromNamespaceAndPath(...).'],
    ]);
    expect(checkJavaSource('public class A')[0]).toMatchObject({
      severity: 'error',
      message: "Declaração de classe deve terminar com '{'",
    });
    expect(checkJavaSource('RegistryEvent')[0].message).toBe(
      'Padrão antigo do Forge detectado. Não use isso para Fabric moderno.',
    );
  });

  it('places a line checked before at the line where it stands now, in fresh issues', () => {
    const first = checkJavaSource('int a = 1\nint b = 2;');
    expect(brief(first)).toEqual(['JAVA002@1:9']);
    first[0].line = 99;
    // The same texts moved down, one twice, and the other edited to miss its semicolon.
    expect(brief(checkJavaSource('\nint a = 1\nint b = 2\nint a = 1'))).toEqual([
      'JAVA002@2:9',
      'JAVA002@3:9',
      'JAVA002@4:9',
    ]);
    expect(brief(checkJavaSource('int a = 1'))).toEqual(['JAVA002@1:9']);
  });
});

describe('checkJsonFile', () => {
  const RECIPE = 'data/mymod/recipe/ruby.json';

  // What the game's reader takes is never an error: JSON007 names what it tolerated, JSON000 is what it refuses.
  it.each<[string, string, string, string, string[]]>([
    [
      'a recipe the strict reading of 1.21.11 refuses, at the word',
      RECIPE,
      '1.21.11',
      '{\n  "a": 1,\n  oops\n}',
      ['JSON000@3:2 error JSON inválido: esperava um nome entre aspas.'],
    ],
    [
      'the same recipe for 1.21.1, which no reading of the older loaders takes either',
      RECIPE,
      '1.21.1',
      '{\n  "a": 1,\n  oops\n}',
      ['JSON000@3:2 error JSON inválido: esperava um nome entre aspas.'],
    ],
    [
      'a recipe with a comment for 1.21.11',
      RECIPE,
      '1.21.11',
      '{"type":"m:x" /* by hand */}',
      ["JSON000@1:14 error JSON inválido: esperava ',' ou '}'."],
    ],
    [
      'the same recipe for 1.21.1',
      RECIPE,
      '1.21.1',
      '{"type":"m:x" /* by hand */}',
      ['JSON007@1:14 warning JSON lido pelo jogo com tolerância a: comentários.'],
    ],
    [
      'a lang file with a comment',
      'src/main/resources/assets/m/lang/en_us.json',
      '1.21.11',
      '{\n  // by hand\n  "a": "b"\n}',
      ['JSON007@2:2 warning JSON lido pelo jogo com tolerância a: comentários.'],
    ],
    [
      'a lang file starting with a byte-order mark',
      'src/main/resources/assets/m/lang/pt_br.json',
      '1.21.11',
      '\uFEFF{"a": "b"}',
      ['JSON007@1:0 warning JSON lido pelo jogo com tolerância a: marca de ordem de bytes (BOM) no início.'],
    ],
    [
      'an old loot table with text after its value',
      'data/m/loot_tables/a.json',
      '1.20.1',
      '{"pools": []}\n}',
      ['JSON007@2:0 warning JSON lido pelo jogo com tolerância a: conteúdo depois do valor.'],
    ],
    [
      "the loader's metadata, read by the JSON grammar",
      'src/main/resources/fabric.mod.json',
      '1.21.1',
      '{"id": "m" // the id\n}',
      ["JSON000@1:11 error JSON inválido: esperava ',' ou '}'."],
    ],
    [
      'fabric.mod.json with text after its object, which the loader does not read',
      'src/main/resources/fabric.mod.json',
      '1.21.1',
      '{"schemaVersion": 1, "id": "m", "version": "1", "name": "M"}\n}',
      ['JSON007@2:0 warning JSON lido pelo jogo com tolerância a: conteúdo depois do valor.'],
    ],
    [
      'a mixin configuration with a comment, read by the library defaults',
      'src/main/resources/m.mixins.json',
      '1.21.11',
      '{\n  // client only\n  "client": []\n}',
      ['JSON007@2:2 warning JSON lido pelo jogo com tolerância a: comentários.'],
    ],
    ["an editor's settings, read by the editor", '.vscode/settings.json', '1.21.1', '{\n  // x\n  "a": 1,\n}', []],
  ])('%s', (_name, path, version, text, expected) => {
    expect(
      checkJsonFile(text, path, { gameVersion: version }).map(
        (issue) => `${issue.code}@${issue.line}:${issue.column} ${issue.severity} ${issue.message}`,
      ),
    ).toEqual(expected);
  });

  it.each<[string, string, string[]]>([
    ['a shaped recipe with only its type', '{"type":"minecraft:crafting_shaped"}', ['JSON002', 'JSON003', 'JSON005']],
    ['a smelting recipe without a result', '{"type":"minecraft:smelting","ingredient":"a"}', ['JSON005']],
    ['a type of another namespace', '{"type":"farmersdelight:cooking","ingredients":[]}', []],
    ['a special crafting type', '{"type":"minecraft:crafting_special_bookcloning","category":"misc"}', []],
    ['a trim, which makes no item', '{"type":"minecraft:smithing_trim","template":"a","base":"b","addition":"c"}', []],
    ['a shapeless one without ingredients', '{"type":"minecraft:crafting_shapeless","result":{"id":"a"}}', ['JSON004']],
    ['a recipe without a type', '{"type":"","result":{"id":"a"}}', ['JSON001']],
    ['a whole shaped recipe', '{"type":"minecraft:crafting_shaped","pattern":["A"],"key":{},"result":{"id":"a"}}', []],
    [
      'a shaped recipe whose key is a list',
      '{"type":"minecraft:crafting_shaped","pattern":[],"key":[],"result":1}',
      ['JSON003'],
    ],
  ])('%s', (_name, text, codes) => {
    expect(checkJsonFile(text, RECIPE).map((issue) => issue.code)).toEqual(codes);
  });

  it('checks recipes only under a recipe folder, models only under /models/', () => {
    expect(checkJsonFile('{}', 'data/mymod/loot/ruby.json')).toEqual([]);
    expect(checkJsonFile('{}', 'data/mymod/recipes/ruby.json').map((issue) => issue.message)).toEqual([
      "Receita deve ter um campo 'type'.",
    ]);
    expect(
      checkJsonFile('{"type":"minecraft:crafting_shapeless"}', 'data/mymod/recipes/ruby.json').map((i) => i.message),
    ).toEqual(["Receita shapeless deve ter array 'ingredients'.", "Receita deve ter campo 'result'."]);
    // The game reads a parent without a namespace as minecraft's.
    const model = 'assets/mymod/models/item/ruby.json';
    expect(checkJsonFile('{"parent":"item/generated"}', model)).toEqual([]);
    expect(checkJsonFile('{"parent":"block/slab"}', 'assets/mymod/models/block/ruby_slab.json')).toEqual([]);
    expect(checkJsonFile('{"parent":"minecraft:item/generated"}', model)).toEqual([]);
    expect(checkJsonFile('{"parent":"item/generated"}', 'assets/mymod/items/ruby.json')).toEqual([]);
  });

  it('names each missing fabric.mod.json field in order; 0 counts as missing', () => {
    const issues = checkJsonFile('{"schemaVersion":0,"id":"m","version":""}', 'src/main/resources/fabric.mod.json');
    expect(issues.map((issue) => issue.message)).toEqual([
      "Campo obrigatório 'schemaVersion' está faltando em fabric.mod.json.",
      "Campo obrigatório 'version' está faltando em fabric.mod.json.",
      "Campo obrigatório 'name' está faltando em fabric.mod.json.",
    ]);
    expect(issues.every((issue) => issue.code === 'FABRIC002' && issue.severity === 'error')).toBe(true);
  });
});

describe('checkGradleFile', () => {
  it.each([
    ["version = '1.0.0'", ['GRADLE001@1:0']],
    ['  version "2.1"', ['GRADLE001@1:0']],
    ['minecraft_version = "1.21.1"', []],
    ['version = project.mod_version', []],
    ['modCompile "a:b:1"', ['GRADLE002@1:0']],
    ['modApi "a:b:1"', []],
    ['modCompileOnly "a:b:1"', []],
    ['modRuntimeOnly "a:b:1"', []],
    ['modLocalRuntime "a:b:1"', []],
    // Yarn is a sound choice for every version the program makes Yarn projects of: no advice against it.
    ['mappings "net.fabricmc:yarn:1.21+build.1:v2"', []],
    ['mappings "net.fabricmc:yarn:${yarn_mappings}:v2"', []],
    ['mappings loom.officialMojangMappings()', []],
  ])('%s', (line, expected) => {
    expect(brief(checkGradleFile(line))).toEqual(expected);
  });

  it('carries the fixed texts and severities', () => {
    const issues = checkGradleFile('version "1"\nmodCompile a\nmappings "net.fabricmc:yarn:x"');
    expect(issues.map((issue) => [issue.line, issue.severity, issue.message])).toEqual([
      [1, 'info', 'Considere mover versões para gradle.properties.'],
      [2, 'warning', "Use 'modImplementation' para Fabric moderno."],
    ]);
  });
});

describe('checkFile', () => {
  it('picks the checks by path', () => {
    expect(checkFile('src/A.java', 'int x = 5').map((issue) => issue.code)).toEqual(['JAVA002']);
    expect(checkFile('data/m/recipe/a.json', '{}').map((issue) => issue.code)).toEqual(['JSON001']);
    expect(checkFile('build.gradle.kts', 'modCompile x').map((issue) => issue.code)).toEqual(['GRADLE002']);
    expect(checkFile('settings.gradle', 'modCompile x').map((issue) => issue.code)).toEqual(['GRADLE002']);
    expect(checkFile('gradle.properties', 'version = "1"')).toEqual([]);
  });
});

describe('checkJavaSource on valid Java', () => {
  const codes = (text: string) => brief(checkJavaSource(text));

  it.each([
    ['a class whose brace opens on the next line', 'public class Ruby\n{\n}\n'],
    [
      'a declaration over several lines',
      'public final class Ruby\n        extends Item\n        implements Marker {\n}\n',
    ],
    ['a class in a comment', '// public class Old\n/* public class Older\n   int x = 1\n*/\n'],
    ['a text block', 'String s = """\n    key = value\n    public class Nope\n    """;\n'],
    ['a statement ending in an operator', 'int total = first +\n        second;\n'],
    ['a statement ending in "(" or ","', 'Item item = register("ruby",\n        new Item(\n            settings));\n'],
    ['a chain whose next line starts with "."', 'Item.Properties p = new Item.Properties()\n        .stacksTo(16);\n'],
    ['a next line starting with an operator', 'String s = "a"\n        + "b";\nboolean b = x\n        && y;\n'],
    ['a next line starting with ")"', 'call(a = 1\n);\n'],
    ['a ternary over lines', 'int v = ok\n        ? 1\n        : 2;\n'],
    ['a lambda', 'Runnable r = () ->\n        run();\n'],
    ['a for loop with its brace on the next line', 'for (int i = 0; i < n; i++)\n{\n}\n'],
    ['an if without braces', 'if (a == b)\n    c = d;\n'],
    ['an array initialiser', 'int[][] grid = {{1, 2}, {3}};\nint[] row = {\n    1,\n    2\n};\n'],
    ['a string holding "=" and "public class"', 'LOGGER.info("public class x = y");\n'],
  ])('%s: no issue', (_name, text) => {
    expect(codes(text)).toEqual([]);
  });

  it('still reports a class that never opens and a statement that really lacks its semicolon', () => {
    expect(codes('public class Ruby;\n')).toEqual(['JAVA001@1:0']);
    expect(codes('int a = 1\nint b = 2;\n')).toEqual(['JAVA002@1:9']);
  });

  it('warns, but does not fail, on a Forge registry pattern that one file cannot place', () => {
    expect(checkJavaSource('void on(RegistryEvent e) {}')[0]).toMatchObject({ code: 'FORGE001', severity: 'warning' });
  });
});
