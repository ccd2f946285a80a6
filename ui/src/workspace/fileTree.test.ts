import { describe, expect, it } from 'vitest';
import { buildFileTree, type FileTreeNode } from './fileTree';

const f = (path: string, content = '') => ({ path, content });

/** "name" for files, "name/" for folders, nested in order, with badges. */
function outline(nodes: FileTreeNode[]): unknown[] {
  return nodes.map((node) =>
    node.type === 'folder'
      ? { [`${node.name}/`]: outline(node.children ?? []) }
      : node.status
        ? `${node.name} [${node.status}]`
        : node.name,
  );
}

describe('buildFileTree', () => {
  it('nests by segment, folders before files, each group in locale order', () => {
    const tree = buildFileTree([
      f('src/main/java/Zeta.java'),
      f('README.md'),
      f('src/main/java/alpha.java'),
      f('build.gradle'),
      f('src/main/resources/fabric.mod.json'),
      f('src/Ábaco.txt'),
      f('gradle/wrapper/gradle-wrapper.properties'),
    ]);
    expect(outline(tree)).toEqual([
      { 'gradle/': [{ 'wrapper/': ['gradle-wrapper.properties'] }] },
      {
        'src/': [
          { 'main/': [{ 'java/': ['alpha.java', 'Zeta.java'] }, { 'resources/': ['fabric.mod.json'] }] },
          'Ábaco.txt',
        ],
      },
      'build.gradle',
      'README.md',
    ]);
    const src = tree.find((node) => node.name === 'src')!;
    expect(src.path).toBe('src');
    expect(src.children![0].path).toBe('src/main');
    expect(src.children![0].children![0].children![0]).toMatchObject({
      path: 'src/main/java/alpha.java',
      type: 'file',
    });
  });

  it('marks added and modified files only when there are previous files', () => {
    const files = [f('a.java', 'new'), f('b.java', 'same'), f('c.java', 'two')];
    expect(outline(buildFileTree(files, null))).toEqual(['a.java', 'b.java', 'c.java']);
    expect(outline(buildFileTree(files, []))).toEqual(['a.java', 'b.java', 'c.java']);
    const previous = [f('b.java', 'same'), f('c.java', 'one'), f('gone.java', 'x')];
    expect(outline(buildFileTree(files, previous))).toEqual(['a.java [added]', 'b.java', 'c.java [modified]']);
  });

  it('gives a repeated path one row with the first content and the later status', () => {
    const tree = buildFileTree([f('x/a.json', 'first'), f('x/a.json', 'changed')], [f('x/a.json', 'first')]);
    const [folder] = tree;
    expect(folder.children).toHaveLength(1);
    expect(folder.children![0]).toMatchObject({ content: 'first', status: 'modified' });
  });

  it('shows both files when a path is also a folder of another path', () => {
    const tree = buildFileTree([f('a', 'file'), f('a/b', 'inner')]);
    expect(tree).toHaveLength(1);
    expect(tree[0]).toMatchObject({ type: 'file', path: 'a', content: 'file' });
    expect(tree[0].children).toEqual([expect.objectContaining({ path: 'a/b', content: 'inner' })]);
  });
});
