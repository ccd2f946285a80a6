// Checks over a whole mod rather than one file: the consistency between its metadata, classes, assets and
// recipes, the quality score, the nine project tests, the compile simulation and the test report.
import type { ModFilePayload } from '../../bridge/records';
import { isRecord } from '../../lib/json';
import { COLOUR_TEXT } from '../placeholders';
import { javaSyntaxIssues } from './javaSyntax';
import { checkGradleFile, checkJavaSource, checkJsonFile, type StaticCheckSeverity } from './static';

export interface SemanticCheckIssue {
  code: string;
  severity: StaticCheckSeverity;
  file: string;
  message: string;
}

const FABRIC_MOD_JSON = 'src/main/resources/fabric.mod.json';
const CLIENT_SIDE_MARKERS = ['KeyBinding', 'HudElementRegistry', 'ClientModInitializer', 'EntityRendererRegistry'];
const PUBLIC_TYPE =
  /public\s+(?:(?:final|abstract|sealed|non-sealed)\s+)*(?:class|interface|enum|record)\s+([A-Z][A-Za-z0-9_]*)/g;
/** A Kotlin class or object, public unless it says otherwise. */
const KOTLIN_TYPE =
  /^(?!.*\b(?:private|internal)\b)[^\S\n]*(?:[a-z]+\s+)*(?:class|object|interface)\s+([A-Z][A-Za-z0-9_]*)/gm;

/** Resource folders of a mod besides src/main/resources: the usual homes of data-generation output. */
const GENERATED_RESOURCE_ROOTS = ['src/main/generated', 'src/generated/resources', 'src/main/generated/resources'];
const SOURCE_DIR_LINE = /\bsrcDirs?\b[^\n]*/g;
const QUOTED_FOLDER = /["']([^"'$\n]+)["']/g;

