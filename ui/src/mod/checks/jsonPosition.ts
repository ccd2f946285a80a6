// Where a JSON text first breaks the grammar, as the game's strict reader finds it. Browsers' parsers do not
// all name a position in their messages (WebKit's, in the Linux window, names none).
import { readGameJson } from './gameJson';

/** The character position of the first syntax error, or null when the text is valid JSON. */
export function jsonErrorPosition(text: string): number | null {
  const read = readGameJson(text, 'strict');
  return read.ok ? null : read.position;
}
