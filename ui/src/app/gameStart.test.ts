// @vitest-environment node
// The faults only the game would notice at start, on broken copies of real-shaped mods from the shared table
// tests/fixtures/rules/game-start.json (the native pre-validation is tested against the same cases).
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import type { DesktopJavaStatus, ModFilePayload } from '../bridge/records';
import { computeBuildChecklist } from '../build/checklist';
import { applyBuildDoctorPatches, buildDoctorReport } from '../build/doctor';
import { fabricPredicateMatches, mavenRangeMatches } from '../mod/checks/dependencyRanges';
import { checkGameStart, gameStartFault } from '../mod/checks/gameStart';
import { javaSyntaxIssues } from '../mod/checks/javaSyntax';
import { readModsToml, tablesNamed } from '../mod/checks/modsToml';
import type { LoaderName, MappingProfile } from '../mod/checks/prevalidation';

interface Base {
  loader: LoaderName;
  version: string;
  files: Record<string, string>;
}
interface Case {
  name: string;
  base: string;
  version?: string;
  mapping?: MappingProfile;
  set?: Record<string, string>;
  remove?: string[];
  issues: [string, string][];
  fault: string | null;
}

const table = JSON.parse(
  readFileSync(fileURLToPath(new URL('../../../tests/fixtures/rules/game-start.json', import.meta.url)), 'utf8'),
) as { bases: Record<string, Base>; cases: Case[] };

function filesOf(entry: Case): ModFilePayload[] {
  const files = { ...table.bases[entry.base].files, ...entry.set };
  for (const path of entry.remove ?? []) delete files[path];
  return Object.entries(files).map(([path, content]) => ({ path, content }));
}

const ready = {
  status: 'ready',
  message: '',
  managedRuntimeDir: '',
  buildCacheDir: '',
  detected: [],
} as DesktopJavaStatus;

describe('game-start faults of broken real-shaped mods', () => {
  it.each(table.cases)('$name', (entry) => {
    const base = table.bases[entry.base];
    const version = entry.version ?? base.version;
    const files = filesOf(entry);
    const mappingProfile = entry.mapping ?? (base.loader === 'Fabric' ? 'yarn' : null);
    const issues = checkGameStart({ files, version, loader: base.loader, mappingProfile });
    expect(issues.map((issue) => [issue.code, issue.severity])).toEqual(entry.issues);
    const fault = gameStartFault(files, version, base.loader);
    expect(fault ? `${fault.message} Arquivo: ${fault.file}` : null).toBe(entry.fault);
    // The Build tab refuses exactly these builds.
    const check = computeBuildChecklist(
      { name: 'M', modid: 'm', description: '', files },
      ready,
      version,
      base.loader,
    ).checks.find((item) => item.id === 'gameStart')!;
    expect(check.ok).toBe(entry.fault === null);
  });
});

describe('the doctor on these faults', () => {
  const MOVABLE = [
    'PREVAL_DATA_FOLDER_OF_OTHER_VERSION',
    'PREVAL_METADATA_FILE_OF_OTHER_VERSION',
    'PREVAL_YARN_OF_OTHER_VERSION',
  ];
  const movable = table.cases.filter((entry) => entry.issues.some(([code]) => MOVABLE.includes(code)));

  it.each(movable)('$name: its moves leave nothing of what they named', (entry) => {
    const base = table.bases[entry.base];
    const version = entry.version ?? base.version;
    const mod = { name: 'M', modid: 'm', description: '', timestamp: 1, files: filesOf(entry) };
    const report = buildDoctorReport({ mod, version, loader: base.loader });
    const rules = report.rules.filter((rule) => MOVABLE.includes(rule.code));
    expect(rules.length > 0 && rules.every((rule) => rule.canAutoFix)).toBe(true);
    const fixed = applyBuildDoctorPatches(
      mod,
      report,
      rules.map((rule) => rule.id),
    ).mod;
    const left = checkGameStart({ files: fixed.files, version, loader: base.loader, mappingProfile: 'yarn' });
    expect(left.filter((issue) => MOVABLE.includes(issue.code))).toEqual([]);
  });
});

