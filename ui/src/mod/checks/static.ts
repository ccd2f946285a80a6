// Single-file static checks that the code viewer runs on the open file on every change: one pass over the
// lines of a Java or Gradle file, one reading of a JSON file as the game reads it.
import { isRecord } from '../../lib/json';
import { isAtLeastVersion } from '../versions';
import { gameJsonKind, judgeGameJson, toleranceText } from './gameJson';

export type StaticCheckSeverity = 'error' | 'warning' | 'info';

export interface StaticCheckIssue {
  /** From 1. */
  line: number;
  /** From 0. */
  column: number;
  severity: StaticCheckSeverity;
  message: string;
  code: string;
}

/** An issue of one line, before it is placed: its line number comes from where the line stands. */
type LineIssue = Omit<StaticCheckIssue, 'line'>;

// Most issues of a Java line follow from its text alone, and an edit changes one line of thousands, so each
// line's text is checked once; the cache starts over when it outgrows a few large files. The class
// declaration and the missing semicolon depend on the lines around, and are checked on every pass.
const JAVA_LINE_CACHE_LIMIT = 20_000;
const javaLineIssues = new Map<string, readonly LineIssue[]>();

/** What a line holds for the context checks: its code without literals and comments, or none. */
interface JavaCodeLine {
  /** Trimmed code, string and character literals emptied, comments removed; empty for none. */
  code: string;
  /** Whether the line starts inside a block comment or a text block (then it is no statement of its own). */
  continued: boolean;
  /** Parentheses open before the line and after it: an annotation's or a call's arguments over lines. */
  parensBefore: number;
  parensAfter: number;
}

function parenBalance(code: string): number {
  let balance = 0;
  for (const char of code) {
    if (char === '(') balance += 1;
    else if (char === ')') balance -= 1;
  }
  return balance;
}

const STRING_OR_CHAR = /"(?:[^"\\\n]|\\.)*"|'(?:[^'\\\n]|\\.)*'/g;

/** Splits the text into code lines, following block comments and text blocks across lines. */
function javaCodeLines(lines: readonly string[]): JavaCodeLine[] {
  let inComment = false;
  let inTextBlock = false;
  let parens = 0;
  return lines.map((raw) => {
    const continued = inComment || inTextBlock;
    let rest = raw;
    let code = '';
    while (rest.length > 0) {
      if (inComment) {
        const close = rest.indexOf('*/');
        if (close < 0) break;
        inComment = false;
        rest = rest.slice(close + 2);
        continue;
      }
      if (inTextBlock) {
        const close = rest.indexOf('"""');
        if (close < 0) break;
        inTextBlock = false;
        code += '""';
        rest = rest.slice(close + 3);
        continue;
      }
      const textBlock = rest.indexOf('"""');
      const block = rest.indexOf('/*');
      const cut = [textBlock, block].filter((at) => at >= 0).sort((a, b) => a - b)[0];
      const head = (cut === undefined ? rest : rest.slice(0, cut)).replace(STRING_OR_CHAR, '""');
      const lineComment = head.indexOf('//');
      if (lineComment >= 0) {
        code += head.slice(0, lineComment);
        break;
      }
      code += head;
      if (cut === undefined) break;
      if (cut === textBlock) {
        inTextBlock = true;
        rest = rest.slice(cut + 3);
      } else {
        inComment = true;
        rest = rest.slice(cut + 2);
      }
    }
    const parensBefore = parens;
    parens = Math.max(0, parens + parenBalance(code));
    return { code: code.trim(), continued, parensBefore, parensAfter: parens };
  });
}

const CLASS_DECLARATION = /\bpublic\s+(?:(?:final|abstract|static|sealed|non-sealed|strictfp)\s+)*class\s+[A-Za-z_$]/;
/**
 * A statement goes on in the next line when its line ends like this: an operator, an opening bracket, a keyword
 * that wants an operand, or a cast, "(float)" or "(List<String>)", which wants the value it casts …
 */
