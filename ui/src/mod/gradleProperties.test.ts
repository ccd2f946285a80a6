// Reading a gradle.properties text.
import { describe, expect, it } from 'vitest';
import { parseGradleProperties } from './gradleProperties';

describe('parseGradleProperties', () => {
  it('parses gradle.properties like the build does', () => {
    expect(
      parseGradleProperties('# c\n! c\n a = 1 \nb:2=3\n=skip\n:skip\nnoseparator\nurl=https://x\na=4\r\n'),
    ).toEqual({ a: '4', b: '2=3', url: 'https://x' });
  });
});
