// The text form of a saved page session (the web variant's autosave and the share link): the JSON
// text, deflated with zlib and written as standard Base64.
import { Inflate, deflate } from 'pako';
import { fromUint8Array, toUint8Array } from 'js-base64';

// A link is outside input: inflating stops past this size instead of filling the page's memory.
export const MAX_SHARED_SESSION_BYTES = 32 * 1024 * 1024;

export function encodeSharedSession(state: unknown): string {
  return fromUint8Array(deflate(new TextEncoder().encode(JSON.stringify(state))));
}

function inflateBounded(compressed: Uint8Array, maxBytes: number): Uint8Array {
  const inflator = new Inflate();
  const chunks: Uint8Array[] = [];
  let total = 0;
  inflator.onData = (chunk: Uint8Array) => {
    total += chunk.length;
    if (total > maxBytes) throw new Error('sessão grande demais');
    chunks.push(chunk);
  };
  inflator.push(compressed, true);
  if (inflator.err || !inflator.ended) throw new Error(inflator.msg || 'sessão incompleta');
  const bytes = new Uint8Array(total);
  let offset = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, offset);
    offset += chunk.length;
  }
  return bytes;
}

/** The session read back; throws on anything that is not such a text. */
export function decodeSharedSession(text: string, maxBytes = MAX_SHARED_SESSION_BYTES): unknown {
  const compressed = toUint8Array(text.trim());
  if (compressed.length === 0) throw new Error('sessão vazia');
  return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(inflateBounded(compressed, maxBytes)));
}
