import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { GeneratedModPayload } from '../bridge/records';
import { DependencyEditor, MigrationAssistant } from './ModChangeDialogs';

afterEach(cleanup);

const mod: GeneratedModPayload = {
  name: 'Gems',
  modid: 'gems',
  description: '',
  files: [
    { path: 'build.gradle', content: 'dependencies {\n}\n' },
    { path: 'gradle.properties', content: 'minecraft_version=1.20.1\n' },
    { path: 'src/main/resources/data/gems/recipes/a.json', content: '{}' },
  ],
};

describe('MigrationAssistant', () => {
  it('offers every other version, plans with all applicable actions selected and hands back the counts', () => {
    const onApply = vi.fn();
    render(
      <MigrationAssistant
        open
        mod={mod}
        currentVersion="1.20.1"
        loader="Fabric"
        versions={['1.21.11', '1.20.1', '1.21.10']}
        onClose={vi.fn()}
        onApply={onApply}
      />,
    );
    const target = screen.getByTestId('migration-target') as HTMLSelectElement;
    expect([...target.options].map((option) => option.value)).toEqual(['1.21.11', '1.21.10']);
    expect(screen.getAllByTestId('migration-action')).toHaveLength(2);
    fireEvent.click(screen.getAllByRole('checkbox')[1]);
    fireEvent.click(screen.getByRole('button', { name: 'Aplicar ações' }));
    const [next, counts] = onApply.mock.calls[0];
    expect(counts).toEqual({ toVersion: '1.21.11', applied: 1, skipped: 0 });
    expect(next.files[2].path).toBe('src/main/resources/data/gems/recipe/a.json');
    expect(next.files[1].content).toBe('minecraft_version=1.20.1\n');
  });

  it('says what is missing without a mod', () => {
    render(
      <MigrationAssistant
        open
        mod={null}
        currentVersion="1.21.11"
        loader="Fabric"
        versions={['1.21.11', '1.21.10']}
        onClose={vi.fn()}
        onApply={vi.fn()}
      />,
    );
    expect(screen.getByText('Gere ou carregue um projeto para executar a migração.')).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Aplicar ações' }) as HTMLButtonElement).disabled).toBe(true);
  });
});

describe('DependencyEditor', () => {
  it('starts from the installed set, applies the selection and lists its warnings', () => {
    const onApply = vi.fn();
    render(<DependencyEditor open mod={mod} loader="Fabric" version="1.21.11" onClose={vi.fn()} onApply={onApply} />);
    expect(screen.getAllByTestId('dependency-row')).toHaveLength(3);
    expect(screen.getAllByRole('checkbox').map((box) => (box as HTMLInputElement).checked)).toEqual([
      false,
      false,
      false,
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Aplicar seleção' }));
    expect(screen.getByTestId('dependency-warnings').textContent).toBe(
      'Nenhuma alteração necessária nas dependências.',
    );
    fireEvent.click(screen.getAllByRole('checkbox')[1]);
    fireEvent.click(screen.getByRole('button', { name: 'Aplicar seleção' }));
    const [next, result] = onApply.mock.calls[1];
    expect(result).toEqual({ added: ['modmenu'], removed: [], warnings: [] });
    expect(next.files[1].content).toBe('minecraft_version=1.20.1\nmodmenu_version=11.0.2');
  });

  it('shows the empty catalogue of a loader without rows', () => {
    render(<DependencyEditor open mod={mod} loader="Forge" version="1.20.1" onClose={vi.fn()} onApply={vi.fn()} />);
    expect(screen.getByText('Nenhuma dependência pré-configurada para Forge no momento.')).toBeTruthy();
  });
});