/** The resource folders a mod's files may stand in: the default, the generated ones, the build scripts' own. */
export function resourceRoots(files: readonly { path: string; content: string }[]): string[] {
  const roots = new Set(['src/main/resources', ...GENERATED_RESOURCE_ROOTS]);
  for (const file of files) {
    if (!/(?:^|\/)build\.gradle(?:\.kts)?$/.test(file.path)) continue;
    for (const line of file.content.matchAll(SOURCE_DIR_LINE)) {
      for (const folder of line[0].matchAll(QUOTED_FOLDER)) {
        const root = folder[1].replace(/^\.\//, '').replace(/\/+$/, '');
        if (root && !root.includes('://')) roots.add(root);
      }
    }
  }
  return [...roots];
}

/** The class an entrypoint names: a text, or an object with its `value` (a language adapter's form). */
export function entrypointClass(entry: unknown): string | null {
  const value = isRecord(entry) ? entry.value : entry;
  if (typeof value !== 'string' || !value.trim()) return null;
  const owner = value.split('::')[0].trim();
  return owner.slice(Math.max(owner.lastIndexOf('.'), owner.lastIndexOf('$')) + 1) || null;
}

/** Backslashes become "/" and a leading "./" goes. */
export function normalizeModPath(path: string): string {
  return String(path ?? '')
    .replace(/\\/g, '/')
    .replace(/^\.\//, '');
}

function parseJson(text: string): { ok: true; value: unknown } | { ok: false } {
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

export function checkModSemantics(files: readonly ModFilePayload[], loader: string): SemanticCheckIssue[] {
  const normalized = files.map((file) => ({ path: normalizeModPath(file.path), content: String(file.content ?? '') }));
  const byPath = new Map(normalized.map((file) => [file.path, file]));
  const issues: SemanticCheckIssue[] = [];
  const add = (code: string, severity: StaticCheckSeverity, file: string, message: string) =>
    issues.push({ code, severity, file, message });

  const metadataFile = byPath.get(FABRIC_MOD_JSON);
  const metadata = metadataFile ? parseJson(metadataFile.content) : null;
  const meta = metadata?.ok && isRecord(metadata.value) ? metadata.value : null;
  const modid = meta && typeof meta.id === 'string' ? meta.id : null;

  const publicTypes = new Set<string>();
  for (const file of normalized) {
    const pattern = file.path.endsWith('.java') ? PUBLIC_TYPE : file.path.endsWith('.kt') ? KOTLIN_TYPE : null;
    if (!pattern) continue;
    for (const match of file.content.matchAll(pattern)) publicTypes.add(match[1]);
  }

  if (loader === 'Fabric') {
    if (!metadataFile) {
      add('SEM001', 'error', FABRIC_MOD_JSON, 'fabric.mod.json não foi encontrado.');
    } else if (!metadata?.ok) {
      add('SEM002', 'error', FABRIC_MOD_JSON, 'fabric.mod.json existe, mas não é um JSON válido.');
    } else {
      const entrypoints = meta && isRecord(meta.entrypoints) ? meta.entrypoints : {};
      const main = listOf(entrypoints.main);
      const client = listOf(entrypoints.client);
      const server = listOf(entrypoints.server);
      // A mod of one side only starts from that side's entrypoint; a mod of both may start from the two sides'
      // entrypoints instead of a common one.
      const oneSide =
        (meta?.environment === 'client' && client.length > 0) || (meta?.environment === 'server' && server.length > 0);
      const bothSides = client.length > 0 && server.length > 0;
      if (main.length === 0 && !oneSide && !bothSides) {
        add('SEM003', 'warning', FABRIC_MOD_JSON, 'Nenhum entrypoint main foi definido em fabric.mod.json.');
      }
      for (const entry of [...main, ...client]) {
        const name = entrypointClass(entry);
        const text = isRecord(entry) ? String(entry.value ?? '') : String(entry);
        if (name && !publicTypes.has(name)) {
          add(
            'SEM004',
            'warning',
            FABRIC_MOD_JSON,
            `Entrypoint '${text}' não parece corresponder a uma classe Java pública gerada.`,
          );
        }
      }
      const clientSide = normalized.some((file) => CLIENT_SIDE_MARKERS.some((marker) => file.content.includes(marker)));
      if (clientSide && client.length === 0) {
        add(
          'SEM005',
          'warning',
          FABRIC_MOD_JSON,
          'O projeto usa recursos client-side, mas não definiu entrypoint client.',
        );
      }
    }
  }

  if (!modid) return issues;
  const parsedJson = normalized
    .filter((file) => file.path.endsWith('.json'))
    .map((file) => ({ path: file.path, parsed: parseJson(file.content) }))
    .flatMap((file) => (file.parsed.ok ? [{ path: file.path, value: file.parsed.value }] : []));
  const roots = resourceRoots(normalized);
  // Models of the game and of other mods come with them; only the namespaces the mod brings assets for are its own.
  const ownNamespaces = new Set<string>();
  for (const file of normalized) {
    const found = /(?:^|\/)assets\/([^/]+)\//.exec(file.path);
    if (found && found[1] !== 'minecraft') ownNamespaces.add(found[1]);
  }
  const modelPathOf = (model: string) => {
    const colon = model.indexOf(':');
    return `src/main/resources/assets/${model.slice(0, colon)}/models/${model.slice(colon + 1)}.json`;
  };
  // A generated file that a file of the mod's own resources replaces (the same path in a root that is not
  // data-generation output) never reaches the jar: its references are not the mod's.
  const generatedRoots = roots.filter((root) => /(?:^|\/)generated(?:\/|$)/.test(root));
  const ownRoots = roots.filter((root) => !generatedRoots.includes(root));
  const replacedByOwn = (path: string) => {
    const root = generatedRoots.filter((entry) => path.startsWith(`${entry}/`)).sort((a, b) => b.length - a.length)[0];
    if (!root) return false;
    const inside = path.slice(root.length + 1);
    return ownRoots.some((own) => byPath.has(`${own}/${inside}`));
  };
  const modelMissing = (model: string) => {
    const colon = model.indexOf(':');
    if (!ownNamespaces.has(model.slice(0, colon))) return false;
    const inside = `assets/${model.slice(0, colon)}/models/${model.slice(colon + 1)}.json`;
    return !roots.some((root) => byPath.has(`${root}/${inside}`));
  };

  for (const file of parsedJson) {
    if (!file.path.includes(`/assets/${modid}/items/`) || replacedByOwn(file.path)) continue;
    const model = isRecord(file.value) && isRecord(file.value.model) ? file.value.model.model : undefined;
    if (typeof model !== 'string' || !model.includes(':')) continue;
    const target = modelPathOf(model);
    if (modelMissing(model)) {
      add(
        'SEM006',
        'warning',
        file.path,
        `O client item aponta para '${model}', mas o model JSON correspondente não foi encontrado em ${target}.`,
      );
    }
  }

  for (const file of parsedJson) {
    if (!file.path.includes(`/assets/${modid}/blockstates/`) || replacedByOwn(file.path)) continue;
    const variants = isRecord(file.value) && isRecord(file.value.variants) ? file.value.variants : {};
    for (const value of Object.values(variants)) {
      for (const variant of Array.isArray(value) ? value : [value]) {
        const model = isRecord(variant) ? variant.model : undefined;
        if (typeof model !== 'string' || !model.includes(':')) continue;
        const target = modelPathOf(model);
        if (modelMissing(model)) {
          add(
            'SEM007',
            'warning',
            file.path,
            `O blockstate referencia '${model}', mas o model JSON não foi encontrado em ${target}.`,
          );
        }
      }
    }
  }

  for (const file of parsedJson) {
    if (!file.path.includes('/recipe/') && !file.path.includes('/recipes/')) continue;
    const result = isRecord(file.value) && isRecord(file.value.result) ? file.value.result : {};
    const produced = result.id ?? result.item;
    if (typeof produced !== 'string' || !produced.startsWith(`${modid}:`)) continue;
    const name = produced.slice(produced.indexOf(':') + 1);
    const hasAsset = normalized.some((other) => other.path.includes(`/assets/${modid}/`) && other.path.includes(name));
    if (!hasAsset) {
      add(
        'SEM008',
        'info',
        file.path,
        `A receita gera '${produced}', mas não achei assets com o nome '${name}'. Revise se o item/bloco realmente foi criado.`,
      );
    }
  }
  return issues;
}

// ------------------------------------------------------------------------------------------ Quality

export interface CodeQualityReport {
  score: number;
  issues: string[];
  suggestions: string[];
}

const IMPORT_LINE = /import .+;/;
const JAVA_LINE_LIMIT = 500;
const IMPORT_LIMIT = 20;

export function scoreCodeQuality(files: readonly ModFilePayload[]): CodeQualityReport {
  let checks = 0;
  let passed = 0;
  const issues: string[] = [];
  const suggestions: string[] = [];
  const check = (ok: boolean, fail: () => void) => {
    checks += 1;
    if (ok) passed += 1;
    else fail();
  };
  for (const file of files) {
    const content = String(file.content ?? '');
    if (file.path.endsWith('.java')) {
      check(content.includes('//') || content.includes('/*'), () =>
        suggestions.push(`${file.path}: Adicione comentários para melhor documentação`),
      );
      const lines = content.split('\n');
      check(lines.length < JAVA_LINE_LIMIT, () =>
        issues.push(
          `${file.path}: Arquivo muito grande (${lines.length} linhas). Considere dividir em classes menores.`,
        ),
      );
      const imports = lines.filter((line) => IMPORT_LINE.test(line)).length;
      check(imports < IMPORT_LIMIT, () =>
        suggestions.push(`${file.path}: Muitos imports (${imports}). Verifique se todos são necessários.`),
      );
    } else if (file.path.endsWith('.json')) {
      check(parseJson(content).ok, () => issues.push(`${file.path}: JSON inválido`));
    }
  }
  return { score: checks === 0 ? 0 : Math.round((passed / checks) * 100), issues, suggestions };
}

// ------------------------------------------------------------------------------------ Project tests

export type TestCaseSeverity = 'success' | 'warning' | 'error';

export interface TestCaseResult {
  id: string;
  name: string;
  passed: boolean;
  message: string;
  severity: TestCaseSeverity;
}

export const TEST_SUITE_NAME = 'Suite de testes automatizados';

export interface TestSuiteResult {
  name: string;
  tests: TestCaseResult[];
  totalTests: number;
  passedTests: number;
  failedTests: number;
  /** Milliseconds. */
  duration: number;
}

export interface CompileCheckResult {
  success: boolean;
  errors: string[];
  warnings: string[];
  /** Milliseconds. */
  buildTime: number;
  /** Bytes; the simulation leaves it out. */
  jarSize?: number;
  simulated: boolean;
}

const slashed = (path: string) => String(path ?? '').replace(/\\/g, '/');

/** The brackets that do not pair up and the statements without ";" of a Java source, as errors. */
function syntaxOf(text: string): { line: number; severity: StaticCheckSeverity; message: string }[] {
  return javaSyntaxIssues(text).map((fault) => ({ line: fault.line, severity: 'error', message: fault.message }));
}

function buildFileOf(files: readonly ModFilePayload[]): ModFilePayload | undefined {
  return (
    files.find((file) => slashed(file.path) === 'build.gradle') ??
    files.find((file) => slashed(file.path) === 'build.gradle.kts')
  );
}

export function runProjectTests(files: readonly ModFilePayload[], version: string, loader: string): TestSuiteResult {
  const started = performance.now();
  const paths = files.map((file) => slashed(file.path));
  const tests: TestCaseResult[] = [];
  const test = (id: string, name: string, passed: boolean, message: string, severity: TestCaseSeverity) =>
    tests.push({ id, name, passed, message, severity });

  const structure =
    paths.some((p) => p.startsWith('src/main/java')) && paths.some((p) => p.startsWith('src/main/resources'));
  test(
    'structure',
    'Estrutura de diretórios',
    structure,
    structure ? 'Estrutura básica encontrada.' : 'Faltam diretórios essenciais em src/main/java ou src/main/resources.',
    structure ? 'success' : 'error',
  );

  const buildFile = buildFileOf(files);
  test(
    'build_file',
    'Arquivo de build',
    Boolean(buildFile),
    buildFile ? `${buildFile.path} encontrado.` : 'build.gradle/build.gradle.kts ausente.',
    buildFile ? 'success' : 'error',
  );

  const metadata = files.find((file) => file.path.endsWith('fabric.mod.json') || file.path.endsWith('mods.toml'));
  const expected =
    loader === 'Fabric' ? 'src/main/resources/fabric.mod.json' : 'src/main/resources/META-INF/neoforge.mods.toml';
  test(
    'metadata',
    'Metadata do mod',
    Boolean(metadata),
    metadata ? `${metadata.path} encontrado.` : `Metadata ausente. Esperado algo como ${expected}.`,
    metadata ? 'success' : 'error',
  );

  const javaFiles = files.filter((file) => file.path.endsWith('.java'));
  const javaErrors = javaFiles
    .flatMap((file) => [...checkJavaSource(file.content, { gameVersion: version, loader }), ...syntaxOf(file.content)])
    .filter((i) => i.severity === 'error');
  test(
    'java',
    'Validação Java',
    javaErrors.length === 0,
    javaErrors.length === 0
      ? `${javaFiles.length} arquivos Java passaram no lint básico.`
      : `${javaErrors.length} erros Java encontrados.`,
    javaErrors.length === 0 ? 'success' : 'error',
  );

  const jsonFiles = files.filter((file) => file.path.endsWith('.json'));
  const jsonErrors = jsonFiles
    .flatMap((file) => checkJsonFile(file.content, file.path))
    .filter((issue) => issue.severity === 'error');
  test(
    'json',
    'Validação JSON',
    jsonErrors.length === 0,
    jsonErrors.length === 0
      ? `${jsonFiles.length} arquivos JSON válidos.`
      : `${jsonErrors.length} erros JSON encontrados.`,
    jsonErrors.length === 0 ? 'success' : 'error',
  );

  const gradleIssues = buildFile ? checkGradleFile(buildFile.content) : [];
  test(
    'gradle',
    'Boas práticas do Gradle',
    !gradleIssues.some((issue) => issue.severity === 'error'),
    gradleIssues.length === 0
      ? 'Nenhum alerta importante no arquivo de build.'
      : `${gradleIssues.length} alertas encontrados no build.`,
    gradleIssues.length === 0 ? 'success' : 'warning',
  );

  const semantic = checkModSemantics(files, loader);
  const semanticError = semantic.some((issue) => issue.severity === 'error');
  test(
    'semantics',
    'Consistência entre arquivos',
    !semanticError,
    semantic.length === 0
      ? 'Sem problemas semânticos detectados.'
      : `${semantic.length} inconsistências detectadas entre assets, recipes e metadata.`,
    semantic.length === 0 ? 'success' : semanticError ? 'error' : 'warning',
  );

  const pngs = files.filter((file) => file.path.endsWith('.png'));
  const textures = pngs.filter((file) => file.path.includes('/textures/'));
  const placeholders = pngs.filter((file) => COLOUR_TEXT.test(String(file.content ?? '').trim()));
  const texturesPass = textures.length > 0 && placeholders.length === 0;
  test(
    'textures',
    'Texturas',
    texturesPass,
    placeholders.length > 0
      ? `${placeholders.length} arquivos .png são placeholders HEX e não imagens reais.`
      : textures.length > 0
        ? `${textures.length} texturas detectadas.`
        : 'Nenhuma textura encontrada.',
    placeholders.length > 0 ? 'warning' : textures.length > 0 ? 'success' : 'warning',
  );

  const knownVersion = version.startsWith('1.21') || version.startsWith('1.20');
  test(
    'version',
    'Compatibilidade declarada',
    knownVersion,
    `Validação rápida para Minecraft ${version}.`,
    knownVersion ? 'success' : 'warning',
  );

  const passedTests = tests.filter((t) => t.passed).length;
  return {
    name: TEST_SUITE_NAME,
    tests,
    totalTests: tests.length,
    passedTests,
    failedTests: tests.length - passedTests,
    duration: Math.round(performance.now() - started),
  };
}

export function simulateCompile(files: readonly ModFilePayload[], version: string, loader: string): CompileCheckResult {
  const started = performance.now();
  const errors: string[] = [];
  const warnings: string[] = [];
  const buildFile = buildFileOf(files);
  if (!buildFile) {
    errors.push('Arquivo de build não encontrado.');
  } else {
    for (const issue of checkGradleFile(buildFile.content)) {
      (issue.severity === 'error' ? errors : warnings).push(`${buildFile.path}:${issue.line} - ${issue.message}`);
    }
  }
  for (const file of files.filter((f) => f.path.endsWith('.java'))) {
    for (const issue of [
      ...checkJavaSource(file.content, { gameVersion: version, loader }),
      ...syntaxOf(file.content),
    ]) {
      const text = `${file.path}:${issue.line} - ${issue.message}`;
      if (issue.severity === 'error') errors.push(text);
      else if (issue.severity === 'warning') warnings.push(text);
    }
  }
  for (const file of files.filter((f) => f.path.endsWith('.json'))) {
    for (const issue of checkJsonFile(file.content, file.path)) {
      if (issue.severity === 'error') errors.push(`${file.path}:${issue.line} - ${issue.message}`);
    }
  }
  for (const issue of checkModSemantics(files, loader)) {
    (issue.severity === 'error' ? errors : warnings).push(`${issue.file} - ${issue.message}`);
  }
  return {
    success: errors.length === 0,
    errors,
    warnings,
    buildTime: Math.round(performance.now() - started),
    simulated: true,
  };
}

export function buildTestReport(suite: TestSuiteResult, result: CompileCheckResult): string {
  const lines = [
    '# Relatório de testes e compilação',
    '',
    '## Resumo',
    `- **Testes passados**: ${suite.passedTests}/${suite.totalTests}`,
    `- **Compilação**: ${result.success ? '✅ Sem erros bloqueantes na simulação' : '❌ Falhou na simulação'}`,
    `- **Tipo de build**: ${result.simulated ? 'Simulado' : 'Real'}`,
    `- **Tempo**: ${result.buildTime}ms`,
    '',
    '## Testes',
    '',
    ...suite.tests.map((t) => `${t.passed ? '✅' : '❌'} **${t.name}**: ${t.message}`),
  ];
  if (result.errors.length > 0) lines.push('', '## Erros', '', ...result.errors.map((error) => `- ❌ ${error}`));
  if (result.warnings.length > 0) {
    lines.push('', '## Avisos', '', ...result.warnings.map((warning) => `- ⚠️ ${warning}`));
  }
  return lines.map((line) => `${line}\n`).join('');
}
