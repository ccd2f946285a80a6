// JSON as the game reads it. The game's JSON library reads in three ways: strictly (the JSON grammar, the whole
// text), leniently (comments, single quotes, unquoted names and values, ';' and '=' as separators, empty list
// elements, the whole text), and, in the data loaders of older versions, strictly but only the first value,
// ignoring what follows it. Every reading skips a byte-order mark at the start. A file is judged by the readings
// the game uses for it: what the game loads is never refused here, only said with what it tolerated.
import { compareGameVersions } from '../versions';

export type JsonReadMode = 'strict' | 'lenient' | 'first_value';

export type JsonTolerance =
  | 'bom'
  | 'comments'
  | 'single_quotes'
  | 'unquoted_text'
  | 'other_separators'
  | 'empty_elements'
  | 'control_characters'
  | 'escapes'
  | 'trailing_content';

export type JsonReadResult =
  | { ok: true; value: unknown; tolerated: JsonTolerance[]; toleratedAt: number | null }
  | { ok: false; position: number; message: string };

/** What each tolerance is called when the page names it. */
export const TOLERANCE_TEXT: Record<JsonTolerance, string> = {
  bom: 'marca de ordem de bytes (BOM) no início',
  comments: 'comentários',
  single_quotes: 'textos entre aspas simples',
  unquoted_text: 'nomes ou valores sem aspas',
  other_separators: "separadores ';' ou '='",
  empty_elements: 'elementos vazios em listas',
  control_characters: 'caracteres de controle dentro de textos',
  escapes: 'escapes fora do padrão JSON',
  trailing_content: 'conteúdo depois do valor',
};

/** Deeper than this the reading stops: a bound of this reader, far past what any mod's file nests. */
export const MAX_JSON_DEPTH = 1000;

class JsonFault {
  constructor(
    readonly position: number,
    readonly message: string,
  ) {}
}

const WHITESPACE = ' \t\n\r';
/** Characters that end an unquoted name or value of the lenient reading. */
const NOT_LITERAL = '/\\;#={}[]:, \t\f\r\n';

function isDigit(char: string | undefined): boolean {
  return char !== undefined && char >= '0' && char <= '9';
}

class Reader {
  at = 0;
  readonly tolerated = new Set<JsonTolerance>();
  /** Where the reading first tolerated something, if it did. */
  toleratedAt: number | null = null;
  private readonly lenient: boolean;
  private readonly legacy: boolean;

  constructor(
    private readonly text: string,
    mode: JsonReadMode,
  ) {
    this.lenient = mode === 'lenient';
    this.legacy = mode === 'first_value';
    if (text.charCodeAt(0) === 0xfeff) {
      this.tolerate('bom');
      this.at = 1;
    }
  }

  tolerate(what: JsonTolerance, position = this.at): void {
    this.tolerated.add(what);
    if (this.toleratedAt === null) this.toleratedAt = position;
  }

  fail(message: string, position = this.at): never {
    throw new JsonFault(position, message);
  }

  /** Skips white space and, when lenient, comments; answers the next character. */
  space(): string | undefined {
    for (;;) {
      const char = this.text[this.at];
      if (char !== undefined && WHITESPACE.includes(char)) {
        this.at += 1;
        continue;
      }
      if (!this.lenient) return char;
      if (char === '#' || (char === '/' && this.text[this.at + 1] === '/')) {
        this.tolerate('comments');
        const end = this.text.indexOf('\n', this.at);
        this.at = end < 0 ? this.text.length : end + 1;
        continue;
      }
      if (char === '/' && this.text[this.at + 1] === '*') {
        const end = this.text.indexOf('*/', this.at + 2);
        if (end < 0) this.fail('comentário sem fim');
        this.tolerate('comments');
        this.at = end + 2;
        continue;
      }
      return char;
    }
  }

