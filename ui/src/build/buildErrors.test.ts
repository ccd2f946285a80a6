import { describe, expect, it } from 'vitest';
import { JarBuildUnavailableError } from './buildClient';
import { buildNextSteps, extractBuildFailureContext, friendlyBuildError } from './buildErrors';
import { formatErrorText, normalizeError } from '../lib/errors';

const err = (message: string, code?: string, details?: string) =>
  new JarBuildUnavailableError(message, { code, details });

describe('normalizeError and formatErrorText', () => {
  it.each([
    [undefined, 'erro desconhecido | name=UnknownError'],
    ['Falha nativa', 'Falha nativa | name=Error'],
    [{ error: 'x', code: 404, status: 'Not Found', hint: '  ' }, 'x | code=404 | status=Not Found | name=Error'],
    [
      new JarBuildUnavailableError('m', { code: 'C', details: 'd' }),
      'm | code=C | details=d | name=JarBuildUnavailableError',
    ],
    [Object.assign(new Error('outer'), { cause: new Error('inner') }), 'outer | cause=inner | name=Error'],
  ])('%j', (value, text) => {
    expect(formatErrorText(normalizeError(value))).toBe(text);
  });
});

describe('extractBuildFailureContext', () => {
  it('reads the main cause and log path out of the " | " text when the record has neither', () => {
    const error = err('A compilação falhou | Causa principal: cannot find symbol | Log completo: C:\\logs\\b.log');
    expect(extractBuildFailureContext(error)).toEqual({ mainCause: 'cannot find symbol', logPath: 'C:\\logs\\b.log' });
  });

  it('prefers the record, reads details first and takes any letter case', () => {
    const error = new JarBuildUnavailableError('x | causa principal: da mensagem', {
      details: 'CAUSA PRINCIPAL: dos detalhes',
      mainCause: 'do registro',
    });
    expect(extractBuildFailureContext(error)).toEqual({ mainCause: 'do registro' });
    expect(
      extractBuildFailureContext(err('x | causa principal: da mensagem', undefined, 'CAUSA PRINCIPAL: dos detalhes')),
    ).toEqual({
      mainCause: 'dos detalhes',
    });
    expect(extractBuildFailureContext('texto sem rótulos')).toEqual({});
  });
});

describe('friendlyBuildError, first rule that holds', () => {
  it.each([
    [err('x', 'JAR_BUILD_QUEUE_FULL'), 'Fila de build cheia. Aguarde alguns instantes e tente novamente.'],
    [err('Fila de build cheia agora'), 'Fila de build cheia. Aguarde alguns instantes e tente novamente.'],
    [err('x', 'JAR_BUILD_UNSUPPORTED_ENV'), 'Build .jar indisponível neste ambiente no momento.'],
    [
      err('tempo limite', 'JAR_BUILD_PREVALIDATION_FAILED'),
      'Pré-validação falhou. Corrija os arquivos obrigatórios/placeholders/versão antes de compilar.',
    ],
    [
      err('exit code 1', 'JAR_BUILD_MAPPING_MISMATCH'),
      'Detectamos incompatibilidade entre os imports Java e o mapeamento Fabric do projeto (Mojang/Yarn).',
    ],
    [err('x', 'JAR_BUILD_EXTERNAL_UNAVAILABLE'), 'Serviço externo de build indisponível no momento.'],
    [err('Falha (status 504).'), 'A compilação demorou além do limite do servidor. Tente novamente.'],
    [err('x', 'JAR_BUILD_JAVA_MISSING'), 'Servidor de build sem Java 21 configurado corretamente.'],
    [
      err("ERROR: JAVA_HOME is not set and no 'java' command"),
      'Servidor de build sem Java 21 configurado corretamente.',
    ],
    [err('Não foi possível iniciar o Gradle'), 'Servidor de build sem Gradle/Wrapper disponível.'],
    [
      err('x', 'JAR_BUILD_GRADLE_FAILED'),
      'A compilação Gradle falhou para este mod. Revise os arquivos e tente novamente.',
    ],
    [err('Permission denied: /var/data/cache'), 'Servidor de build sem permissão de escrita no diretório de cache.'],
    [err('Permission denied: /tmp'), 'Não foi possível compilar o .jar agora. Tente novamente.'],
    // A run that made no jar failed, in both of the native texts that say so.
    [
      err('Build concluído, mas nenhum .jar foi encontrado em build/libs.', 'JAR_BUILD_LOCAL_FAILED'),
      'O build falhou: o Gradle terminou, mas não gerou o .jar do mod em build/libs.',
    ],
    [
      err('O build não gerou o .jar: o Gradle terminou sem erro, mas não criou a pasta /w/build/libs.'),
      'O build falhou: o Gradle terminou, mas não gerou o .jar do mod em build/libs.',
    ],
  ])('%#: %s', (error, text) => {
    expect(friendlyBuildError(error)).toBe(text);
  });
});

