// The mod's files as a folder tree with change badges against the previous mod.
import type { ModFile } from '../mod/types';

export type FileStatus = 'added' | 'modified';

export interface FileTreeNode {
  /** One path segment. */
  name: string;
  /** A file's full path; for a folder, the segments up to it joined by "/". */
  path: string;
  type: 'file' | 'folder';
  children?: FileTreeNode[];
  content?: string;
  status?: FileStatus;
}

/** A file's badge against the previous mod's texts by path (none without a previous mod). */
export function fileStatus(file: ModFile, previous: ReadonlyMap<string, string> | null): FileStatus | undefined {
  if (!previous) return undefined;
  const before = previous.get(file.path);
  if (before === undefined) return 'added';
  return before === file.content ? undefined : 'modified';
}

const collator = new Intl.Collator(undefined);

function sortLevel(nodes: FileTreeNode[]): void {
  nodes.sort((a, b) => {
    if (a.type !== b.type) return a.type === 'folder' ? -1 : 1;
    return collator.compare(a.name, b.name);
  });
  for (const node of nodes) if (node.children) sortLevel(node.children);
}

/**
 * Builds the tree in list order. A repeated path keeps its first row (and content) and takes the later file's
 * status. A path used both as a file and as a folder ("a" and "a/b") keeps the node that came first: a later
 * file under a file node hangs from that node's children, so neither file is lost from view.
 */
export function buildFileTree(files: readonly ModFile[], previousFiles?: readonly ModFile[] | null): FileTreeNode[] {
  const previous =
    previousFiles && previousFiles.length > 0 ? new Map(previousFiles.map((f) => [f.path, f.content])) : null;
  const root: FileTreeNode[] = [];
  for (const file of files) {
    const segments = file.path.split('/');
    let level = root;
    segments.forEach((name, index) => {
      const last = index === segments.length - 1;
      const existing = level.find((node) => node.name === name);
      if (existing) {
        if (last && existing.type === 'file') existing.status = fileStatus(file, previous);
        if (!last) level = existing.children ??= [];
        return;
      }
      if (last) {
        level.push({ name, path: file.path, type: 'file', content: file.content, status: fileStatus(file, previous) });
      } else {
        const folder: FileTreeNode = {
          name,
          path: segments.slice(0, index + 1).join('/'),
          type: 'folder',
          children: [],
        };
        level.push(folder);
        level = folder.children!;
      }
    });
  }
  sortLevel(root);
  return root;
}
