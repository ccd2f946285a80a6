// The workspace's change of one file: a new mod object with a new time, so everything that follows the
// shell's mod (the autosave above all) sees the edit, and the selected file that is exactly the mod's file.
import type { PageMod, ModFile } from './types';

export interface FileEditResult {
  mod: PageMod;
  /** The mod's file of the edited path, or the selection unchanged when it is another file. */
  selectedFile: ModFile | null;
}

export function withFileContent(
  mod: PageMod,
  selected: ModFile | null,
  path: string,
  content: string,
  now: number = Date.now(),
): FileEditResult {
  const files = mod.files.map((file) => (file.path === path ? { ...file, content } : file));
  const next: PageMod = { ...mod, files, timestamp: Math.max(now, (mod.timestamp ?? 0) + 1) };
  const edited = files.find((file) => file.path === path) ?? null;
  return { mod: next, selectedFile: selected?.path === path ? edited : selected };
}
