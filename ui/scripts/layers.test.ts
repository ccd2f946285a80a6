// @vitest-environment node
// The page's areas import only downward, and only the bridge names the globals the shell injects.
// Parsing with the TypeScript compiler (rather than matching text) sees every import form, type-only
// and dynamic ones included, and ignores names that only appear in comments.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

/**
 * Areas from the bottom up; an area may import its own rank and the ones below. `ui` (the shared
 * components) sits right above `lib`: a component every feature can use must not depend on any of
 * them, and it gets data and actions through its props, so it needs neither the bridge nor a store.
 * Areas on one rank may use each other. The entry (src/main.tsx) is the top.
 */
const RANKS: readonly (readonly string[])[] = [
  ['lib'],
  ['ui'],
  ['bridge'],
  ['service'],
  ['stores', 'session'],
  ['mod'],
  ['generation', 'build', 'runtime', 'projects', 'workspace', 'github', 'builders'],
  ['app'],
];
const ENTRY_FILES = new Set(['main.tsx', 'vite-env.d.ts']);
const ENTRY_RANK = RANKS.length;
const GLOBAL_NAMES = new Set(['velkorDesktop', '__VELKOR_IPC__', '__VELKOR_SHELL__']);
const BRIDGE_AREA = 'bridge';

interface SourceFile {
  /** Path below src/, with "/" separators. */
  path: string;
  text: string;
}

function rankOf(area: string): number | undefined {
  const index = RANKS.findIndex((areas) => areas.includes(area));
  return index < 0 ? undefined : index;
}

/** The area of a path below src/, or 'entry' for the entry's own files. */
function areaOf(file: string): string {
  const [first, ...rest] = file.split('/');
  return rest.length === 0 ? 'entry' : first;
}

function isTestFile(file: string): boolean {
  return /\.test\.[cm]?[tj]sx?$/.test(file);
}

function isTestSupport(file: string): boolean {
  return isTestFile(file) || file.split('/').includes('testing');
}

/** Module specifiers of static imports and re-exports, `import()` calls and `import('…')` types. */
function importsOf(source: ts.SourceFile): string[] {
  const found: string[] = [];
  const visit = (node: ts.Node) => {
    if ((ts.isImportDeclaration(node) || ts.isExportDeclaration(node)) && node.moduleSpecifier) {
      if (ts.isStringLiteral(node.moduleSpecifier)) found.push(node.moduleSpecifier.text);
    } else if (ts.isCallExpression(node) && node.expression.kind === ts.SyntaxKind.ImportKeyword) {
      const [first] = node.arguments;
      if (first && ts.isStringLiteralLike(first)) found.push(first.text);
    } else if (ts.isImportTypeNode(node)) {
      const argument = node.argument;
      if (ts.isLiteralTypeNode(argument) && ts.isStringLiteral(argument.literal)) found.push(argument.literal.text);
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return found;
}

/** Identifiers and string literals (as in `window['velkorDesktop']`) that name a shell global. */
function globalsNamedIn(source: ts.SourceFile): string[] {
  const found = new Set<string>();
  const visit = (node: ts.Node) => {
    if ((ts.isIdentifier(node) || ts.isStringLiteralLike(node)) && GLOBAL_NAMES.has(node.text)) found.add(node.text);
    ts.forEachChild(node, visit);
  };
  visit(source);
  return [...found].sort();
}

/** Every breach of the layering rules in the given files, one line each. */
function findViolations(files: readonly SourceFile[]): string[] {
  const problems: string[] = [];
  for (const file of files) {
    const area = areaOf(file.path);
    const rank = area === 'entry' ? ENTRY_RANK : rankOf(area);
    if (area === 'entry' && !ENTRY_FILES.has(file.path)) {
      problems.push(`${file.path}: a module directly in src/ belongs in an area folder`);
      continue;
    }
    if (rank === undefined) {
      problems.push(`${file.path}: ${area}/ is not one of the page's areas`);
      continue;
    }
    const source = ts.createSourceFile(file.path, file.text, ts.ScriptTarget.Latest, true);

    if (area !== BRIDGE_AREA) {
      for (const name of globalsNamedIn(source)) {
        problems.push(`${file.path}: names ${name}, which only bridge/ may touch`);
      }
    }

    for (const specifier of importsOf(source)) {
      if (specifier === 'package.json' || specifier.endsWith('/package.json')) {
        problems.push(`${file.path}: imports ${specifier}; the version and platform come from the shell object`);
        continue;
      }
      if (!specifier.startsWith('.')) continue;
      const target = path.posix.normalize(path.posix.join(path.posix.dirname(file.path), specifier));
      if (target.startsWith('../')) {
        problems.push(`${file.path}: imports ${specifier}, outside src/`);
        continue;
      }
      if (isTestSupport(target) && !isTestSupport(file.path)) {
        problems.push(`${file.path}: imports the test support ${target} into the page`);
      }
      const targetArea = areaOf(target);
      if (targetArea === area) continue;
      const targetRank = targetArea === 'entry' ? ENTRY_RANK : rankOf(targetArea);
      if (targetRank === undefined || targetRank > rank) {
        problems.push(`${file.path}: imports ${target}, from ${targetArea} which is not below ${area}`);
      }
    }
  }
  return problems;
}

function sourceFilesBelow(root: string): SourceFile[] {
  const files: SourceFile[] = [];
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (/\.(ts|tsx|mts|js|jsx|mjs)$/.test(entry.name)) {
        files.push({ path: path.relative(root, full).split(path.sep).join('/'), text: readFileSync(full, 'utf8') });
      }
    }
  };
  walk(root);
  return files;
}

