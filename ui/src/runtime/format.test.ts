import { describe, expect, it } from 'vitest';
import { logPathUrl } from '../bridge/logPaths';
import { formatEta } from '../lib/format';
import { formatBytes, javaFailureHints, javaStatusColour } from './format';

describe('formatters', () => {
  it.each([
    [null, '--:--'],
    [Number.NaN, '--:--'],
    [Number.POSITIVE_INFINITY, '--:--'],
    [-5, '0:00'],
    [59.6, '1:00'],
    [518, '8:38'],
    [3725, '62:05'],
  ])('ETA %j → %s', (seconds, text) => {
    expect(formatEta(seconds)).toBe(text);
  });

  it.each([
    [undefined, '0 B'],
    [0, '0 B'],
    [-1, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1_572_864, '1.5 MB'],
    [5 * 1024 ** 4, '5120.0 GB'],
  ])('bytes %j → %s', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });

  it('colours the Java status', () => {
    expect(['ready', 'invalid', 'missing', undefined].map(javaStatusColour)).toEqual(['green', 'amber', 'red', 'red']);
  });

  it.each([
    ['C:\\logs\\run.log', 'file:///C:/logs/run.log'],
    ['/tmp/run.log', 'file:///tmp/run.log'],
    ['d:/x.log', 'file:///d:/x.log'],
  ])('log URL of %s', (path, url) => {
    expect(logPathUrl(path)).toBe(url);
  });
});

describe('javaFailureHints', () => {
  it('follows the rule order, each hint once', () => {
    expect(javaFailureHints('Checksum SHA-256 diferente; versão 17 encontrada')).toEqual([
      'Tente baixar novamente o Java 21 oficial.',
      'Se persistir, verifique conexão/proxy/firewall e tente outra rede.',
      'Selecione um Java 21 x64 válido.',
      'Se não tiver, clique em `Baixar Java 21`.',
    ]);
  });

  it.each([
    [
      'Host de download não permitido: example.org',
      ['Não use URL custom de Java. Use apenas o botão `Baixar Java 21` do app.'],
    ],
    [
      { message: 'falhou', code: 'AUTHENTICODE' },
      [
        'Baixe novamente pelo fluxo oficial do app.',
        'Ou selecione manualmente uma instalação Temurin/Adoptium 21 x64 assinada.',
      ],
    ],
    [
      new Error('rede caiu'),
      ['Tente novamente o download do Java 21.', 'Ou selecione manualmente a pasta de um Java 21 x64 já instalado.'],
    ],
  ])('%j', (error, hints) => {
    expect(javaFailureHints(error)).toEqual(hints);
  });
});