const CONTINUES_AT_END =
  /(?:[-+*/%&|^=<>?:!~.([,{}]|->|\b(?:new|instanceof)|(?<![\w$\])\]]\s*)\(\s*(?:boolean|byte|char|short|int|long|float|double|(?:[a-z_$][\w$]*\.)*[A-Z][\w$]*(?:<[^()]*>)?)(?:\s*\[\s*\])*\s*\))$/;
/** … or the next line starts like this: an operator, a bracket, a separator, or "instanceof". */
const CONTINUES_NEXT = /^(?:[-+*/%&|^=<>?:!~.()[\]{,;]|instanceof\b)/;
const CONTROL_START = /^(?:\}\s*)?(?:if|for|while|else|switch|catch|try|do|case|default|synchronized|finally)\b/;
/** An assignment's "=", compound ones included; "==", "!=", "<=" and ">=" compare. */
const ASSIGNMENT = /(?<![=!<>])=(?!=)/;

function nextCode(codeLines: readonly JavaCodeLine[], from: number): string {
  for (let i = from; i < codeLines.length; i += 1) if (codeLines[i].code) return codeLines[i].code;
  return '';
}

/** A class declaration whose body never opens: a ";" or the end of the text comes before any "{". */
function classNeverOpens(codeLines: readonly JavaCodeLine[], at: number): boolean {
  const first = codeLines[at].code;
  const declared = first.slice(first.search(CLASS_DECLARATION));
  for (let i = at; i < codeLines.length; i += 1) {
    const code = i === at ? declared : codeLines[i].code;
    const brace = code.indexOf('{');
    const semicolon = code.indexOf(';');
    if (brace >= 0 && (semicolon < 0 || brace < semicolon)) return false;
    if (semicolon >= 0) return true;
  }
  return true;
}

function contextIssues(raw: string, codeLines: readonly JavaCodeLine[], index: number): LineIssue[] {
  const issues: LineIssue[] = [];
  const { code, continued, parensBefore, parensAfter } = codeLines[index];
  if (!code || continued) return issues;
  if (CLASS_DECLARATION.test(code) && classNeverOpens(codeLines, index)) {
    issues.push({
      column: 0,
      severity: 'error',
      message: "Declaração de classe deve terminar com '{'",
      code: 'JAVA001',
    });
  }
  if (
    ASSIGNMENT.test(code) &&
    parensBefore === 0 &&
    parensAfter === 0 &&
    !code.includes('@') &&
    !code.endsWith(';') &&
    !CONTINUES_AT_END.test(code) &&
    !CONTROL_START.test(code) &&
    !CONTINUES_NEXT.test(nextCode(codeLines, index + 1))
  ) {
    issues.push({
      column: raw.length,
      severity: 'warning',
      message: 'Possível ponto e vírgula faltando.',
      code: 'JAVA002',
    });
  }
  return issues;
}

/** What the Java checks know of the mod: its game version and loader, when known. */
export interface JavaCheckOptions {
  gameVersion?: string | null;
  loader?: string | null;
}

/** A file of a NeoForge or Forge mod: the mod's loader says so, or the file imports that loader's own API. */
function forgeLineage(text: string, loader: string | null | undefined): boolean {
  const name = String(loader ?? '')
    .trim()
    .toLowerCase();
  return name === 'neoforge' || name === 'forge' || /\bimport\s+net\.(?:neoforged|minecraftforge)\./.test(text);
}