describe('dependency ranges as each loader reads them', () => {
  it.each([
    ['*', '1.21.4', true],
    ['~1.21.1', '1.21.11', true],
    ['~1.21.1', '1.22', false],
    ['~1.21.5', '1.21.4', false],
    ['^1.20', '1.21.4', true],
    ['>=1.21 <1.21.2', '1.21.1', true],
    ['>=1.21 <1.21.2', '1.21.2', false],
    ['1.21.x', '1.21', true],
    ['1.20.x', '1.21', false],
    ['>1.21.4', '1.21.4', false],
    ['<=1.21.4', '1.21.4', true],
    ['=1.21', '1.21.0', true],
    [['1.21', '1.21.1'], '1.21.1', true],
    [['1.21', '1.21.1'], '1.21.2', false],
    ['>=1.21.4-alpha.1', '1.21.4', true],
    ['>=1.21.5-', '1.21.4', false],
    ['1.21.4 || 1.21.5', '1.21.4', null],
    ['>=1.21.x', '1.21.4', null],
    [[], '1.21', null],
    [42, '1.21', null],
  ])('Fabric %j at %s', (predicate, version, expected) => {
    expect(fabricPredicateMatches(predicate, version)).toBe(expected);
  });

  it.each([
    ['[1.21.1]', '1.21.1', true],
    ['[1.21.1]', '1.21.10', false],
    ['[1.21,1.21.2)', '1.21.1', true],
    ['[1.21,1.21.2)', '1.21.2', false],
    ['(1.21,)', '1.21', false],
    ['(,1.21]', '1.20.6', true],
    ['[1.20,1.20.4],[1.21,)', '1.21.4', true],
    ['[1.20,1.20.4],[1.21.5,)', '1.21.4', false],
    ['1.21.1', '1.20.1', true],
    ['[1.21-pre1,)', '1.21.4', null],
    ['[1.21', '1.21', null],
    ['(1.21.1)', '1.21.1', null],
    ['', '1.21', null],
  ])('Maven %s at %s', (range, version, expected) => {
    expect(mavenRangeMatches(range, version)).toBe(expected);
  });
});

describe('mod metadata TOML', () => {
  it('reads the keys, the tables and the values a metadata file uses', () => {
    const toml = readModsToml(
      [
        '\uFEFF# a comment',
        'modLoader = "javafml" # the language',
        "license='All Rights Reserved'",
        '"quoted.key"=true',
        '[[mods]] # the mod',
        'modId="${mod_id}"',
        "description='''",
        'Line one # not a comment',
        "[[not a table]]'''",
        'logoBlur=false',
        'updateJSONURL=',
        '[[dependencies.${mod_id}]]',
        '    modId="minecraft"',
        '    versionRange="[1.21.1]"',
        '    tags = ["a", "b", # list',
        '      "c"]',
        '[[mixins]]',
        'config="runes.mixins.json"',
      ].join('\n'),
    );
    expect(toml.top).toEqual({ modLoader: 'javafml', license: 'All Rights Reserved', 'quoted.key': true });
    expect(tablesNamed(toml, 'mods').map((table) => table.values)).toEqual([
      {
        modId: '${mod_id}',
        description: 'Line one # not a comment\n[[not a table]]',
        logoBlur: false,
        updateJSONURL: undefined,
      },
    ]);
    expect(tablesNamed(toml, 'dependencies.${mod_id}')[0].values).toEqual({
      modId: 'minecraft',
      versionRange: '[1.21.1]',
      tags: ['a', 'b', 'c'],
    });
    expect(tablesNamed(toml, 'mixins').map((table) => table.values.config)).toEqual(['runes.mixins.json']);
  });
});

describe('Java syntax', () => {
  const valid = `package a;

import java.util.function.Supplier;

/* { an unclosed brace in a comment */
@SuppressWarnings({"unchecked", "rawtypes"})
public class A {
    enum Kind { FIRE("f"), FROST("i") ; Kind(String s) { } }
    static final int[][] GRID = {{1, 2}, {3}};
    static final String TEXT = """
        { "json": [ ] }
        """;
    static final char OPEN = '{';
    static { init(); }
    static void init() {
        Runnable r = () -> { System.out.println("}"); };
        Supplier<Object> s = new Supplier<>() {
            @Override public Object get() { return null; }
        };
        int k = switch (OPEN) { case '{' -> { yield 1; } default -> 2; };
        String[] names = new String[] { String.valueOf(k), TEXT.trim() };
        if (k > 0) return;
    }
}
`;
  it.each([
    ['valid code in every form that holds braces', valid, []],
    ['a class never closed', 'class A {\n  void f() {\n  }\n', [[1, 'unbalanced']]],
    ['a closing brace too many', 'class A {\n}\n}\n', [[3, 'unbalanced']]],
    ['a parenthesis closed by a brace', 'class A {\n  void f() {\n    g(1;\n  }\n}\n', [[4, 'unbalanced']]],
    ['a return without its semicolon', 'class A {\n  int f() {\n    return 1\n  }\n}\n', [[3, 'missing_semicolon']]],
    ['a call without its semicolon', 'class A {\n  void f() {\n    g()\n  }\n}\n', [[3, 'missing_semicolon']]],
    ['a call in a lambda body', 'class A {\n  Runnable r = () -> {\n    g()\n  };\n}\n', [[3, 'missing_semicolon']]],
    [
      'a yield in a switch arm',
      'class A {\n  int f(int x) {\n    return switch (x) { default -> { yield x } };\n  }\n}\n',
      [[3, 'missing_semicolon']],
    ],
    ['a string never closed is the compiler’s to name', 'class A {\n  String s = "open;\n}\n', []],
  ])('%s', (_name, source, expected) => {
    expect(javaSyntaxIssues(source).map((issue) => [issue.line, issue.kind])).toEqual(expected);
  });
});
