// Where a JSON text first breaks the grammar. Chromium's parser names the position in its message; WebKit's
// (the Linux window) names none, so without this every JSON error there would point at line 1.

const WHITESPACE = new Set([' ', '\t', '\n', '\r']);
const isDigit = (char: string | undefined) => char !== undefined && char >= '0' && char <= '9';
const isHex = (char: string | undefined) => char !== undefined && /^[0-9a-fA-F]$/.test(char);

/** The character position of the first syntax error, or null when the text is valid JSON. */
export function jsonErrorPosition(text: string): number | null {
  let at = 0;
  const fail = (position: number): never => {
    throw position;
  };
  const space = () => {
    while (at < text.length && WHITESPACE.has(text[at])) at++;
  };
  const literal = (word: string) => {
    for (let i = 0; i < word.length; i++) if (text[at + i] !== word[i]) fail(at + i);
    at += word.length;
  };
  const string = () => {
    at++;
    while (at < text.length) {
      const char = text[at];
      if (char === '"') {
        at++;
        return;
      }
      if (char < ' ') fail(at);
      if (char === '\\') {
        const next = text[at + 1];
        if (next === 'u') {
          for (let i = 2; i < 6; i++) if (!isHex(text[at + i])) fail(at + i);
          at += 6;
        } else if (next !== undefined && '"\\/bfnrt'.includes(next)) at += 2;
        else fail(at + 1);
      } else at++;
    }
    fail(at);
  };
  const value = (): void => {
    space();
    const char = text[at];
    if (char === '{') {
      at++;
      space();
      if (text[at] === '}') {
        at++;
        return;
      }
      for (;;) {
        space();
        if (text[at] !== '"') fail(at);
        string();
        space();
        if (text[at] !== ':') fail(at);
        at++;
        value();
        space();
        if (text[at] === ',') at++;
        else if (text[at] === '}') {
          at++;
          return;
        } else fail(at);
      }
    }
    if (char === '[') {
      at++;
      space();
      if (text[at] === ']') {
        at++;
        return;
      }
      for (;;) {
        value();
        space();
        if (text[at] === ',') at++;
        else if (text[at] === ']') {
          at++;
          return;
        } else fail(at);
      }
    }
    if (char === '"') return string();
    if (char === 't') return literal('true');
    if (char === 'f') return literal('false');
    if (char === 'n') return literal('null');
    number();
  };
  const digits = () => {
    if (!isDigit(text[at])) fail(at);
    while (isDigit(text[at])) at++;
  };
  const number = () => {
    if (text[at] === '-') at++;
    if (text[at] === '0') at++;
    else digits();
    if (text[at] === '.') {
      at++;
      digits();
    }
    if (text[at] === 'e' || text[at] === 'E') {
      at++;
      if (text[at] === '+' || text[at] === '-') at++;
      digits();
    }
  };
  try {
    value();
    space();
    if (at < text.length) fail(at);
    return null;
  } catch (position) {
    if (typeof position === 'number') return position;
    throw position;
  }
}