export function checkJavaSource(text: string, options: JavaCheckOptions = {}): StaticCheckIssue[] {
  const issues: StaticCheckIssue[] = [];
  const lines = text.split('\n');
  const codeLines = javaCodeLines(lines);
  // `Identifier.of` exists from 1.21 on; before it `new Identifier(…)` is the one way.
  const version = String(options.gameVersion ?? '').trim();
  const identifierOf = version !== '' && isAtLeastVersion(version, 1, 21);
  const cacheKey = identifierOf ? '1' : '0';
  // The old Forge patterns are valid code of a Forge or NeoForge mod: only a Fabric mod is warned.
  const forge = forgeLineage(text, options.loader);
  lines.forEach((raw, index) => {
    let found = javaLineIssues.get(cacheKey + raw);
    if (!found) {
      found = checkJavaLine(raw, identifierOf);
      if (javaLineIssues.size >= JAVA_LINE_CACHE_LIMIT) javaLineIssues.clear();
      javaLineIssues.set(cacheKey + raw, found);
    }
    for (const issue of contextIssues(raw, codeLines, index)) issues.push({ line: index + 1, ...issue });
    for (const issue of found) if (!(forge && issue.code === 'FORGE001')) issues.push({ line: index + 1, ...issue });
  });
  return issues;
}

/**
 * The old Forge registration: `@ObjectHolder` and `RegistryEvent` as whole names, so NeoForge's own
 * `NewRegistryEvent`, `DataPackRegistryEvent` and the like are none.
 */
const OLD_FORGE_PATTERN = /@ObjectHolder\b|(?<![\w$])RegistryEvent(?![\w$])/;

/** The issues of a line that follow from its text alone. */
function checkJavaLine(raw: string, identifierOf: boolean): LineIssue[] {
  const issues: LineIssue[] = [];
  if (raw.includes('import') && raw.includes('*')) {
    issues.push({ column: 0, severity: 'info', message: 'Evite imports com wildcard (*).', code: 'JAVA003' });
  }
  const identifier = identifierOf ? raw.indexOf('new Identifier(') : -1;
  if (identifier >= 0) {
    issues.push({
      column: identifier,
      severity: 'warning',
      message: 'Em versões novas do Fabric, prefira Identifier.of(...) ou Identifier.fromNamespaceAndPath(...).',
      code: 'FABRIC001',
    });
  }
  // Valid code of a Forge mod, wrong only in a Fabric mod: a warning, since one file does not tell the loader.
  if (OLD_FORGE_PATTERN.test(raw)) {
    issues.push({
      column: 0,
      severity: 'warning',
      message: 'Padrão antigo do Forge detectado. Não use isso para Fabric moderno.',
      code: 'FORGE001',
    });
  }
  return issues;
}

/** Line (from 1) and column (from 0) of a character position in the text. */
function lineAndColumn(text: string, position: number): { line: number; column: number } {
  const before = text.slice(0, Math.max(0, Math.min(position, text.length)));
  const lastBreak = before.lastIndexOf('\n');
  return { line: before.split('\n').length, column: before.length - (lastBreak + 1) };
}

/** Absent, false, 0, an empty text and null all count as missing. */
const missing = (value: unknown) => !value;

const FABRIC_REQUIRED = ['schemaVersion', 'id', 'version', 'name'] as const;
/**
 * A recipe lies in the recipe folder right under a data namespace; data/{ns}/advancement/recipes/ holds the
 * recipe advancements, which are no recipes.
 */
const RECIPE_FILE = /(?:^|\/)data\/[^/]+\/recipes?\//;
/**
 * The game's own recipe types that make an item named by `result`. Other namespaces' types, the special
 * crafting types (food serving, a camouflage, a book) and the trim, which makes no item of its own, are not
 * judged here.
 */
const RECIPE_TYPES_WITH_RESULT = new Set([
  'minecraft:crafting_shaped',
  'minecraft:crafting_shapeless',
  'minecraft:crafting_transmute',
  'minecraft:smelting',
  'minecraft:blasting',
  'minecraft:smoking',
  'minecraft:campfire_cooking',
  'minecraft:stonecutting',
  'minecraft:smithing_transform',
]);

