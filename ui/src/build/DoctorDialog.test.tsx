import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ModFilePayload } from '../bridge/records';
import { BuildDoctorModal, type BuildDoctorApplyCounts } from './DoctorDialog';

afterEach(cleanup);

/** Lets the dialog's deferred apply run. */
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 5)));

const mod = (files: ModFilePayload[]) => ({ name: 'M', modid: 'm', description: '', timestamp: 1, files });
const BROKEN = mod([
  { path: 'build.gradle', content: '' },
  { path: 'gradle.properties', content: 'minecraft_version=1.21.10' },
  { path: 'src/main/resources/fabric.mod.json', content: '{}' },
  { path: 'src/main/java/m/M.java', content: 'import net.minecraft.item.Item;\n' },
]);

function renderDialog(overrides: { open?: boolean; mod?: typeof BROKEN | null; mainCause?: string | null } = {}) {
  const props = {
    open: true,
    mod: BROKEN as typeof BROKEN | null,
    version: '1.21.11',
    loader: 'Fabric',
    mainCause: null as string | null,
    onClose: vi.fn<() => void>(),
    onApply: vi.fn<(mod: typeof BROKEN, counts: BuildDoctorApplyCounts) => void>(),
    ...overrides,
  };
  return { props, ...render(<BuildDoctorModal {...props} />) };
}

describe('BuildDoctorModal', () => {
  it('renders nothing while closed or without a mod', () => {
    const { container, rerender, props } = renderDialog({ open: false });
    expect(container.innerHTML).toBe('');
    rerender(<BuildDoctorModal {...props} open mod={null} />);
    expect(container.innerHTML).toBe('');
  });

  it('shows the report with every auto-fixable rule selected', () => {
    renderDialog({ mainCause: 'cannot find symbol net.minecraft.item.Item' });
    expect(screen.getByText('Riziz Arudez')).toBeTruthy();
    expect(screen.getByText('Diagnóstico por regra com auto-fix opcional e preview de patch.')).toBeTruthy();
    expect(screen.getByText('Versão: 1.21.11')).toBeTruthy();
    expect(screen.getByText('Loader: Fabric')).toBeTruthy();
    expect(screen.getByText('Mapping: mojang')).toBeTruthy();
    expect(screen.getByText('Causa principal: cannot find symbol net.minecraft.item.Item')).toBeTruthy();
    expect(screen.queryByTestId('doctor-unmatched-cause')).toBeNull();
    const codes = screen.getAllByTestId('doctor-rule').map((card) => card.dataset.code);
    expect(codes).toEqual([
      'PREVAL_RECOMMENDED_SETTINGS_GRADLE',
      'PREVAL_VERSION_MISMATCH',
      'PREVAL_FABRIC_MAPPING_MISMATCH',
      'MAINCAUSE_MAPPING_IMPORT',
    ]);
    expect(screen.getAllByText('Manual')).toHaveLength(1);
    expect(screen.getAllByRole('checkbox').map((box) => (box as HTMLInputElement).checked)).toEqual([true, true, true]);
    expect(screen.getByText('Auto-fix disponíveis: 3 | selecionadas: 3')).toBeTruthy();
    expect(screen.getByText('Ação recomendada: Atualize minecraft_version no gradle.properties.')).toBeTruthy();
    expect(screen.getAllByText('Antes')).toHaveLength(3);
    expect(screen.getByText('categoria: version')).toBeTruthy();
  });

  it('applies only the selected rules and hands back the mod and the counts', async () => {
    const { props } = renderDialog();
    const boxes = screen.getAllByRole('checkbox');
    fireEvent.click(boxes[1]);
    expect(screen.getByText('Auto-fix disponíveis: 2 | selecionadas: 1')).toBeTruthy();
    const applySelected = screen.getByRole('button', { name: 'Aplicar selecionadas' });
    fireEvent.click(applySelected);
    expect(screen.getByRole('button', { name: 'Aplicando...' })).toHaveProperty('disabled', true);
    expect(props.onApply).not.toHaveBeenCalled();
    await settle();
    expect(screen.getByRole('button', { name: 'Aplicar selecionadas' })).toBeTruthy();
    expect(props.onApply).toHaveBeenCalledTimes(1);
    const [newMod, counts] = props.onApply.mock.calls[0];
    expect(counts).toEqual({ applied: 1, skipped: 0 });
    expect(newMod.files[1].content).toBe('minecraft_version=1.21.11');
    expect(newMod.files[3].content).toBe('import net.minecraft.item.Item;\n');
  });

  it('disables the buttons that have nothing to apply, and applies everything on request', async () => {
    const { props, rerender } = renderDialog();
    for (const box of screen.getAllByRole('checkbox')) fireEvent.click(box);
    expect(screen.getByRole('button', { name: 'Aplicar selecionadas' })).toHaveProperty('disabled', true);
    fireEvent.click(screen.getByRole('button', { name: 'Aplicar tudo' }));
    await settle();
    expect(props.onApply.mock.calls[0][1]).toEqual({ applied: 2, skipped: 0 });

    fireEvent.click(screen.getByRole('button', { name: 'Fechar' }));
    expect(props.onClose).toHaveBeenCalledTimes(1);

    // A changed mod gets a new report, with its fixable rules selected again.
    const fixed = props.onApply.mock.calls[0][0];
    rerender(
      <BuildDoctorModal
        {...props}
        mod={{ ...fixed, files: [...fixed.files, { path: 'settings.gradle', content: '' }] }}
      />,
    );
    expect(screen.getByText('Nenhuma regra crítica detectada. O projeto parece pronto para build.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Aplicar tudo' })).toHaveProperty('disabled', true);
    expect(screen.getByText('Mapping: mojang')).toBeTruthy();

    // Right after a failed build the same clean mod is never called ready: no rule knows the cause.
    const clean = { ...fixed, files: [...fixed.files, { path: 'settings.gradle', content: '' }] };
    const cause = 'M.java:3: error: cannot find symbol\n  symbol: class Registries';
    rerender(<BuildDoctorModal {...props} mod={clean} mainCause={cause} />);
    expect(screen.queryByText(/parece pronto para build/)).toBeNull();
    const note = screen.getByTestId('doctor-unmatched-cause');
    expect(note.textContent).toContain('nenhuma regra do Riziz Arudez reconhece a causa principal');
    expect(note.querySelector('pre')?.textContent).toBe(cause);
  });
});
