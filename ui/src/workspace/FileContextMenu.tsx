// The menu a right click on a file opens: a 3D preview for item and block models, a question to the AI, the
// rename and the delete. It closes on any mouse press outside it; the shell hands it the menu's place and the
// actions, and closes it before running the one chosen.
import { useEffect } from 'react';
import type { FileMenuPlace, ModFile } from '../mod/types';
import { Button } from '../ui/Button';
import './FileContextMenu.css';

export interface FileContextMenuProps {
  menu: FileMenuPlace | null;
  onClose(): void;
  onPreviewModel(file: ModFile): void;
  onAskAboutFile(file: ModFile): void;
  onRename(file: ModFile): void;
  onDelete(file: ModFile): void;
}

export function FileContextMenu({
  menu,
  onClose,
  onPreviewModel,
  onAskAboutFile,
  onRename,
  onDelete,
}: FileContextMenuProps) {
  useEffect(() => {
    if (!menu) return undefined;
    window.addEventListener('mousedown', onClose);
    return () => window.removeEventListener('mousedown', onClose);
  }, [menu, onClose]);
  if (!menu) return null;
  const { file } = menu;
  const isModel = file.path.includes('/models/') && file.path.endsWith('.json');
  const choose = (action: () => void) => () => {
    onClose();
    action();
  };
  return (
    <div
      className="context-menu"
      style={{ left: menu.x, top: menu.y }}
      onMouseDown={(event) => event.stopPropagation()}
      data-testid="file-context-menu"
    >
      <p className="context-menu__path">{file.path}</p>
      {isModel && (
        <Button variant="item" size="sm" onClick={choose(() => onPreviewModel(file))}>
          Visualizar em 3D
        </Button>
      )}
      <Button variant="item" size="sm" onClick={choose(() => onAskAboutFile(file))}>
        Perguntar à IA
      </Button>
      <Button variant="item" size="sm" onClick={choose(() => onRename(file))}>
        Renomear
      </Button>
      <Button variant="ghost-danger" size="sm" className="context-menu__item" onClick={choose(() => onDelete(file))}>
        Excluir
      </Button>
    </div>
  );
}
