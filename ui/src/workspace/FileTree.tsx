// The mod's files as folders and files, with the change badges against the previous mod.
import { memo, useMemo, useState, type MouseEvent } from 'react';
import { ChevronDown, ChevronRight, File, FileCode2, FileJson, Folder, FolderOpen, Image } from 'lucide-react';
import type { ModFile } from '../mod/types';
import { Button } from '../ui/Button';
import { buildFileTree, fileStatus, type FileTreeNode } from './fileTree';

export interface FileTreeProps {
  files: readonly ModFile[];
  previousFiles: readonly ModFile[] | null;
  selectedPath: string | null;
  /** The file is the row's path with the text the tree was drawn with: the caller looks the current one up. */
  onSelect(file: ModFile): void;
  onContextMenu(x: number, y: number, file: ModFile): void;
}

/**
 * Whether two sets of props draw the same tree: the same paths in the same order, each with the same badge.
 * An edit changes a file's text on every key, and the tree shows only whether the text differs from the
 * previous mod's, so it is drawn again only when a badge comes or goes.
 */
function sameTree(a: FileTreeProps, b: FileTreeProps): boolean {
  if (a.selectedPath !== b.selectedPath || a.onSelect !== b.onSelect || a.onContextMenu !== b.onContextMenu) {
    return false;
  }
  if (a.previousFiles !== b.previousFiles || a.files.length !== b.files.length) return false;
  if (a.files === b.files) return true;
  let previous: ReadonlyMap<string, string> | null | undefined;
  return a.files.every((before, index) => {
    const after = b.files[index];
    if (before.path !== after.path) return false;
    if (before.content === after.content) return true;
    previous ??=
      b.previousFiles && b.previousFiles.length > 0 ? new Map(b.previousFiles.map((f) => [f.path, f.content])) : null;
    return fileStatus(before, previous) === fileStatus(after, previous);
  });
}

function FileIcon({ name }: { name: string }) {
  if (name.endsWith('.json')) return <FileJson size={14} className="file-tree__icon file-tree__icon--json" />;
  if (name.endsWith('.java')) return <FileCode2 size={14} className="file-tree__icon file-tree__icon--java" />;
  if (name.endsWith('.png')) return <Image size={14} className="file-tree__icon file-tree__icon--png" />;
  return <File size={14} className="file-tree__icon" />;
}

const indent = (depth: number) => ({ paddingLeft: depth * 12 + 8 });

export const FileTree = memo(function FileTree({
  files,
  previousFiles,
  selectedPath,
  onSelect,
  onContextMenu,
}: FileTreeProps) {
  const tree = useMemo(() => buildFileTree(files, previousFiles), [files, previousFiles]);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set());
  const toggle = (path: string) =>
    setCollapsed((current) => {
      const next = new Set(current);
      if (!next.delete(path)) next.add(path);
      return next;
    });

  const renderNode = (node: FileTreeNode, depth: number, key: string) => {
    const open = !collapsed.has(node.path);
    const children = node.children && node.children.length > 0 && open && (
      <ul>{node.children.map((child, index) => renderNode(child, depth + 1, `${key}/${index}`))}</ul>
    );
    if (node.type === 'folder') {
      return (
        <li key={key}>
          <Button
            variant="item"
            size="xs"
            className="file-tree__row file-tree__folder"
            style={indent(depth)}
            onClick={() => toggle(node.path)}
            data-path={node.path}
          >
            {open ? <ChevronDown size={12} /> : <ChevronRight size={12} />}
            {open ? (
              <FolderOpen size={14} className="file-tree__icon file-tree__icon--folder" />
            ) : (
              <Folder size={14} className="file-tree__icon file-tree__icon--folder" />
            )}
            <span className="file-tree__name">{node.name}</span>
          </Button>
          {children}
        </li>
      );
    }
    const file = { path: node.path, content: node.content ?? '' };
    const selected = selectedPath === node.path;
    return (
      <li key={key}>
        <Button
          variant="item"
          size="xs"
          active={selected}
          className={`file-tree__row control-panel__file${selected ? ' control-panel__file--selected' : ''}`}
          style={indent(depth)}
          title={node.path}
          onClick={() => onSelect(file)}
          onContextMenu={(event: MouseEvent) => {
            event.preventDefault();
            onContextMenu(event.clientX, event.clientY, file);
          }}
          data-path={node.path}
          data-status={node.status ?? ''}
        >
          <FileIcon name={node.name} />
          <span className="file-tree__name">{node.name}</span>
          {node.status === 'added' && <span className="file-tree__badge file-tree__badge--added">A</span>}
          {node.status === 'modified' && <span className="file-tree__badge file-tree__badge--modified">M</span>}
        </Button>
        {children}
      </li>
    );
  };

  return (
    <nav className="file-tree custom-scrollbar" data-testid="file-tree">
      <h3 className="file-tree__heading">Explorador de Arquivos</h3>
      <ul>{tree.map((node, index) => renderNode(node, 0, String(index)))}</ul>
    </nav>
  );
}, sameTree);
