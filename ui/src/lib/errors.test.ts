import { describe, expect, it } from 'vitest';
import { errorText, normalizeError } from './errors';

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
