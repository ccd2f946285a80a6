// Turning a failed build into Portuguese: a friendly sentence, the main cause and log path read out of
// the native " | " text, and the next steps the user can take.
import { JAR_BUILD_CODES as C } from './buildClient';
import { normalizeError, type NormalizedError } from '../lib/errors';

interface ErrorLike {
  code?: string;
  message?: string;
  details?: string;
  hint?: string;
  mainCause?: string;
  logPath?: string;
}

function fieldsOf(error: unknown): ErrorLike {
  const normalized: NormalizedError = normalizeError(error);
  const record = (error && typeof error === 'object' ? error : {}) as Record<string, unknown>;
  const textField = (value: unknown) => (typeof value === 'string' && value.trim() ? value : undefined);
  return {
    code: normalized.code,
    message: normalized.message,
    details: normalized.details,
    hint: normalized.hint,
    mainCause: textField(record.mainCause),
    logPath: textField(record.logPath),
  };
}

function haystack(fields: ErrorLike): string {
  return [fields.message, fields.details, fields.hint, fields.code]
    .filter((part) => part)
    .join(' ')
    .toLowerCase();
}

function labelledPart(fields: ErrorLike, label: string): string | undefined {
  const joined = [fields.details, fields.message, fields.hint].filter((part) => part).join(' | ');
  const lowered = label.toLowerCase();
  for (const part of joined.split(' | ')) {
    const trimmed = part.trim();
    if (trimmed.toLowerCase().startsWith(lowered)) {
      const value = trimmed.slice(label.length).trim();
      return value || undefined;
    }
  }
  return undefined;
}

export interface BuildFailureContext {
  mainCause?: string;
  logPath?: string;
}

export function extractBuildFailureContext(error: unknown): BuildFailureContext {
  const fields = fieldsOf(error);
  const context: BuildFailureContext = {};
  const mainCause = fields.mainCause ?? labelledPart(fields, 'Causa principal:');
  const logPath = fields.logPath ?? labelledPart(fields, 'Log completo:');
  if (mainCause) context.mainCause = mainCause;
  if (logPath) context.logPath = logPath;
  return context;
}

interface Rule {
  holds: (code: string, text: string) => boolean;
}

const has =
  (...words: string[]) =>
  (text: string) =>
    words.some((word) => text.includes(word));

const queueFull: Rule['holds'] = (code, text) => code === C.queueFull || has('fila de build cheia')(text);
const mapping: Rule['holds'] = (code, text) => code === C.mappingMismatch || has('mismatch de mapeamento fabric')(text);
const gradleFailed: Rule['holds'] = (code, text) =>
  code === C.jobFailed || code === C.gradleFailed || has('falha ao compilar com gradle', 'exit code')(text);

// Gradle ended without an error, but left no jar where the build takes it from: the build failed all the same.
const noJar: Rule['holds'] = (_code, text) => has('nenhum .jar foi encontrado', 'não gerou o .jar')(text);

const FRIENDLY: [Rule['holds'], string][] = [
  [noJar, 'O build falhou: o Gradle terminou, mas não gerou o .jar do mod em build/libs.'],
  [queueFull, 'Fila de build cheia. Aguarde alguns instantes e tente novamente.'],
  [(code) => code === C.unsupportedEnv, 'Build .jar indisponível neste ambiente no momento.'],
  [
    (code) => code === C.prevalidationFailed,
    'Pré-validação falhou. Corrija os arquivos obrigatórios/placeholders/versão antes de compilar.',
  ],
  [mapping, 'Detectamos incompatibilidade entre os imports Java e o mapeamento Fabric do projeto (Mojang/Yarn).'],
  [(code) => code === C.externalUnavailable, 'Serviço externo de build indisponível no momento.'],
  [
    (code, text) => code === C.jobTimeout || code === C.timeout || has('status 504', 'tempo limite')(text),
    'A compilação demorou além do limite do servidor. Tente novamente.',
  ],
  [
    (code, text) =>
      code === C.javaMissing || has('java_home is not set', "no 'java' command", 'falha ao baixar java 21')(text),
    'Servidor de build sem Java 21 configurado corretamente.',
  ],
  [
    (code, text) =>
      code === C.gradleNotFound ||
      has("no such file or directory: 'gradle'", 'não foi possível iniciar o gradle')(text),
    'Servidor de build sem Gradle/Wrapper disponível.',
  ],
  [gradleFailed, 'A compilação Gradle falhou para este mod. Revise os arquivos e tente novamente.'],
  [
    (_code, text) => text.includes('permission denied') && text.includes('/var/data'),
    'Servidor de build sem permissão de escrita no diretório de cache.',
  ],
];

