import { describe, expect, it } from 'vitest';
import { errorMessage, errorText, normalizeError, thrownText } from './errors';

describe('normalizeError and formatErrorText', () => {
  const withCause = Object.assign(new Error('falhou', { cause: new Error('rede') }), { code: 'E1', status: 502 });
  it.each<[string, unknown, string]>([
    ['nothing', undefined, 'erro desconhecido | name=UnknownError'],
    ['a native text', 'Caminho de pasta vazio.', 'Caminho de pasta vazio. | name=Error'],
    ['an error with code, status and cause', withCause, 'falhou | code=E1 | status=502 | cause=rede | name=Error'],
    ['an error without a message', new TypeError(''), 'erro desconhecido | name=TypeError'],
    ['a service body with error', { error: 'limite', status: 429 }, 'limite | status=429 | name=Error'],
    ['a body with only detail', { detail: 'sem acesso', hint: ' ' }, 'sem acesso | name=Error'],
    ['any other object', { a: 1 }, '{"a":1} | name=Error'],
  ])('%s', (_label, value, expected) => {
    expect(errorText(value)).toBe(expected);
  });

  it('keeps numbers and booleans as text and drops blank fields', () => {
    expect(normalizeError({ message: 'x', code: 7, details: true, hint: '   ' })).toEqual({
      name: 'Error',
      message: 'x',
      code: '7',
      details: 'true',
    });
  });
});

describe('errorMessage', () => {
  const cases: Array<[string, unknown, Parameters<typeof errorMessage>[1] | undefined, string]> = [
    ['an Error gives its message', new Error('disco cheio'), 'fixo', 'disco cheio'],
    ['an empty message stays empty', new Error(''), 'fixo', ''],
    ['a thrown text becomes its text by default', 'sem rede', undefined, 'sem rede'],
    ['any other value becomes its text by default', 404, undefined, '404'],
    ['a fixed text replaces anything but an Error', { code: 1 }, 'JSON malformado', 'JSON malformado'],
    ['a thrown text passes through thrownText', 'recusado', thrownText, 'recusado'],
    ['other values have no text through thrownText', { code: 1 }, thrownText, ''],
  ];
  it.each(cases)('%s', (_name, error, otherwise, expected) => {
    expect(otherwise === undefined ? errorMessage(error) : errorMessage(error, otherwise)).toBe(expected);
  });
});
