// A created or saved project as the page gets it. `project_create` and `project_save` store the mod exactly as
// they read it from the call and answer the manifest without its files (tens of megabytes of a large mod would
// otherwise cross twice and be parsed again), so the files are put back in here from what was sent.
import type { DesktopWrittenProject, DesktopWrittenProjectAnswer, ModFilePayload } from './records';

type WellFormedText = string & { isWellFormed?(): boolean; toWellFormed?(): string };

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** `toWellFormed` where the engine lacks it. */
export function replaceLoneSurrogates(text: string): string {
  return text.replace(LONE_SURROGATE, '\uFFFD');
}

/**
 * A text as the native side read it: the transport sends a lone UTF-16 surrogate, which has no UTF-8 form, as
 * U+FFFD.
 */
export function transportedText(text: string): string {
  const t = text as WellFormedText;
  if (typeof t.isWellFormed === 'function' && typeof t.toWellFormed === 'function') {
    return t.isWellFormed() ? text : t.toWellFormed();
  }
  return replaceLoneSurrogates(text);
}

/** A file of the list as the record reads it: an object with `path` and `content`, or the array of the two. */
function fileFields(file: unknown): { path: unknown; content: unknown } {
  if (!Array.isArray(file)) {
    const { path, content } = (file ?? {}) as Partial<Record<'path' | 'content', unknown>>;
    return { path, content };
  }
  return file.length === 2 ? { path: file[0], content: file[1] } : { path: null, content: null };
}

/**
 * The files of a mod about to be sent, as the native side will store them: each with the record's two fields and
 * its texts as the transport carries them. Taken when the call goes out, so that a later change of the page's
 * objects does not reach the answer; null when the list is not one of files (the command then refuses it).
 */
function filesAsStored(files: unknown): ModFilePayload[] | null {
  if (!Array.isArray(files)) return null;
  const stored: ModFilePayload[] = [];
  for (const file of files as unknown[]) {
    const { path, content } = fileFields(file);
    if (typeof path !== 'string' || typeof content !== 'string') return null;
    stored.push({ path: transportedText(path), content: transportedText(content) });
  }
  return stored;
}

// In the array form of the create and the save payloads the mod is the tenth value, and in the mod's own array
// form the files are the fourth (the records' declaration order).
const PAYLOAD_MOD_POSITION = 9;
const MOD_FILES_POSITION = 3;

/** The files of a create's or save's payload, in whichever form the records read it (see filesAsStored). */
export function sentModFiles(payload: unknown): ModFilePayload[] | null {
  const mod: unknown = Array.isArray(payload)
    ? payload[PAYLOAD_MOD_POSITION]
    : (payload as { mod?: unknown } | null | undefined)?.mod;
  const files: unknown = Array.isArray(mod) ? mod[MOD_FILES_POSITION] : (mod as { files?: unknown } | null)?.files;
  return filesAsStored(files);
}

/** A create's or save's call, answered with the whole manifest: the answer with `files` put back in its mod. */
export function answeredWithFiles(
  pending: Promise<DesktopWrittenProjectAnswer>,
  files: ModFilePayload[] | null,
): Promise<DesktopWrittenProject> {
  return pending.then((answer) => {
    if (!files) throw new Error('O projeto foi gravado, mas a lista de arquivos enviada não pôde ser lida de volta.');
    return { ...answer, mod: { ...answer.mod, files } };
  });
}
