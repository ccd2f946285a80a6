// A small mod of two text files, for the tests of file operations (rename, delete, reselect).
import type { PageMod } from '../types';

export const twoFileMod: PageMod = {
  name: 'Ruby',
  modid: 'ruby',
  description: '',
  files: [
    { path: 'a.txt', content: 'A' },
    { path: 'b.txt', content: 'B' },
  ],
  timestamp: 1,
};
