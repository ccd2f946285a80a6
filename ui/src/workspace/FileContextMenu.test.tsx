import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FileContextMenu } from './FileContextMenu';

afterEach(cleanup);

const MODEL = { path: 'src/main/resources/assets/m/models/item/ruby.json', content: '{}' };
const JAVA = { path: 'src/main/java/m/Ruby.java', content: 'class Ruby {}' };

function renderMenu(file: { path: string; content: string }) {
  const calls: string[] = [];
  const record = (name: string) => (chosen: { path: string }) => calls.push(`${name} ${chosen.path}`);
  render(
    <FileContextMenu
      menu={{ x: 10, y: 20, file }}
      onClose={() => calls.push('close')}
      onPreviewModel={record('preview')}
      onAskAboutFile={record('ask')}
      onRename={record('rename')}
      onDelete={record('delete')}
    />,
  );
  return calls;
}

describe('the file context menu', () => {
  it.each([
    ['Visualizar em 3D', 'preview'],
    ['Perguntar à IA', 'ask'],
    ['Renomear', 'rename'],
    ['Excluir', 'delete'],
  ])('closes, then runs "%s" on the file', (label, action) => {
    const calls = renderMenu(MODEL);
    fireEvent.click(screen.getByRole('button', { name: label }));
    expect(calls).toEqual(['close', `${action} ${MODEL.path}`]);
  });

  it('offers the 3D preview for model files only', () => {
    renderMenu(JAVA);
    expect(screen.getByTestId('file-context-menu').textContent).toContain(JAVA.path);
    expect(screen.queryByRole('button', { name: 'Visualizar em 3D' })).toBeNull();
  });

  it('closes on a press outside it and not on one inside', () => {
    const calls = renderMenu(JAVA);
    fireEvent.mouseDown(screen.getByTestId('file-context-menu'));
    expect(calls).toEqual([]);
    fireEvent.mouseDown(document.body);
    expect(calls).toEqual(['close']);
  });

  it('shows nothing without a place', () => {
    const onClose = vi.fn();
    const { container } = render(
      <FileContextMenu
        menu={null}
        onClose={onClose}
        onPreviewModel={vi.fn()}
        onAskAboutFile={vi.fn()}
        onRename={vi.fn()}
        onDelete={vi.fn()}
      />,
    );
    fireEvent.mouseDown(document.body);
    expect(container.innerHTML).toBe('');
    expect(onClose).not.toHaveBeenCalled();
  });
});