/**
 * A JSON file as the game's reader takes it at the mod's version: JSON000 where no reading of the game takes it,
 * JSON007 (a warning) naming what a reading tolerated. An editor's settings are its own, read with comments and
 * trailing commas: none of the game's business.
 */
export function checkJsonFile(text: string, path: string, options: JavaCheckOptions = {}): StaticCheckIssue[] {
  const kind = gameJsonKind(path);
  if (kind === 'editor') return [];
  const judged = judgeGameJson(text, kind, options.gameVersion);
  if (judged.verdict === 'refused') {
    const where = lineAndColumn(text, judged.position);
    return [{ ...where, severity: 'error', message: `JSON inválido: ${judged.message}.`, code: 'JSON000' }];
  }
  const issues: StaticCheckIssue[] = [];
  const top = (code: string, severity: StaticCheckSeverity, message: string) =>
    issues.push({ line: 1, column: 0, severity, message, code });
  if (judged.verdict === 'tolerated') {
    issues.push({
      ...lineAndColumn(text, judged.at),
      severity: 'warning',
      message: `JSON lido pelo jogo com tolerância a: ${toleranceText(judged.tolerated)}.`,
      code: 'JSON007',
    });
  }
  const json: Record<string, unknown> = isRecord(judged.value) ? judged.value : {};

  if (RECIPE_FILE.test(path)) {
    if (missing(json.type)) top('JSON001', 'error', "Receita deve ter um campo 'type'.");
    if (json.type === 'minecraft:crafting_shaped') {
      if (!Array.isArray(json.pattern)) top('JSON002', 'error', "Receita shaped deve ter array 'pattern'.");
      if (!isRecord(json.key)) top('JSON003', 'error', "Receita shaped deve ter objeto 'key'.");
    }
    if (json.type === 'minecraft:crafting_shapeless' && !Array.isArray(json.ingredients)) {
      top('JSON004', 'error', "Receita shapeless deve ter array 'ingredients'.");
    }
    if (typeof json.type === 'string' && RECIPE_TYPES_WITH_RESULT.has(json.type) && missing(json.result)) {
      top('JSON005', 'error', "Receita deve ter campo 'result'.");
    }
  }
  if (path.endsWith('fabric.mod.json')) {
    for (const field of FABRIC_REQUIRED) {
      if (missing(json[field]))
        top('FABRIC002', 'error', `Campo obrigatório '${field}' está faltando em fabric.mod.json.`);
    }
  }
  return issues;
}

const QUOTED_VERSION = /(["'])[\d.]+\1/;

export function checkGradleFile(text: string): StaticCheckIssue[] {
  const issues: StaticCheckIssue[] = [];
  text.split('\n').forEach((raw, index) => {
    const line = index + 1;
    const trimmed = raw.trim();
    if (trimmed.includes('version') && QUOTED_VERSION.test(trimmed) && !trimmed.includes('minecraft_version')) {
      issues.push({
        line,
        column: 0,
        severity: 'info',
        message: 'Considere mover versões para gradle.properties.',
        code: 'GRADLE001',
      });
    }
    // Loom 0.x's `modCompile`; `modApi`, `modCompileOnly`, `modRuntimeOnly` and `modLocalRuntime` are
    // configurations of today's Loom.
    if (/\bmodCompile\b/.test(trimmed)) {
      issues.push({
        line,
        column: 0,
        severity: 'warning',
        message: "Use 'modImplementation' para Fabric moderno.",
        code: 'GRADLE002',
      });
    }
  });
  return issues;
}

/** The checks that apply to a path, or none for other files. */
export function checkFile(path: string, text: string, options: JavaCheckOptions = {}): StaticCheckIssue[] {
  if (path.endsWith('.java')) return checkJavaSource(text, options);
  if (path.endsWith('.json')) return checkJsonFile(text, path, options);
  if (path.includes('build.gradle') || path.endsWith('.gradle')) return checkGradleFile(text);
  return [];
}
