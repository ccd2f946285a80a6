// The part of TOML a mod metadata file (META-INF/neoforge.mods.toml, mods.toml) uses, read as the loader's
// reader takes it: the keys before the first table, `[table]` and `[[array of tables]]` headers, and values
// that are strings (basic, literal, multi-line), booleans, numbers or one-line arrays. A value of any other
// form reads as `undefined`, so a check never judges what it could not read.

export type TomlValue = string | boolean | number | TomlValue[];

export interface TomlTable {
  /** The header's name as written, dotted parts joined by "." (`dependencies.${mod_id}`). */
  name: string;
  /** True for `[[name]]`. */
  array: boolean;
  values: Record<string, TomlValue | undefined>;
}

export interface ModsToml {
  /** The keys before the first header. */
  top: Record<string, TomlValue | undefined>;
  tables: TomlTable[];
}

const BARE_KEY = /^[A-Za-z0-9_-]+$/;

function unescapeBasic(text: string): string {
  return text.replace(/\\(u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|.)/g, (_match, escape: string) => {
    switch (escape[0]) {
      case 'n':
        return '\n';
      case 't':
        return '\t';
      case 'r':
        return '\r';
      case 'b':
        return '\b';
      case 'f':
        return '\f';
      case 'u':
      case 'U': {
        const code = Number.parseInt(escape.slice(1), 16);
        return code <= 0x10ffff ? String.fromCodePoint(code) : `\\${escape}`;
      }
      default:
        return escape;
    }
  });
}

/** A key (bare, quoted or dotted) as its parts joined by "."; none when it is no key. */
function readKey(text: string): string | null {
  const parts: string[] = [];
  let rest = text.trim();
  while (rest.length > 0) {
    let part: string;
    if (rest.startsWith('"') || rest.startsWith("'")) {
      const close = rest.indexOf(rest[0], 1);
      if (close < 0) return null;
      part = rest.slice(1, close);
      rest = rest.slice(close + 1).trim();
    } else {
      const dot = rest.indexOf('.');
      part = (dot < 0 ? rest : rest.slice(0, dot)).trim();
      // `${mod_id}` of a template is kept as written: the build fills it in.
      if (!BARE_KEY.test(part) && !/^\$\{[A-Za-z0-9_.-]+\}$/.test(part)) return null;
      rest = dot < 0 ? '' : rest.slice(dot);
    }
    parts.push(part);
    if (rest.startsWith('.')) rest = rest.slice(1).trim();
    else if (rest.length > 0) return null;
  }
  return parts.length > 0 ? parts.join('.') : null;
}

interface Scan {
  value: TomlValue | undefined;
  /** Where the value ends in the text. */
  end: number;
}

/** One value starting at `at` (blanks skipped). */
function readValue(text: string, at: number): Scan {
  let i = at;
  while (text[i] === ' ' || text[i] === '\t') i += 1;
  for (const quote of ['"""', "'''"]) {
    if (text.startsWith(quote, i)) {
      const close = text.indexOf(quote, i + 3);
      if (close < 0) return { value: undefined, end: text.length };
      let body = text.slice(i + 3, close);
      if (body.startsWith('\r\n')) body = body.slice(2);
      else if (body.startsWith('\n')) body = body.slice(1);
      return { value: quote === '"""' ? unescapeBasic(body) : body, end: close + 3 };
    }
  }
  if (text[i] === '"') {
    let j = i + 1;
    while (j < text.length && text[j] !== '"' && text[j] !== '\n') j += text[j] === '\\' ? 2 : 1;
    if (text[j] !== '"') return { value: undefined, end: j };
    return { value: unescapeBasic(text.slice(i + 1, j)), end: j + 1 };
  }
  if (text[i] === "'") {
    const close = text.indexOf("'", i + 1);
    const line = text.indexOf('\n', i);
    if (close < 0 || (line >= 0 && line < close)) return { value: undefined, end: line < 0 ? text.length : line };
    return { value: text.slice(i + 1, close), end: close + 1 };
  }
  if (text[i] === '[') {
    const items: TomlValue[] = [];
    let j = i + 1;
    for (;;) {
      while (j < text.length && /[\s,]/.test(text[j])) j += 1;
      if (text[j] === '#') {
        const line = text.indexOf('\n', j);
        j = line < 0 ? text.length : line;
        continue;
      }
      if (text[j] === ']') return { value: items, end: j + 1 };
      if (j >= text.length) return { value: undefined, end: j };
      const item = readValue(text, j);
      if (item.value === undefined) return { value: undefined, end: item.end };
      items.push(item.value);
      j = item.end;
    }
  }
  const line = text.indexOf('\n', i);
  const raw = text
    .slice(i, line < 0 ? text.length : line)
    .replace(/#.*$/, '')
    .trim();
  const end = i + raw.length;
  if (raw === 'true' || raw === 'false') return { value: raw === 'true', end };
  if (/^[+-]?(?:\d[\d_]*)(?:\.\d[\d_]*)?(?:[eE][+-]?\d+)?$/.test(raw)) {
    return { value: Number(raw.replace(/_/g, '')), end };
  }
  return { value: undefined, end };
}

/** Reads a metadata file; inline tables, dates and other forms read as `undefined` values. */
export function readModsToml(text: string): ModsToml {
  const source = String(text ?? '').replace(/^\uFEFF/, '');
  const result: ModsToml = { top: Object.create(null) as ModsToml['top'], tables: [] };
  let values = result.top;
  let i = 0;
  while (i < source.length) {
    const lineEnd = source.indexOf('\n', i);
    const line = source.slice(i, lineEnd < 0 ? source.length : lineEnd);
    const trimmed = line.trim();
    if (trimmed === '' || trimmed.startsWith('#')) {
      i = lineEnd < 0 ? source.length : lineEnd + 1;
      continue;
    }
    const header = /^\[(\[?)([^\]]*)\](\]?)\s*(?:#.*)?$/.exec(trimmed);
    if (header && (header[1] === '[') === (header[3] === ']')) {
      const name = readKey(header[2]);
      const table: TomlTable = {
        name: name ?? header[2].trim(),
        array: header[1] === '[',
        values: Object.create(null) as TomlTable['values'],
      };
      result.tables.push(table);
      values = table.values;
      i = lineEnd < 0 ? source.length : lineEnd + 1;
      continue;
    }
    const equals = findKeyEnd(line);
    if (equals < 0) {
      i = lineEnd < 0 ? source.length : lineEnd + 1;
      continue;
    }
    const key = readKey(line.slice(0, equals));
    const scan = readValue(source, i + equals + 1);
    if (key !== null) values[key] = scan.value;
    const next = source.indexOf('\n', scan.end);
    i = next < 0 ? source.length : next + 1;
  }
  return result;
}

/** The "=" that ends a line's key (quoted keys may hold one), or -1. */
function findKeyEnd(line: string): number {
  let quote: string | null = null;
  for (let i = 0; i < line.length; i += 1) {
    const char = line[i];
    if (quote) {
      if (char === quote) quote = null;
    } else if (char === '"' || char === "'") {
      quote = char;
    } else if (char === '=') {
      return i;
    } else if (char === '#') {
      return -1;
    }
  }
  return -1;
}

/** The tables of one name, in order (`[[mods]]`, `[[mixins]]`). */
export function tablesNamed(toml: ModsToml, name: string): TomlTable[] {
  return toml.tables.filter((table) => table.name === name);
}
