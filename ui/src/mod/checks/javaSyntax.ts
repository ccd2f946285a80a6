// The Java syntax faults that a look at the tokens shows for sure: brackets that do not pair up, and a
// statement that ends at a block's "}" without its ";" (`return x }`, `doIt() }`). Comments, string and
// character literals and text blocks are read as the compiler reads them, so a brace inside them is none.

export interface JavaSyntaxIssue {
  /** From 1. */
  line: number;
  /** From 0. */
  column: number;
  kind: 'unbalanced' | 'missing_semicolon';
  message: string;
}

interface Token {
  text: string;
  line: number;
  column: number;
  /** Where the token ends: its line and the column after its last character. */
  endLine: number;
  endColumn: number;
}

const PUNCTUATION = ['->', '::', '(', ')', '[', ']', '{', '}', ';', ',', '=', '@', '.', ':', '<', '>'];

/** The tokens that matter here: words, literals (as one token each) and punctuation; none when a literal never closes. */
function tokenize(text: string): Token[] | null {
  const tokens: Token[] = [];
  let line = 1;
  let column = 0;
  let i = 0;
  const advance = (to: number) => {
    for (; i < to; i += 1) {
      if (text[i] === '\n') {
        line += 1;
        column = 0;
      } else {
        column += 1;
      }
    }
  };
  while (i < text.length) {
    const char = text[i];
    if (char === '\n' || char === ' ' || char === '\t' || char === '\r' || char === '\f') {
      advance(i + 1);
      continue;
    }
    if (text.startsWith('//', i)) {
      const end = text.indexOf('\n', i);
      advance(end < 0 ? text.length : end);
      continue;
    }
    if (text.startsWith('/*', i)) {
      const end = text.indexOf('*/', i + 2);
      if (end < 0) return null;
      advance(end + 2);
      continue;
    }
    const startLine = line;
    const startColumn = column;
    let end: number;
    if (text.startsWith('"""', i)) {
      let j = i + 3;
      for (;;) {
        const close = text.indexOf('"""', j);
        if (close < 0) return null;
        let backslashes = 0;
        for (let k = close - 1; k >= 0 && text[k] === '\\'; k -= 1) backslashes += 1;
        if (backslashes % 2 === 0) {
          end = close + 3;
          break;
        }
        j = close + 1;
      }
    } else if (char === '"' || char === "'") {
      let j = i + 1;
      while (j < text.length && text[j] !== char && text[j] !== '\n') j += text[j] === '\\' ? 2 : 1;
      if (text[j] !== char) return null;
      end = j + 1;
    } else if (/[A-Za-z0-9_$]/.test(char)) {
      let j = i + 1;
      while (j < text.length && /[A-Za-z0-9_$]/.test(text[j])) j += 1;
      end = j;
    } else {
      const mark = PUNCTUATION.find((entry) => text.startsWith(entry, i));
      end = i + (mark ? mark.length : 1);
    }
    const value = text.slice(i, end);
    advance(end);
    tokens.push({ text: value, line: startLine, column: startColumn, endLine: line, endColumn: column });
  }
  return tokens;
}

const OPENERS: ReadonlyMap<string, string> = new Map([
  ['(', ')'],
  ['[', ']'],
  ['{', '}'],
]);
const CLOSERS: ReadonlyMap<string, string> = new Map([
  [')', '('],
  [']', '['],
  ['}', '{'],
]);

/** The tokens before which a "{" opens an array initializer or an annotation's value list, not a block. */
const INITIALIZER_AFTER = new Set(['=', ']', ',', '(']);
/** Statements that need their ";" before the "}" that closes the block. */
const JUMP_STATEMENTS = new Set(['return', 'throw', 'break', 'continue', 'yield']);

type BraceKind = 'block' | 'initializer' | 'enum';

/**
 * The syntax faults of a Java source: the first bracket that does not pair up (then nothing more, since
 * the rest no longer reads), or every statement left without its ";" before a block's "}".
 */
export function javaSyntaxIssues(text: string): JavaSyntaxIssue[] {
  const tokens = tokenize(String(text ?? ''));
  // A literal or comment that never closes is the compiler's to name; nothing after it reads.
  if (!tokens) return [];
  const stack: { token: Token; index: number; kind: BraceKind }[] = [];
  for (let index = 0; index < tokens.length; index += 1) {
    const token = tokens[index];
    if (OPENERS.has(token.text)) {
      let kind: BraceKind = 'block';
      if (token.text === '{') {
        const before = tokens[index - 1]?.text ?? '';
        const enclosing = stack[stack.length - 1];
        if (INITIALIZER_AFTER.has(before) || (before === '{' && enclosing?.kind === 'initializer')) {
          kind = 'initializer';
        } else if (isEnumBody(tokens, index)) {
          kind = 'enum';
        }
      }
      stack.push({ token, index, kind });
    } else if (CLOSERS.has(token.text)) {
      const open = stack.pop();
      if (!open || open.token.text !== CLOSERS.get(token.text)) {
        return [
          {
            line: token.line,
            column: token.column,
            kind: 'unbalanced',
            message: open
              ? `'${token.text}' fecha '${open.token.text}' aberto na linha ${open.token.line}.`
              : `'${token.text}' sem abertura correspondente.`,
          },
        ];
      }
    }
  }
  if (stack.length > 0) {
    const open = stack[stack.length - 1].token;
    return [
      {
        line: open.line,
        column: open.column,
        kind: 'unbalanced',
        message: `'${open.text}' nunca é fechado.`,
      },
    ];
  }
  return missingSemicolons(tokens);
}

