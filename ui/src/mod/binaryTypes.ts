// Files that a mod folder holds as bytes: they travel as Base64 between the page and the native side, are
// written to disk decoded, and are never searched, checked or edited as text. A binary type is known by its
// extension; any other file travels so when its content is a Base64 data URL (the native side sends a file
// whose bytes are no UTF-8 text that way, whatever its name).

/** Extensions (lower case, without the dot) of the binary types, the same table the native side uses. */
export const BINARY_FILE_EXTENSIONS: ReadonlySet<string> = new Set([
  // images
  'png',
  'jpg',
  'jpeg',
  'gif',
  'webp',
  'ico',
  'bmp',
  'psd',
  // sounds
  'ogg',
  'mp3',
  'wav',
  'flac',
  // fonts
  'ttf',
  'otf',
  'woff',
  'woff2',
  // Java archives and classes (a mod's own gradle/wrapper/gradle-wrapper.jar among them)
  'jar',
  'class',
  // structures and schematics
  'nbt',
  'schem',
  'schematic',
  'litematic',
  // archives
  'zip',
  'gz',
  'tar',
]);

/**
 * The extension of the path's last component (trailing separators dropped), lower-cased; empty for none or
 * for a name like ".gitignore".
 */
export function fileExtension(path: string): string {
  const slashed = String(path ?? '')
    .replace(/\\/g, '/')
    .replace(/\/+$/, '');
  const name = slashed.slice(slashed.lastIndexOf('/') + 1);
  const dot = name.lastIndexOf('.');
  return dot <= 0 ? '' : name.slice(dot + 1).toLowerCase();
}

export function isBinaryFilePath(path: string): boolean {
  return BINARY_FILE_EXTENSIONS.has(fileExtension(path));
}

/** True when the content says of itself that it is Base64 bytes: a data URL whose header ends in ";base64". */
export function isBase64DataUrl(content: unknown): boolean {
  if (typeof content !== 'string' || !content.startsWith('data:')) return false;
  const comma = content.indexOf(',');
  return comma >= 0 && content.slice(0, comma).endsWith(';base64');
}

/** True when the file's content is its bytes in Base64: a binary type, or a Base64 data URL. */
export function isBinaryFile(file: { path: string; content: unknown }): boolean {
  return isBinaryFilePath(file.path) || isBase64DataUrl(file.content);
}

/** The Base64 text of a binary file's content: a "data:...," prefix and all white space dropped. */
export function binaryContentBase64(content: string): string {
  const text = content.startsWith('data:') ? content.slice(content.indexOf(',') + 1) : content;
  return text.replace(/\s+/g, '');
}

/** How many bytes a binary file's content holds. */
export function binaryContentSize(content: string): number {
  const text = binaryContentBase64(String(content ?? ''));
  const padding = text.endsWith('==') ? 2 : text.endsWith('=') ? 1 : 0;
  return Math.max(0, Math.floor((text.length * 3) / 4) - padding);
}

/** True when `line` (a file's first line) is an interpreter line: "#!", spaces or tabs, then an absolute path. */
function isInterpreterLine(line: string): boolean {
  // The path runs to the first white space; the characters in it are printable.
  const match = /^#![ \t]*(\/[^ \t\r\n]*)/.exec(line);
  // eslint-disable-next-line no-control-regex
  return match !== null && match[1].length > 1 && !/[\x00-\x1f\x7f]/.test(match[1]);
}

/**
 * Whether the file is a script that runs by itself: a text file (no NUL, no binary type) whose first line is an
 * interpreter line (a mod's gradlew among them). A name that starts with a dot (".envrc") is read by a shell, never
 * run. Saved into a folder a new one gets the execute permission by the same rule.
 */
export function isScriptFile(file: { path: string; content: unknown }): boolean {
  const slashed = String(file.path ?? '')
    .replace(/\\/g, '/')
    .replace(/\/+$/, '');
  if (slashed.slice(slashed.lastIndexOf('/') + 1).startsWith('.') || isBinaryFilePath(file.path)) return false;
  let text = String(file.content ?? '');
  if (isBase64DataUrl(text)) {
    try {
      text = atob(binaryContentBase64(text));
    } catch {
      return false;
    }
  }
  if (text.includes('\0')) return false;
  const end = text.indexOf('\n');
  return isInterpreterLine(end < 0 ? text : text.slice(0, end));
}
