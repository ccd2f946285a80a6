// @vitest-environment node
// The page's areas import only downward, only the bridge names the globals the shell injects, only action
// files write a state or make actions, and only state files make the stores that hold it. Parsing with the
// TypeScript compiler (rather than matching text) sees every import form, type-only and dynamic ones
// included, every call of a store's `update` whatever its argument, and ignores names that only appear in
// comments.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

/**
 * Each area of the page and the areas it may import, each list written once; an area always uses its own
 * files. The shared layers sit at the bottom: `lib` (errors, ids, observables, the small store), `ui` (the
 * shared components: every feature can use them, so they depend on no feature, no store and not even the
 * bridge; data and actions come through their props), `bridge` (the one seam to the native side) and
 * `service` (the maker's service). Above them three domain layers that the features share, so they are
 * kept below every feature rather than beside them: `stores` (the page's persistent stores), `mod` (the mod,
 * its details, files, scaffold and knowledge) and `session` (the sign-in, the cloud history, the mod's chat
 * session, which record mods). The features come next and never import each other: they meet through
 * those layers or through the small interface (a port) that `app/` implements and hands them. `app/` (the
 * application shell) may use every area, and the entry (src/main.tsx) only the shell.
 *
 * The lists only ever point at areas written above them, so no cycle can be spelt; `layeringProblems`
 * checks that too, so a list that points upward (or at an unknown area) fails here first.
 */
const SHARED = ['lib', 'ui', 'bridge', 'service', 'stores', 'mod', 'session'] as const;
const FEATURES = ['generation', 'build', 'runtime', 'projects', 'workspace', 'github', 'guide', 'builders'] as const;

type Layering = Readonly<Record<string, readonly string[]>>;

const MAY_IMPORT: Layering = {
  lib: [],
  ui: ['lib'],
  bridge: ['lib'],
  service: ['lib', 'bridge'],
  stores: ['lib', 'bridge'],
  mod: ['lib', 'bridge'],
  session: ['lib', 'ui', 'bridge', 'service', 'stores', 'mod'],
  ...Object.fromEntries(FEATURES.map((feature) => [feature, SHARED])),
  app: [...SHARED, ...FEATURES],
  entry: ['app'],
};

const ENTRY_FILES = new Set(['main.tsx', 'vite-env.d.ts']);
const GLOBAL_NAMES = new Set(['velkorDesktop', '__VELKOR_IPC__', '__VELKOR_SHELL__']);
const BRIDGE_AREA = 'bridge';

/**
 * What is wrong with a layering table itself: a list naming an area the table does not have, or a cycle
 * (each reported once, from the first area on it in the table's order).
 */
function layeringProblems(layering: Layering): string[] {
  const problems: string[] = [];
  for (const [area, allowed] of Object.entries(layering)) {
    for (const target of allowed) {
      if (!(target in layering)) problems.push(`${area} may import ${target}, which is not an area`);
    }
  }
  const done = new Set<string>();
  const visit = (area: string, path: string[]): void => {
    const start = path.indexOf(area);
    if (start >= 0) {
      problems.push(`a cycle: ${[...path.slice(start), area].join(' → ')}`);
      return;
    }
    if (done.has(area)) return;
    for (const target of layering[area] ?? []) visit(target, [...path, area]);
    done.add(area);
  };
  for (const area of Object.keys(layering)) visit(area, []);
  return problems;
}