describe('findViolations', () => {
  it.each<[string, SourceFile, string[]]>([
    ['a downward import', { path: 'service/api.ts', text: "import { x } from '../bridge/bridge';" }, []],
    ['an import on the same rank', { path: 'workspace/a.ts', text: "import { b } from '../build/b';" }, []],
    ['the entry importing the shell', { path: 'main.tsx', text: "import { m } from './app/mount';" }, []],
    ['a package import', { path: 'lib/a.ts', text: "import { useState } from 'react';" }, []],
    [
      'the bridge naming its globals',
      { path: 'bridge/b.ts', text: 'window.velkorDesktop = window.__VELKOR_IPC__;' },
      [],
    ],
    [
      'a global named only in a comment',
      { path: 'app/a.tsx', text: '// reads window.velkorDesktop through the bridge' },
      [],
    ],
    [
      'a test importing test support',
      { path: 'app/a.test.tsx', text: "import '../bridge/testing/fakeTransport';" },
      [],
    ],
    [
      'an upward import',
      { path: 'bridge/b.ts', text: "import { apiFetch } from '../service/api';" },
      ['bridge/b.ts: imports service/api, from service which is not below bridge'],
    ],
    [
      'lib reaching the bridge',
      { path: 'lib/a.ts', text: "export { desktopBridge } from '../bridge/bridge';" },
      ['lib/a.ts: imports bridge/bridge, from bridge which is not below lib'],
    ],
    [
      'a shared component reaching the bridge',
      { path: 'ui/Button.tsx', text: "import type { VelkorIpc } from '../bridge/transport';" },
      ['ui/Button.tsx: imports bridge/transport, from bridge which is not below ui'],
    ],
    [
      'an upward type import and dynamic import',
      { path: 'stores/s.ts', text: "type A = typeof import('../app/mount');\nconst m = import('../projects/p');" },
      [
        'stores/s.ts: imports app/mount, from app which is not below stores',
        'stores/s.ts: imports projects/p, from projects which is not below stores',
      ],
    ],
    [
      'a feature reading the bridge global',
      { path: 'runtime/java.ts', text: 'const java = window.velkorDesktop?.java;' },
      ['runtime/java.ts: names velkorDesktop, which only bridge/ may touch'],
    ],
    [
      'a global named by a string',
      { path: 'service/api.ts', text: "const t = (window as never)['__VELKOR_IPC__'];\nwindow.__VELKOR_SHELL__;" },
      [
        'service/api.ts: names __VELKOR_IPC__, which only bridge/ may touch',
        'service/api.ts: names __VELKOR_SHELL__, which only bridge/ may touch',
      ],
    ],
    [
      'the page importing a test double',
      { path: 'app/mount.tsx', text: "import { createFakeTransport } from '../bridge/testing/fakeTransport';" },
      ['app/mount.tsx: imports the test support bridge/testing/fakeTransport into the page'],
    ],
    [
      'a module importing the package manifest',
      { path: 'app/About.tsx', text: "import manifest from '../../package.json';" },
      ['app/About.tsx: imports ../../package.json; the version and platform come from the shell object'],
    ],
    [
      'a module outside the areas',
      { path: 'desktop/api.ts', text: '' },
      ["desktop/api.ts: desktop/ is not one of the page's areas"],
    ],
    [
      'a loose module in src/',
      { path: 'mount.tsx', text: '' },
      ['mount.tsx: a module directly in src/ belongs in an area folder'],
    ],
    [
      'an import leaving src/',
      { path: 'app/a.ts', text: "import '../../scripts/check-dist.mjs';" },
      ['app/a.ts: imports ../../scripts/check-dist.mjs, outside src/'],
    ],
  ])('%s', (_label, file, expected) => {
    expect(findViolations([file])).toEqual(expected);
  });
});

describe('the page sources', () => {
  it('import only downward and leave the globals to the bridge', () => {
    const root = fileURLToPath(new URL('../src', import.meta.url));
    const files = sourceFilesBelow(root);
    expect(files.map((f) => f.path)).toContain('bridge/bridge.ts');
    expect(findViolations(files)).toEqual([]);
  });
});
