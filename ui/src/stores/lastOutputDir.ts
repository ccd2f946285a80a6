// The folder where the last .jar was saved, as plain text (not JSON).
import { readDesktopState, queueDesktopStateWrite } from './desktopState';

export const LAST_OUTPUT_DIR_KEY = 'desktop.jar.last_output_dir';

export async function readLastOutputDir(): Promise<string | null> {
  const value = await readDesktopState(LAST_OUTPUT_DIR_KEY);
  return value && value.trim() ? value : null;
}

/** Keeps the folder of a chosen output path. */
export function rememberOutputPath(outputPath: string): void {
  const cut = Math.max(outputPath.lastIndexOf('/'), outputPath.lastIndexOf('\\'));
  const folder = cut > 0 ? outputPath.slice(0, cut) : '';
  if (folder) void queueDesktopStateWrite(LAST_OUTPUT_DIR_KEY, folder);
}
