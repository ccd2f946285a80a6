// @vitest-environment node
// The page's command map and the native command table must name the same commands: a command only
// one side knows is either unreachable or a guaranteed "unknown command" failure at run time.
import { existsSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { DESKTOP_COMMAND_NAMES } from './commands';

const NATIVE_TABLE = fileURLToPath(new URL('../../../src/main/command_table.cpp', import.meta.url));
// Until the table has its own file, its rows (same shape) sit in the command layer.
const NATIVE_TABLE_BEFORE_SPLIT = fileURLToPath(new URL('../../../src/main/command_layer.cpp', import.meta.url));

/** One row per command, each starting with `{"<name>",` on its own line. */
function nativeCommandNames(source: string): string[] {
  return [...source.matchAll(/^\s*\{"([a-z_]+)",/gm)].map((match) => match[1]);
}

describe('nativeCommandNames', () => {
  it('reads the name of each row, not a commented-out row or a brace inside a line', () => {
    const source = [
      'const Table kTable = {',
      '    {"java_status", [](const CommandCall& c) { return status(c); }},',
      '    {"java_select",',
      '     [](const CommandCall& c) { return select(c, "{\\"path\\"}"); }},',
      '    // {"commented_out", ...},',
      '  x = {"not_at_line_start", 1};',
      '};',
    ].join('\n');
    expect(nativeCommandNames(source)).toEqual(['java_status', 'java_select']);
  });
});

describe('the command map against the native table', () => {
  it('names exactly the commands of the native table', () => {
    const file = existsSync(NATIVE_TABLE) ? NATIVE_TABLE : NATIVE_TABLE_BEFORE_SPLIT;
    const native = nativeCommandNames(readFileSync(file, 'utf8'));
    expect(native.length, `no command rows found in ${file}`).toBeGreaterThan(0);
    expect(new Set(native).size, `a command appears twice in ${file}`).toBe(native.length);

    const page = new Set<string>(DESKTOP_COMMAND_NAMES);
    const difference = {
      onlyNative: native.filter((name) => !page.has(name)).sort(),
      onlyPage: [...page].filter((name) => !native.includes(name)).sort(),
    };
    expect(difference, `command names differ between the page and ${file}`).toEqual({ onlyNative: [], onlyPage: [] });
  });
});