interface SourceFile {
  /** Path below src/, with "/" separators. */
  path: string;
  text: string;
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

/**
 * The files that may call a store's `update`: the small store itself, the shell's store (its selection rule
 * wraps the update) and the action files, where every change of a state is a named action. The persistent
 * stores in stores/ keep their own small stores of records (build history, telemetry, the offline queue),
 * which their own module functions change with a function of the last value; they hold none of the
 * shell's state, so their internal update stays.
 */
const STATE_WRITERS = new Set(['lib/store.ts', 'app/state.ts']);

function mayWriteState(file: string): boolean {
  return (
    STATE_WRITERS.has(file) ||
    path.posix.basename(file) === 'actions.ts' ||
    areaOf(file) === 'stores' ||
    isTestSupport(file)
  );
}

/** Names a file declares as its own functions (a local `update` helper is not a store's). */
function localFunctionNames(source: ts.SourceFile): Set<string> {
  const names = new Set<string>();
  const visit = (node: ts.Node) => {
    if (ts.isFunctionDeclaration(node) && node.name) names.add(node.name.text);
    else if (
      ts.isVariableDeclaration(node) &&
      ts.isIdentifier(node.name) &&
      node.initializer &&
      (ts.isArrowFunction(node.initializer) || ts.isFunctionExpression(node.initializer))
    ) {
      names.add(node.name.text);
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return names;
}

/** The methods that write a store's state, under any argument: a patch, a cast, a call, a `satisfies`. */
const WRITE_METHODS = new Set(['update', 'setState']);

/** The names a file imports from other modules (a value another module holds, not one of its own). */
function importedNames(source: ts.SourceFile): Set<string> {
  const names = new Set<string>();
  for (const statement of source.statements) {
    const clause = ts.isImportDeclaration(statement) ? statement.importClause : undefined;
    if (!clause || clause.isTypeOnly) continue;
    if (clause.name) names.add(clause.name.text);
    const bindings = clause.namedBindings;
    if (bindings && ts.isNamespaceImport(bindings)) names.add(bindings.name.text);
    if (bindings && ts.isNamedImports(bindings)) {
      for (const element of bindings.elements) if (!element.isTypeOnly) names.add(element.name.text);
    }
  }
  return names;
}

/** The identifier a chain of property accesses starts from (`a` of `a.b.c`), if any. */
function rootOf(node: ts.Expression): ts.Identifier | null {
  let current: ts.Expression = node;
  while (ts.isPropertyAccessExpression(current) || ts.isElementAccessExpression(current)) current = current.expression;
  return ts.isIdentifier(current) ? current : null;
}

/** The method a call names, as in `x.update(…)`, `x?.update(…)` or `x['update'](…)`, and what it is called on. */
function methodCalled(callee: ts.Expression): { name: string; receiver: ts.Expression } | null {
  if (ts.isPropertyAccessExpression(callee)) return { name: callee.name.text, receiver: callee.expression };
  if (ts.isElementAccessExpression(callee) && ts.isStringLiteralLike(callee.argumentExpression)) {
    return { name: callee.argumentExpression.text, receiver: callee.expression };
  }
  return null;
}

/**
 * The lines (1-based) of writes of a state: any call of a store's `update` (or `setState`) with an argument,
 * or of a bare `update(…)` handed in (a bare `setState` is React's own); and a `set(…)` of a value another module holds, the form a module-level
 * observable value (a "cell") is written in from outside its home.
 */
function stateWritesIn(source: ts.SourceFile): number[] {
  const helpers = localFunctionNames(source);
  const imported = importedNames(source);
  const lines: number[] = [];
  const visit = (node: ts.Node) => {
    if (ts.isCallExpression(node) && node.arguments.length > 0) {
      const callee = node.expression;
      const method = methodCalled(callee);
      const root = method ? rootOf(method.receiver) : null;
      const named =
        (method !== null && WRITE_METHODS.has(method.name)) ||
        (method?.name === 'set' && root !== null && imported.has(root.text)) ||
        (ts.isIdentifier(callee) && callee.text === 'update' && !helpers.has('update'));
      if (named) lines.push(source.getLineAndCharacterOfPosition(node.getStart(source)).line + 1);
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return lines;
}

/** The local names a file gives to one export of the small store (`action`, `createStore`). */
function storeImportNames(source: ts.SourceFile, exported: string): Set<string> {
  const names = new Set<string>();
  for (const statement of source.statements) {
    if (!ts.isImportDeclaration(statement) || !ts.isStringLiteral(statement.moduleSpecifier)) continue;
    if (!/(^|\/)(lib\/)?store$/.test(statement.moduleSpecifier.text)) continue;
    const bindings = statement.importClause?.namedBindings;
    if (!bindings || !ts.isNamedImports(bindings)) continue;
    for (const element of bindings.elements) {
      if ((element.propertyName ?? element.name).text === exported) names.add(element.name.text);
    }
  }
  return names;
}

/** The lines of calls of any of `names`. */
function callsOf(source: ts.SourceFile, names: Set<string>): number[] {
  const lines: number[] = [];
  const visit = (node: ts.Node) => {
    if (ts.isCallExpression(node) && ts.isIdentifier(node.expression) && names.has(node.expression.text)) {
      lines.push(source.getLineAndCharacterOfPosition(node.getStart(source)).line + 1);
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return lines;
}

/** The lines of calls of the small store's `createStore` (under any local name): a store is made in a state.ts. */
function storesMadeIn(source: ts.SourceFile): number[] {
  return callsOf(source, storeImportNames(source, 'createStore'));
}

/** Whether a file may make a store: a slice's own state.ts, the small store itself, a persistent store, a test. */
function mayMakeStore(file: string): boolean {
  return (
    path.posix.basename(file) === 'state.ts' ||
    file === 'lib/store.ts' ||
    areaOf(file) === 'stores' ||
    isTestSupport(file)
  );
}

/** The lines of calls of the small store's `action` (under any local name): an action is made only in an actions.ts. */
function actionsMadeIn(source: ts.SourceFile): number[] {
  return callsOf(source, storeImportNames(source, 'action'));
}

/** Every breach of the layering rules in the given files, one line each. */
function findViolations(files: readonly SourceFile[], layering: Layering = MAY_IMPORT): string[] {
  const problems: string[] = [];
  for (const file of files) {
    const area = areaOf(file.path);
    const allowed = layering[area];
    if (area === 'entry' && !ENTRY_FILES.has(file.path)) {
      problems.push(`${file.path}: a module directly in src/ belongs in an area folder`);
      continue;
    }
    if (allowed === undefined) {
      problems.push(`${file.path}: ${area}/ is not one of the page's areas`);
      continue;
    }
    const source = ts.createSourceFile(file.path, file.text, ts.ScriptTarget.Latest, true);

    if (!mayWriteState(file.path)) {
      for (const line of stateWritesIn(source)) {
        problems.push(`${file.path}:${line}: writes state with update(…); a named action in an actions.ts does`);
      }
      for (const line of actionsMadeIn(source)) {
        problems.push(`${file.path}:${line}: makes an action; its slice's actions.ts holds it`);
      }
    }
    if (!mayMakeStore(file.path)) {
      for (const line of storesMadeIn(source)) {
        problems.push(`${file.path}:${line}: makes a store; its slice's state.ts holds it, changed by its actions.ts`);
      }
    }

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
      if (!allowed.includes(targetArea)) {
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
    [
      'a feature using a shared domain layer',
      { path: 'generation/a.ts', text: "import { m } from '../mod/types';" },
      [],
    ],
    ['the shell using a feature', { path: 'app/a.tsx', text: "import { g } from '../generation/actions';" }, []],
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
      'a feature importing another feature',
      { path: 'build/BuildTab.tsx', text: "import { javaState } from '../runtime/flows';" },
      ['build/BuildTab.tsx: imports runtime/flows, from runtime which is not below build'],
    ],
    [
      'a type-only import between features',
      { path: 'workspace/a.ts', text: "import type { GenerationState } from '../generation/flows';" },
      ['workspace/a.ts: imports generation/flows, from generation which is not below workspace'],
    ],
    [
      'a domain layer reaching a feature',
      { path: 'session/s.ts', text: "import { createProjectFlows } from '../projects/flows';" },
      ['session/s.ts: imports projects/flows, from projects which is not below session'],
    ],
    [
      'the entry reaching past the shell',
      { path: 'main.tsx', text: "import { desktopBridge } from './bridge/bridge';" },
      ['main.tsx: imports bridge/bridge, from bridge which is not below entry'],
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
      'a flow patching the state',
      { path: 'projects/flows.ts', text: 'export const busy = (ctx) => ctx.update({ projectsBusy: true });' },
      ['projects/flows.ts:1: writes state with update(…); a named action in an actions.ts does'],
    ],
    [
      'a function patch, a handed-in update and a conditional patch',
      {
        path: 'app/operations.ts',
        text: [
          'store.update((s) => ({ toasts: [] }));',
          'export function f({ update }, patch) {',
          '  update(patch);',
          '  port.store.update(ok ? { a: 1 } : { b: 2 });',
          '}',
        ].join('\n'),
      },
      [
        'app/operations.ts:1: writes state with update(…); a named action in an actions.ts does',
        'app/operations.ts:3: writes state with update(…); a named action in an actions.ts does',
        'app/operations.ts:4: writes state with update(…); a named action in an actions.ts does',
      ],
    ],
    [
      'every other form of update: a cast, a call, satisfies, optional, by string, setState',
      {
        path: 'runtime/flows.ts',
        text: [
          'javaStore.update({ loading: true } as Partial<JavaState>);',
          'javaStore.update(loaded(status));',
          'javaStore.update({ loading: false } satisfies Partial<JavaState>);',
          'port?.store?.update(next);',
          "buildStore['update']({ building: false });",
          'sessionStore.setState({ user: null });',
        ].join('\n'),
      },
      [1, 2, 3, 4, 5, 6].map(
        (line) => `runtime/flows.ts:${line}: writes state with update(…); a named action in an actions.ts does`,
      ),
    ],
    [
      "a cell written from outside its home: another module's value set, directly or through its namespace",
      {
        path: 'app/ProjectDialogs.tsx',
        text: [
          "import { testClientState } from '../runtime/flows';",
          "import * as flows from '../runtime/flows';",
          'testClientState.set((state) => ({ ...state, open: false }));',
          'flows.javaState.set({ loading: true });',
        ].join('\n'),
      },
      [
        'app/ProjectDialogs.tsx:3: writes state with update(…); a named action in an actions.ts does',
        'app/ProjectDialogs.tsx:4: writes state with update(…); a named action in an actions.ts does',
      ],
    ],
    [
      "sets that write no state: a file's own map, React's setter, a type-only import",
      {
        path: 'workspace/TestReportModal.tsx',
        text: [
          "import type { Params } from './params';",
          'const seen = new Map<string, number>();',
          "seen.set('a', 1);",
          "setState('testing');",
          "(params as Params).set('a', 'b');",
        ].join('\n'),
      },
      [],
    ],
    [
      'a store made outside a state.ts, under its own name or another',
      {
        path: 'runtime/flows.ts',
        text: [
          "import { createStore, createStore as make } from '../lib/store';",
          'export const javaStore = createStore({ loading: false });',
          'export const testClientStore = make({ running: false });',
        ].join('\n'),
      },
      [
        "runtime/flows.ts:2: makes a store; its slice's state.ts holds it, changed by its actions.ts",
        "runtime/flows.ts:3: makes a store; its slice's state.ts holds it, changed by its actions.ts",
      ],
    ],
    [
      "a store made in its slice's state.ts",
      {
        path: 'build/state.ts',
        text: "import { createStore } from '../lib/store';\nexport const buildStore = createStore({ building: false });",
      },
      [],
    ],
    [
      'the writers: an action file, the store, the shell store, a persistent store, a test',
      { path: 'mod/actions.ts', text: 'store.update({ mod: null });' },
      [],
    ],
    ['the small store itself', { path: 'lib/store.ts', text: 'store.update((s) => s);' }, []],
    [
      'an action made outside an actions.ts, under its own name or another',
      {
        path: 'app/BuilderHost.tsx',
        text: [
          "import { action, action as named } from '../lib/store';",
          "export const a = action('a', () => ({}));",
          "export const b = named('b', () => ({}));",
        ].join('\n'),
      },
      [
        "app/BuilderHost.tsx:2: makes an action; its slice's actions.ts holds it",
        "app/BuilderHost.tsx:3: makes an action; its slice's actions.ts holds it",
      ],
    ],
    [
      'an action made in an actions.ts',
      {
        path: 'app/actions.ts',
        text: "import { action as a } from '../lib/store';\nexport const x = a('x', () => ({}));",
      },
      [],
    ],
    ['the shell store', { path: 'app/state.ts', text: 'store.update((s) => follow(s, patch));' }, []],
    ['a persistent store', { path: 'stores/buildHistory.ts', text: 'historyStore.update((s) => s);' }, []],
    ['a test', { path: 'app/shell.test.tsx', text: 'services.store.update({ mod });' }, []],
    [
      'calls that are not a patch: no argument, a local helper, a comment',
      {
        path: 'builders/b.tsx',
        text: [
          'controls.update();',
          'const update = (change) => setRecord(change);',
          'update((old) => old);',
          '// store.update({ a: 1 })',
        ].join('\n'),
      },
      [],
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

describe('layeringProblems', () => {
  it.each<[string, Layering, string[]]>([
    ['a table pointing downward only', { lib: [], ui: ['lib'], app: ['ui', 'lib'] }, []],
    [
      'a cycle between two areas',
      { lib: [], build: ['lib', 'runtime'], runtime: ['lib', 'build'] },
      ['a cycle: build → runtime → build'],
    ],
    ['a longer cycle', { a: ['b'], b: ['c'], c: ['a'] }, ['a cycle: a → b → c → a']],
    ['an area importing itself by name', { lib: ['lib'] }, ['a cycle: lib → lib']],
    ['an unknown area', { app: ['desktop'] }, ['app may import desktop, which is not an area']],
  ])('%s', (_label, layering, expected) => {
    expect(layeringProblems(layering)).toEqual(expected);
  });

  it("finds the page's own table acyclic, with every feature kept from every other", () => {
    expect(layeringProblems(MAY_IMPORT)).toEqual([]);
    for (const feature of FEATURES) {
      expect(MAY_IMPORT[feature].filter((area) => (FEATURES as readonly string[]).includes(area))).toEqual([]);
    }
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
