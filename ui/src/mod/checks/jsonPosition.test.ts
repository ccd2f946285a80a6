import { describe, expect, it } from 'vitest';
import { jsonErrorPosition } from './jsonPosition';

/** The position V8's parser names for a text it refuses, when it names one. */
function v8Position(text: string): number | null {
  try {
    JSON.parse(text);
    return null;
  } catch (error) {
    const named = /position (\d+)/.exec((error as Error).message);
    return named ? Number(named[1]) : null;
  }
}

describe('jsonErrorPosition', () => {
  it.each<[string, number]>([
    ['{"a":1,}', 7],
    ['[1 2]', 3],
    ['{"a" 1}', 5],
    ['{\n  "type": "x",\n  result: {}\n}', 19],
    ['{"a":"tab\there"}', 9],
    ['{"a":"\\q"}', 7],
    ['{"a":"\\u12G4"}', 10],
    ['[tru]', 4],
    ['[01]', 2],
    ['[1.]', 3],
    ['{"a":1} x', 8],
    ['{"a":-}', 6],
  ])('%j breaks at %d, where V8 says when it names a place', (text, position) => {
    expect(jsonErrorPosition(text)).toBe(position);
    const named = v8Position(text);
    if (named !== null) expect(position).toBe(named);
  });

  it('answers the end for a text cut short, and nothing for valid JSON', () => {
    expect(jsonErrorPosition('{"a": [1, 2')).toBe(11);
    expect(jsonErrorPosition('"open')).toBe(5);
    expect(jsonErrorPosition('')).toBe(0);
    for (const text of ['{}', ' [1, -2.5e3, true, false, null, "\\u00e9\\n"] ', '{"a":{"b":[]}}']) {
      expect(jsonErrorPosition(text)).toBeNull();
    }
  });
});
