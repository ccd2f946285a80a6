import { mkdtemp, mkdir, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { checkDist, FIXED_FILES } from './check-dist.mjs';

let dir;

async function makeDist(extra = [], { skip = [], darkIcon = 'same' } = {}) {
  dir = await mkdtemp(path.join(os.tmpdir(), 'velkor-dist-'));
  const files = [
    ...FIXED_FILES.filter((f) => !skip.includes(f)),
    'assets/index-a1.js',
    'assets/index-b2.css',
    ...extra,
  ];
  for (const file of files) {
    await mkdir(path.dirname(path.join(dir, file)), { recursive: true });
    let content = file;
    if (file.startsWith('icon-') && file.endsWith('32x32.png')) content = file.includes('dark') ? darkIcon : 'same';
    if (file === 'index.html')
      content = '<script src="./assets/index-a1.js"></script><link href="./assets/index-b2.css">';
    await writeFile(path.join(dir, file), content);
  }
  return dir;
}

afterEach(async () => {
  if (dir) await rm(dir, { recursive: true, force: true });
});

describe('checkDist', () => {
  it('accepts the expected layout', async () => {
    expect(await checkDist(await makeDist())).toEqual([]);
  });

  it.each([
    ['an extra chunk', ['assets/vendor-c3.js'], {}, 'expected one page script under assets/, found 2'],
    ['a source map', ['assets/index-a1.js.map'], {}, 'unexpected: assets/index-a1.js.map'],
    ['a stray public file', ['vite.svg'], {}, 'unexpected: vite.svg'],
    ['a wrapper template copy', ['template-gradle/gradlew'], {}, 'unexpected: template-gradle/gradlew'],
    ['a missing public file', [], { skip: ['placeholder-user.jpg'] }, 'missing: placeholder-user.jpg'],
    [
      'different light and dark icons',
      [],
      { darkIcon: 'other' },
      'icon-light-32x32.png and icon-dark-32x32.png differ',
    ],
  ])('reports %s', async (_label, extra, options, problem) => {
    expect(await checkDist(await makeDist(extra, options))).toContain(problem);
  });
});
