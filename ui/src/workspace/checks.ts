// Single-file static checks that the code viewer runs on the open file on every change: one pass over the
// lines of a Java or Gradle file, one parse of a JSON file.
import { jsonErrorPosition } from './jsonPosition';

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

// The issues of a Java line follow from its text alone, and an edit changes one line of thousands, so each
// line's text is checked once; the cache starts over when it outgrows a few large files.
const JAVA_LINE_CACHE_LIMIT = 20_000;
const javaLineIssues = new Map<string, readonly LineIssue[]>();

export function checkJavaSource(text: string): StaticCheckIssue[] {
  const issues: StaticCheckIssue[] = [];
  text.split('\n').forEach((raw, index) => {
    let found = javaLineIssues.get(raw);
    if (!found) {
      found = checkJavaLine(raw);
      if (javaLineIssues.size >= JAVA_LINE_CACHE_LIMIT) javaLineIssues.clear();
      javaLineIssues.set(raw, found);
    }
    for (const issue of found) issues.push({ line: index + 1, ...issue });
  });
  return issues;
}

function checkJavaLine(raw: string): LineIssue[] {
  const issues: LineIssue[] = [];
  const trimmed = raw.trim();
  if (raw.includes('public class') && !trimmed.endsWith('{')) {
    issues.push({
      column: 0,
      severity: 'error',
      message: "Declaração de classe deve terminar com '{'",
      code: 'JAVA001',
    });
  }
  if (
    trimmed !== '' &&
    !['//', '/*', '*'].some((start) => trimmed.startsWith(start)) &&
    !['{', '}', ';', ','].some((end) => trimmed.endsWith(end)) &&
    trimmed.includes('=') &&
    !trimmed.includes('@')
  ) {
    issues.push({
      column: raw.length,
      severity: 'warning',
      message: 'Possível ponto e vírgula faltando.',
      code: 'JAVA002',
    });
  }
  if (raw.includes('import') && raw.includes('*')) {
    issues.push({ column: 0, severity: 'info', message: 'Evite imports com wildcard (*).', code: 'JAVA003' });
  }
  const identifier = raw.indexOf('new Identifier(');
  if (identifier >= 0) {
    issues.push({
      column: identifier,
      severity: 'warning',
      message: 'Em versões novas do Fabric, prefira Identifier.of(...) ou Identifier.fromNamespaceAndPath(...).',
      code: 'FABRIC001',
    });
  }
  if (raw.includes('@ObjectHolder') || raw.includes('RegistryEvent')) {
    issues.push({
      column: 0,
      severity: 'error',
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

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const FABRIC_REQUIRED = ['schemaVersion', 'id', 'version', 'name'] as const;

export function checkJsonFile(text: string, path: string): StaticCheckIssue[] {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    // The position the parser names, else the one found by scanning the text (some parsers name none).
    const named = /position\s+(\d+)/.exec(message);
    const position = named ? Number(named[1]) : jsonErrorPosition(text);
    const where = position === null ? { line: 1, column: 0 } : lineAndColumn(text, position);
    return [{ ...where, severity: 'error', message: `JSON inválido: ${message}`, code: 'JSON000' }];
  }
  const issues: StaticCheckIssue[] = [];
  const top = (code: string, severity: StaticCheckSeverity, message: string) =>
    issues.push({ line: 1, column: 0, severity, message, code });
  const json: Record<string, unknown> = isRecord(parsed) ? parsed : {};

  if (path.includes('/recipe/') || path.includes('/recipes/')) {
    if (missing(json.type)) top('JSON001', 'error', "Receita deve ter um campo 'type'.");
    if (json.type === 'minecraft:crafting_shaped') {
      if (!Array.isArray(json.pattern)) top('JSON002', 'error', "Receita shaped deve ter array 'pattern'.");
      if (!isRecord(json.key)) top('JSON003', 'error', "Receita shaped deve ter objeto 'key'.");
    }
    if (json.type === 'minecraft:crafting_shapeless' && !Array.isArray(json.ingredients)) {
      top('JSON004', 'error', "Receita shapeless deve ter array 'ingredients'.");
    }
    if (missing(json.result)) top('JSON005', 'error', "Receita deve ter campo 'result'.");
  }
  if (path.includes('/models/') && !missing(json.parent) && !String(json.parent).includes(':')) {
    top('JSON006', 'warning', "Parent model deve incluir namespace, por exemplo 'minecraft:item/generated'.");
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
    if (trimmed.includes('modCompile') || trimmed.includes('modApi')) {
      issues.push({
        line,
        column: 0,
        severity: 'warning',
        message: "Use 'modImplementation' para Fabric moderno.",
        code: 'GRADLE002',
      });
    }
    if (trimmed.includes('mappings "net.fabricmc:yarn:')) {
      issues.push({
        line,
        column: 0,
        severity: 'info',
        message: 'Para os templates atuais, considere loom.officialMojangMappings() em vez de Yarn fixo.',
        code: 'GRADLE003',
      });
    }
  });
  return issues;
}

/** The checks that apply to a path, or none for other files. */
export function checkFile(path: string, text: string): StaticCheckIssue[] {
  if (path.endsWith('.java')) return checkJavaSource(text);
  if (path.endsWith('.json')) return checkJsonFile(text, path);
  if (path.includes('build.gradle') || path.endsWith('.gradle')) return checkGradleFile(text);
  return [];
}
