// Reading and writing a gradle.properties text, the one home of both. Reading takes it as simplified Java
// properties (see parseGradleProperties). Setting one key: the first
// "key = value" line (blanks allowed around the key and the "=") gets the new value, a missing key is appended
// as "key=value" on a last line of its own.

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

/** Java-like properties, simplified: one key a line, split at the first ":" or "=", "#" and "!" comments. */
export function parseGradleProperties(text: string | null | undefined): Record<string, string> {
  const properties: Record<string, string> = Object.create(null);
  for (const rawLine of String(text ?? '').split(/\r?\n/)) {
    const line = rawLine.trim();
    if (!line || line.startsWith('#') || line.startsWith('!')) continue;
    const match = /[:=]/.exec(line);
    if (!match || match.index === 0) continue;
    properties[line.slice(0, match.index).trim()] = line.slice(match.index + 1).trim();
  }
  return properties;
}