describe('buildNextSteps, every rule that holds', () => {
  it('adds the hints of several rules in table order, each once', () => {
    const steps = buildNextSteps(err('tempo limite; exit code 1', 'JAR_BUILD_QUEUE_FULL'), {
      version: '1.21.1',
      desktop: true,
    });
    expect(steps).toEqual([
      'Aguarde alguns segundos e clique em Build novamente.',
      'Tente novamente em alguns instantes.',
      'Se o erro persistir, reduza o mod (menos arquivos) e tente novamente.',
      'Revise o log técnico para identificar o arquivo que falhou.',
      'Corrija o arquivo inválido (JSON/Java/Gradle) e gere novamente.',
    ]);
  });

  it("puts the native summary's hint first among a Gradle failure's steps", () => {
    const text =
      'Falha ao compilar com Gradle (exit code 1). FAILURE: Build failed with an exception. | ' +
      'Causa principal: Caused by: java.lang.OutOfMemoryError: Java heap space | ' +
      'Dica: o Gradle ficou sem memória; aumente org.gradle.jvmargs em gradle.properties. | Log completo: /tmp/a.log';
    expect(
      buildNextSteps(err('Falha ao compilar com Gradle.', 'JAR_BUILD_GRADLE_FAILED', text), {
        version: '1.21.1',
        desktop: true,
      }),
    ).toEqual([
      'O Gradle ficou sem memória; aumente org.gradle.jvmargs em gradle.properties.',
      'Revise o log técnico para identificar o arquivo que falhou.',
      'Corrija o arquivo inválido (JSON/Java/Gradle) e gere novamente.',
    ]);
  });

  it.each([
    [
      err('x', 'JAR_BUILD_PREVALIDATION_FAILED'),
      true,
      [
        'Corrija placeholders não resolvidos (`{{...}}`) e tente novamente.',
        'Confira arquivos obrigatórios: `build.gradle`, `gradle.properties`, `fabric.mod.json`.',
        'Valide compatibilidade da versão selecionada (1.21.4), incluindo estrutura de recipe/recipes.',
      ],
    ],
    [
      err('Java ausente'),
      true,
      [
        'Abra Runtime Java e clique em `Baixar Java 21`.',
        'Ou use `Selecionar pasta do Java` para apontar para um Java 21 x64 válido.',
      ],
    ],
    [err('x', 'JAR_BUILD_JAVA_MISSING'), false, ['Configure Java 21 no ambiente de build e tente novamente.']],
    [
      err('Build .jar indisponível'),
      false,
      ['Tente novamente mais tarde.', 'Verifique se o ambiente de build está ativo e saudável.'],
    ],
    [
      err('Build concluído, mas nenhum .jar foi encontrado em build/libs.', 'JAR_BUILD_LOCAL_FAILED'),
      true,
      [
        'Confira se o build.gradle aplica o plugin do loader (fabric-loom ou NeoForge) e não desliga a tarefa jar.',
        'Se o projeto grava o .jar em outra pasta, deixe a saída em build/libs, onde o build procura o arquivo.',
      ],
    ],
    [
      err('algo estranho'),
      true,
      ['Tente novamente.', 'Revise a versão do Minecraft/loader e os arquivos recém-editados.'],
    ],
  ])('%#', (error, desktop, steps) => {
    expect(buildNextSteps(error, { version: '1.21.4', desktop })).toEqual(steps);
  });
});