  document(fullText: boolean): unknown {
    const value = this.value(0);
    if (!fullText) {
      if (this.space() !== undefined) this.tolerate('trailing_content');
      return value;
    }
    if (this.space() !== undefined) this.fail('conteúdo depois do valor');
    return value;
  }

  value(depth: number): unknown {
    if (depth >= MAX_JSON_DEPTH) this.fail('aninhamento profundo demais');
    const char = this.space();
    if (char === '{') return this.object(depth);
    if (char === '[') return this.array(depth);
    if (char === '"' || (char === "'" && this.lenient)) return this.string(char);
    if (char === undefined) this.fail('fim do texto onde se esperava um valor');
    return this.literal();
  }

  object(depth: number): Record<string, unknown> {
    const result: Record<string, unknown> = {};
    this.at += 1;
    if (this.space() === '}') {
      this.at += 1;
      return result;
    }
    for (;;) {
      const char = this.space();
      let name: string;
      if (char === '"' || (char === "'" && this.lenient)) name = this.string(char);
      else if (this.lenient && char !== undefined && !NOT_LITERAL.includes(char)) name = this.unquoted();
      else this.fail('esperava um nome entre aspas');
      const separator = this.space();
      if (separator === ':') this.at += 1;
      else if (this.lenient && separator === '=') {
        this.at += this.text[this.at + 1] === '>' ? 2 : 1;
        this.tolerate('other_separators');
      } else this.fail("esperava ':'");
      result[name] = this.value(depth + 1);
      const next = this.space();
      if (next === ',' || (this.lenient && next === ';')) {
        if (next === ';') this.tolerate('other_separators');
        this.at += 1;
      } else if (next === '}') {
        this.at += 1;
        return result;
      } else this.fail("esperava ',' ou '}'");
    }
  }

  array(depth: number): unknown[] {
    const result: unknown[] = [];
    this.at += 1;
    if (this.space() === ']') {
      this.at += 1;
      return result;
    }
    for (;;) {
      const char = this.space();
      if (this.lenient && (char === ',' || char === ';' || char === ']')) {
        // An element left out reads as null, also one before the closing bracket.
        this.tolerate('empty_elements');
        result.push(null);
      } else result.push(this.value(depth + 1));
      const next = this.space();
      if (next === ',' || (this.lenient && next === ';')) {
        if (next === ';') this.tolerate('other_separators');
        this.at += 1;
      } else if (next === ']') {
        this.at += 1;
        return result;
      } else this.fail("esperava ',' ou ']'");
    }
  }

  string(quote: string): string {
    if (quote === "'") this.tolerate('single_quotes');
    this.at += 1;
    let result = '';
    for (;;) {
      const char = this.text[this.at];
      if (char === undefined) this.fail('texto sem aspas de fechamento');
      if (char === quote) {
        this.at += 1;
        return result;
      }
      if (char < ' ') {
        if (!this.lenient && !this.legacy) this.fail('caractere de controle dentro de um texto');
        this.tolerate('control_characters');
      }
      if (char !== '\\') {
        result += char;
        this.at += 1;
        continue;
      }
      const escape = this.text[this.at + 1];
      const simple: Record<string, string> = {
        '"': '"',
        '\\': '\\',
        '/': '/',
        b: '\b',
        f: '\f',
        n: '\n',
        r: '\r',
        t: '\t',
      };
      if (escape !== undefined && escape in simple) {
        result += simple[escape];
        this.at += 2;
      } else if (escape === 'u') {
        for (let i = 2; i < 6; i += 1) {
          if (!/[0-9a-fA-F]/.test(this.text[this.at + i] ?? '')) this.fail('escape \\u incompleto', this.at + i);
        }
        result += String.fromCharCode(Number.parseInt(this.text.slice(this.at + 2, this.at + 6), 16));
        this.at += 6;
      } else if ((this.lenient || this.legacy) && (escape === "'" || escape === '\n')) {
        this.tolerate('escapes');
        result += escape;
        this.at += 2;
      } else this.fail('escape inválido', this.at + 1);
    }
  }

