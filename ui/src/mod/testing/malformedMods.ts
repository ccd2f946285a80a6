// Mods as a broken answer or a damaged file can hand them over: the checks and fixes must diagnose them,
// never throw.
import type { ModFilePayload } from '../../bridge/records';

/** Files with missing or mistyped paths and contents, and a hole in the list. */
export const MALFORMED_FILES = [
  { path: 'build.gradle', content: undefined },
  { path: 7, content: 'x' },
  null,
  { path: 'src/main/resources/data/m/recipe/r.json', content: undefined },
  { path: 'A.java', content: null },
] as unknown as ModFilePayload[];

/** No mod, a mod whose files are not a list, and a mod of malformed files. */
export const MALFORMED_MODS: readonly unknown[] = [null, undefined, { files: 'x' }, { files: MALFORMED_FILES }];
