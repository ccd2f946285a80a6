// Setting one key of a gradle.properties text: the first "key = value" line (blanks allowed around the key
// and the "=") gets the new value, a missing key is appended as "key=value" on a last line of its own.

import { escapeRegExp } from '../lib/text';

export function gradlePropertyLine(key: string): RegExp {
  return new RegExp(`^([ \\t]*${escapeRegExp(key)}[ \\t]*=[ \\t]*)(.*)$`, 'm');
}

export function setGradleProperty(text: string, key: string, value: string): string {
  const line = gradlePropertyLine(key);
  if (line.test(text)) return text.replace(line, (_all, head: string) => `${head}${value}`);
  const trimmed = text.replace(/\s+$/, '');
  return trimmed ? `${trimmed}\n${key}=${value}` : `${key}=${value}`;
}

export function hasGradleProperty(text: string, key: string): boolean {
  return gradlePropertyLine(key).test(text);
}