  /** A keyword, a number, or (lenient) an unquoted value. */
  literal(): unknown {
    const start = this.at;
    for (const [word, value] of [
      ['true', true],
      ['false', false],
      ['null', null],
    ] as const) {
      if (this.text.startsWith(word, start) && !this.continuesLiteral(start + word.length)) {
        this.at = start + word.length;
        return value;
      }
    }
    const number = /^-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][-+]?\d+)?/.exec(this.text.slice(start, start + 400));
    if (number && !this.continuesLiteral(start + number[0].length)) {
      this.at = start + number[0].length;
      return Number(number[0]);
    }
    if (this.lenient && !NOT_LITERAL.includes(this.text[start])) return this.unquoted();
    this.fail('valor inválido', this.strictFaultIn(start));
  }

  unquoted(): string {
    const start = this.at;
    while (this.at < this.text.length && !NOT_LITERAL.includes(this.text[this.at])) this.at += 1;
    this.tolerate('unquoted_text', start);
    return this.text.slice(start, this.at);
  }

  private continuesLiteral(position: number): boolean {
    const char = this.text[position];
    return char !== undefined && !NOT_LITERAL.includes(char);
  }

  /** Where a strict reading of a value starting at `start` first breaks the grammar. */
  private strictFaultIn(start: number): number {
    const text = this.text;
    for (const word of ['true', 'false', 'null']) {
      if (text[start] !== word[0]) continue;
      let i = 0;
      while (i < word.length && text[start + i] === word[i]) i += 1;
      return start + i;
    }
    let at = start;
    if (text[at] === '-') at += 1;
    if (!isDigit(text[at])) return at;
    if (text[at] === '0') at += 1;
    else while (isDigit(text[at])) at += 1;
    if (text[at] === '.') {
      at += 1;
      if (!isDigit(text[at])) return at;
      while (isDigit(text[at])) at += 1;
    }
    if (text[at] === 'e' || text[at] === 'E') {
      at += 1;
      if (text[at] === '+' || text[at] === '-') at += 1;
      if (!isDigit(text[at])) return at;
    }
    return at;
  }
}

/** Whether a value holds one nested in MAX_JSON_DEPTH containers or more, which the reader refuses. */
function tooDeep(value: unknown, depth: number): boolean {
  if (depth >= MAX_JSON_DEPTH) return true;
  if (value === null || typeof value !== 'object') return false;
  const members = Array.isArray(value) ? value : Object.values(value);
  for (const member of members) if (tooDeep(member, depth + 1)) return true;
  return false;
}

/**
 * A text in the JSON grammar, read by the engine's own parser, or undefined. Every mode reads such a text alike,
 * tolerating nothing, so a valid file (the usual one, and a large one is checked as the user types) is read
 * at once. A name `__proto__` is left to the reader, which makes the same objects as for any other text.
 */
function standardJson(text: string): { value: unknown } | undefined {
  if (text.includes('__proto__')) return undefined;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return undefined;
  }
  return tooDeep(value, 0) ? undefined : { value };
}

/** Reads a text as the game's JSON library does in one of its modes. */
export function readGameJson(text: string, mode: JsonReadMode): JsonReadResult {
  const source = String(text ?? '');
  const standard = standardJson(source);
  if (standard) return { ok: true, value: standard.value, tolerated: [], toleratedAt: null };
  return readWithReader(source, mode);
}

/** Reads a text with the game-like reader alone (one the engine's parser did not take). */
function readWithReader(source: string, mode: JsonReadMode): JsonReadResult {
  const reader = new Reader(source, mode);
  try {
    const value = reader.document(mode !== 'first_value');
    return { ok: true, value, tolerated: [...reader.tolerated], toleratedAt: reader.toleratedAt };
  } catch (error) {
    if (error instanceof JsonFault) return { ok: false, position: error.position, message: error.message };
    throw error;
  }
}

