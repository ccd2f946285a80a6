// @vitest-environment node
// Beyond the shared vectors (build/sharedRules.test.ts): how a path's last component is read.
import { expect, it } from 'vitest';
import { isBinaryFilePath } from './binaryTypes';

it('knows binary files by their extension, as the native side does', () => {
  const cases: [string, boolean][] = [
    ['assets/x/textures/a.png', true],
    ['assets/x/sounds/A.OGG', true],
    ['font.ttf', true],
    ['pack.zip', true],
    ['README.md', false],
    ['.png', false],
    ['a.jpeg', true],
    ['a.json', false],
    ['folder.png/', true],
    ['assets\\x\\textures\\a.png', true],
    ['assets/x.png/readme', false],
  ];
  for (const [path, binary] of cases) expect(isBinaryFilePath(path), path).toBe(binary);
});
