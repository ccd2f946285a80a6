// File types that a mod folder holds as bytes: they travel as Base64 between the page and the native side,
// are written to disk decoded, and are never searched or checked as text.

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