/** Whether the "{" at `index` opens an enum's body: `enum Name … {` with no other brace between. */
function isEnumBody(tokens: readonly Token[], index: number): boolean {
  for (let i = index - 1; i >= 0 && i >= index - 64; i -= 1) {
    const text = tokens[i].text;
    if (text === 'enum') return true;
    if (text === '{' || text === '}' || text === ';' || text === ')' || text === '=') return false;
  }
  return false;
}

function missingSemicolons(tokens: readonly Token[]): JavaSyntaxIssue[] {
  const issues: JavaSyntaxIssue[] = [];
  const kinds: BraceKind[] = [];
  let parens = 0;
  const issueAt = (token: Token): JavaSyntaxIssue => ({
    line: token.endLine,
    column: token.endColumn,
    kind: 'missing_semicolon',
    message: "Falta ';' antes de '}'.",
  });
  for (let index = 0; index < tokens.length; index += 1) {
    const token = tokens[index];
    const previous = tokens[index - 1];
    if (token.text === '(' || token.text === '[') parens += 1;
    else if (token.text === ')' || token.text === ']') parens -= 1;
    else if (token.text === '{') {
      const before = previous?.text ?? '';
      const enclosing = kinds[kinds.length - 1];
      kinds.push(
        INITIALIZER_AFTER.has(before) || (before === '{' && enclosing === 'initializer')
          ? 'initializer'
          : isEnumBody(tokens, index)
            ? 'enum'
            : 'block',
      );
    } else if (token.text === '}') {
      const kind = kinds.pop();
      // `doIt() }`: a call ends the block's last statement; in an initializer or an enum's constants it is an element.
      if (kind === 'block' && parens === 0 && previous?.text === ')' && statementCall(tokens, index - 1)) {
        issues.push(issueAt(previous));
      }
    }
    if (JUMP_STATEMENTS.has(token.text) && startsStatement(tokens, index)) {
      const end = statementEnd(tokens, index);
      if (end !== null && tokens[end].text === '}') issues.push(issueAt(tokens[end - 1]));
    }
  }
  return issues;
}

/** Whether the token at `index` begins a statement: after "{", "}", ";", "->" or a label's or case's ":". */
function startsStatement(tokens: readonly Token[], index: number): boolean {
  const before = tokens[index - 1]?.text;
  if (before === undefined) return false;
  if (before === '{' || before === '}' || before === ';' || before === '->' || before === ':') {
    // `yield` and the rest are words too: `int yield = 1;` reads as a name, so a word must follow or the ";".
    const next = tokens[index + 1]?.text;
    return next !== '=' && next !== '(' && next !== '.' && next !== ',' && next !== ')';
  }
  return false;
}

/**
 * The index of the ";" or "}" that ends the statement starting at `index` at its own depth; none when the
 * text ends first. Brackets opened inside the statement (a lambda's body, an anonymous class) are skipped.
 */
function statementEnd(tokens: readonly Token[], index: number): number | null {
  let depth = 0;
  for (let i = index + 1; i < tokens.length; i += 1) {
    const text = tokens[i].text;
    if (OPENERS.has(text)) depth += 1;
    else if (CLOSERS.has(text)) {
      if (depth === 0) return text === '}' ? i : null;
      depth -= 1;
    } else if (text === ';' && depth === 0) return i;
  }
  return null;
}

/**
 * Whether the ")" at `index` ends a call that stands as a statement: its "(" follows a name, and what comes
 * before that call chain starts a statement ("{", ";", "}", "->" or ":"), so it is no condition of `if`,
 * `while`, `for`, `switch`, `catch` or `synchronized`, and no annotation.
 */
function statementCall(tokens: readonly Token[], index: number): boolean {
  let depth = 0;
  let i = index;
  for (; i >= 0; i -= 1) {
    const text = tokens[i].text;
    if (text === ')' || text === ']') depth += 1;
    else if (text === '(' || text === '[') {
      depth -= 1;
      if (depth === 0) break;
    }
  }
  if (i <= 0) return false;
  const callee = tokens[i - 1];
  if (!/^[A-Za-z_$][A-Za-z0-9_$]*$/.test(callee.text)) return false;
  if (['if', 'while', 'for', 'switch', 'catch', 'synchronized', 'try', 'return', 'throw'].includes(callee.text)) {
    return false;
  }
  // Walk back over the chain: names, ".", "::", calls' arguments and "new".
  let j = i - 2;
  while (j >= 0) {
    const text = tokens[j].text;
    if (text === '.' || text === '::' || text === 'new' || /^[A-Za-z_$][A-Za-z0-9_$]*$/.test(text)) {
      j -= 1;
      continue;
    }
    if (text === ')' || text === ']') {
      let inner = 0;
      for (; j >= 0; j -= 1) {
        const t = tokens[j].text;
        if (t === ')' || t === ']') inner += 1;
        else if (t === '(' || t === '[') {
          inner -= 1;
          if (inner === 0) break;
        }
      }
      j -= 1;
      continue;
    }
    break;
  }
  const before = j >= 0 ? tokens[j].text : '';
  if (before === '@' || (j >= 1 && tokens[j - 1]?.text === '@')) return false;
  return before === '{' || before === ';' || before === '}' || before === '->' || before === ':';
}
