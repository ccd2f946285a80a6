// The model JSON rule: off means no check; on, the text must be present and parse.
import { describe, expect, it } from 'vitest';
import { checkModelJson, modelBlocksOutput } from './modelJson';

describe('the model JSON rule', () => {
  const cases: [on: boolean, text: string, valid: boolean | null, message: string][] = [
    [false, '{ broken', null, ''],
    [true, '   ', false, 'Envie ou cole um model JSON 3D para o item.'],
    [true, ' {"parent":"item/generated"} ', true, 'Model JSON válido. O arquivo será gerado automaticamente.'],
    [true, '{"parent":', false, 'Model JSON inválido. Corrija antes de gerar para evitar erro no build.'],
  ];

  it.each(cases)('switch %s, text %j: valid %s', (on, text, valid, message) => {
    const check = checkModelJson(on, text, 'para o item');
    expect(check === null ? null : check.valid).toBe(valid);
    expect(check?.message ?? '').toBe(message);
    expect(modelBlocksOutput(on, text)).toBe(valid === false);
  });
});
