// The "Histórico" list in words: an entry's line (its time and what the user asked for it) and the question a
// restore asks, which names the files that the restore adds, changes and removes.
import type { PageMod } from './types';

/** How many paths of each kind the question names before it counts the rest. */
export const NAMED_PATHS_PER_KIND = 6;
const REQUEST_CHARS = 60;

function sameDay(a: Date, b: Date): boolean {
  return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();
}

/** The local time of an entry; the date too when it is not of today. Empty for an entry without a time. */
export function entryTime(timestamp: number | undefined, now: number): string {
  if (typeof timestamp !== 'number' || !Number.isFinite(timestamp)) return '';
  const date = new Date(timestamp);
  return sameDay(date, new Date(now)) ? date.toLocaleTimeString() : date.toLocaleString();
}

function shortened(text: string, chars: number): string {
  return text.length > chars ? `${text.slice(0, chars - 1)}…` : text;
}

/**
 * An entry's line: its time, then what the user asked for that version in quotes or, for a version no request
 * made (the project's scaffold, a mod as its folder held it), the first 40 characters of its description.
 */
export function historyEntryText(entry: PageMod, now: number): string {
  const request = entry.request?.trim();
  const what = request ? `"${shortened(request, REQUEST_CHARS)}"` : `${(entry.description ?? '').slice(0, 40)}...`;
  const time = entryTime(entry.timestamp, now);
  return time ? `${time} — ${what}` : what;
}

/** The files a restore of `entry` over `current` brings back, rewrites and removes, each list in path order. */
export function restoreChanges(current: PageMod | null, entry: PageMod) {
  const now = new Map((current?.files ?? []).map((file) => [file.path, file.content]));
  const then = new Map(entry.files.map((file) => [file.path, file.content]));
  const added = [...then.keys()].filter((path) => !now.has(path));
  const changed = [...then.keys()].filter((path) => now.has(path) && now.get(path) !== then.get(path));
  const removed = [...now.keys()].filter((path) => !then.has(path));
  const sort = (paths: string[]) => paths.sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  return { added: sort(added), changed: sort(changed), removed: sort(removed) };
}

function pathLines(title: string, paths: string[]): string[] {
  if (paths.length === 0) return [];
  const named = paths.slice(0, NAMED_PATHS_PER_KIND).map((path) => `  ${path}`);
  const rest = paths.length - named.length;
  return [`${title} (${paths.length}):`, ...named, ...(rest > 0 ? [`  … e mais ${rest}.`] : [])];
}

/** The question before a restore: which version, what happens to the files, and how to undo it. */
export function restoreQuestion(current: PageMod | null, entry: PageMod, now: number): string {
  const { added, changed, removed } = restoreChanges(current, entry);
  const time = entryTime(entry.timestamp, now);
  const files =
    added.length + changed.length + removed.length === 0
      ? ['Nenhum arquivo muda.']
      : [
          ...pathLines('Arquivos removidos', removed),
          ...pathLines('Arquivos alterados', changed),
          ...pathLines('Arquivos adicionados', added),
        ];
  return [
    time ? `Restaurar a versão de ${time}?` : 'Restaurar esta versão?',
    '',
    ...files,
    '',
    'A versão atual fica no Histórico: escolhê-la desfaz a restauração.',
  ].join('\n');
}