/**
 * What reads a JSON file of a mod: `lang` the game's translations (read leniently by every version); `data` a
 * data pack file (recipes, loot tables, advancements, tags…); `assets` another resource pack file; `loader`
 * Fabric Loader's fabric.mod.json (its own copy of the library's reader: strict, the first value only);
 * `editor` the settings of an editor, which reads them its own way; `plain` any other JSON, read by the
 * library's defaults (leniently, the whole text), as a mixin configuration is.
 */
export type GameJsonKind = 'lang' | 'data' | 'assets' | 'loader' | 'editor' | 'plain';

export function gameJsonKind(path: string): GameJsonKind {
  const slashed = String(path ?? '')
    .replace(/\\/g, '/')
    .toLowerCase();
  if (/(?:^|\/)\.(?:vscode|idea|devcontainer|fleet|zed)\//.test(slashed) || slashed.endsWith('.code-workspace')) {
    return 'editor';
  }
  if (/(?:^|\/)assets\/[^/]+\/lang\/[^/]+\.json$/.test(slashed)) return 'lang';
  if (/(?:^|\/)data\/[^/]+\/.+\.json$/.test(slashed)) return 'data';
  if (/(?:^|\/)assets\/[^/]+\/.+\.json$/.test(slashed)) return 'assets';
  if (slashed === 'fabric.mod.json' || slashed.endsWith('/fabric.mod.json')) return 'loader';
  return 'plain';
}

/** From this version on the data loaders read strictly, the whole text (the game's own strict reader). */
export const STRICT_DATA_FROM: readonly [number, number, number] = [1, 21, 11];

export type GameJsonVerdict =
  | { verdict: 'read'; value: unknown; tolerated: [] }
  | { verdict: 'tolerated'; value: unknown; tolerated: JsonTolerance[]; at: number }
  | { verdict: 'refused'; position: number; message: string };

/**
 * How the game takes a JSON file of the kind at the version: read as written, read with tolerances (named), or
 * refused. A file is refused only where no reading of it takes it: a data file from 1.21.11 on by the strict
 * reading; before, by neither the lenient one nor the first-value one of the older loaders (the version where
 * one gave way to the other is not pinned down, so both count); an asset by either; a lang or plain file by the
 * lenient one; fabric.mod.json by the first-value one. A refusal names the last reading's fault.
 */
export function judgeGameJson(text: string, kind: GameJsonKind, version: string | null | undefined): GameJsonVerdict {
  const taken = (result: Extract<JsonReadResult, { ok: true }>): GameJsonVerdict =>
    result.tolerated.length === 0
      ? { verdict: 'read', value: result.value, tolerated: [] }
      : { verdict: 'tolerated', value: result.value, tolerated: result.tolerated, at: result.toleratedAt ?? 0 };
  const refused = (result: Extract<JsonReadResult, { ok: false }>): GameJsonVerdict => ({
    verdict: 'refused',
    position: result.position,
    message: result.message,
  });
  const source = String(text ?? '');
  const strict = readGameJson(source, 'strict');
  if (strict.ok) return taken(strict);
  // The engine's parser refused the text already: the other readings are the reader's alone.
  if (kind === 'data' && compareGameVersions(String(version ?? '').trim(), STRICT_DATA_FROM) >= 0) {
    return refused(strict);
  }
  if (kind !== 'loader') {
    const lenient = readWithReader(source, 'lenient');
    if (lenient.ok) return taken(lenient);
    if (kind !== 'data' && kind !== 'assets') return refused(lenient);
  }
  const first = readWithReader(source, 'first_value');
  return first.ok ? taken(first) : refused(first);
}

/** "comentários, marca de ordem de bytes (BOM) no início". */
export function toleranceText(tolerated: readonly JsonTolerance[]): string {
  return tolerated.map((entry) => TOLERANCE_TEXT[entry]).join(', ');
}