export const FRIENDLY_BUILD_DEFAULT = 'Não foi possível compilar o .jar agora. Tente novamente.';

export function friendlyBuildError(error: unknown): string {
  const fields = fieldsOf(error);
  const code = fields.code ?? '';
  const text = haystack(fields);
  for (const [holds, friendly] of FRIENDLY) if (holds(code, text)) return friendly;
  return FRIENDLY_BUILD_DEFAULT;
}

export interface NextStepOptions {
  version: string;
  desktop: boolean;
}

export function buildNextSteps(error: unknown, { version, desktop }: NextStepOptions): string[] {
  const fields = fieldsOf(error);
  const code = fields.code ?? '';
  const text = haystack(fields);
  const steps: string[] = [];
  const add = (...hints: string[]) => {
    for (const hint of hints) if (!steps.includes(hint)) steps.push(hint);
  };
  if (noJar(code, text)) {
    add(
      'Confira se o build.gradle aplica o plugin do loader (fabric-loom ou NeoForge) e não desliga a tarefa jar.',
      'Se o projeto grava o .jar em outra pasta, deixe a saída em build/libs, onde o build procura o arquivo.',
    );
  }
  if (queueFull(code, text)) add('Aguarde alguns segundos e clique em Build novamente.');
  if (code === C.timeout || code === C.jobTimeout || has('tempo limite', 'status 504')(text)) {
    add(
      'Tente novamente em alguns instantes.',
      'Se o erro persistir, reduza o mod (menos arquivos) e tente novamente.',
    );
  }
  if (code === C.prevalidationFailed) {
    add(
      'Corrija placeholders não resolvidos (`{{...}}`) e tente novamente.',
      'Confira arquivos obrigatórios: `build.gradle`, `gradle.properties`, `fabric.mod.json`.',
      `Valide compatibilidade da versão selecionada (${version}), incluindo estrutura de recipe/recipes.`,
    );
  }
  if (mapping(code, text)) {
    add(
      'Abra o arquivo citado no erro e substitua imports Yarn/Mojang conforme a sugestão Riziz Arudez.',
      'Se usar Mojang mappings, prefira `net.minecraft.world.item.*` em vez de `net.minecraft.item.*`.',
      'Se usar Yarn mappings, faça o inverso e ajuste os imports para o namespace Yarn.',
    );
  }
  if (gradleFailed(code, text)) {
    // The native summary's hint for a cause it recognised (memory, Java or Gradle version, plugin, download).
    const nativeHint = labelledPart(fields, 'Dica:');
    if (nativeHint) add(nativeHint.charAt(0).toUpperCase() + nativeHint.slice(1));
    add(
      'Revise o log técnico para identificar o arquivo que falhou.',
      'Corrija o arquivo inválido (JSON/Java/Gradle) e gere novamente.',
    );
  }
  if (code === C.javaMissing || has('java_home is not set', "no 'java' command", 'java ausente')(text)) {
    if (desktop) {
      add(
        'Abra Runtime Java e clique em `Baixar Java 21`.',
        'Ou use `Selecionar pasta do Java` para apontar para um Java 21 x64 válido.',
      );
    } else {
      add('Configure Java 21 no ambiente de build e tente novamente.');
    }
  }
  if (code === C.unsupportedEnv || code === C.externalUnavailable || has('build .jar indisponível')(text)) {
    add('Tente novamente mais tarde.', 'Verifique se o ambiente de build está ativo e saudável.');
  }
  if (steps.length === 0) {
    add('Tente novamente.', 'Revise a versão do Minecraft/loader e os arquivos recém-editados.');
  }
  return steps;
}

export function logClientError(context: string, error: unknown, extra: Record<string, unknown> = {}): void {
  console.error(`[${context}]`, { context, ...normalizeError(error), ...extra });
}
