// The shell's side of the builders: the chooser opens from its dialog flag and keeps the dialog contract, and a
// builder's output reaches the shell's state through the host's port (the current mod, the selected file,
// the completed status; or the prompt and the pending assets).
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installVelkorDesktop } from '../bridge/bridge';
import { createFakeTransport } from '../bridge/testing/fakeTransport';
import { clearDesktopGlobals, installTestTransport } from '../bridge/testing/globals';
import { createShellServices } from './AppShell';
import { ShellProvider, type ShellServices } from './context';
import { Overlays } from './Overlays';
import { isDialogOpen } from './dialogHost';

let services: ShellServices;

beforeEach(() => {
  installTestTransport(createFakeTransport());
  installVelkorDesktop();
  services = createShellServices();
  services.store.update({ details: { ...services.store.getState().details, name: 'Gemas Raras' } });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  clearDesktopGlobals();
});

function openChooser() {
  render(
    <ShellProvider services={services}>
      <button type="button" data-testid="opener" onClick={() => services.openDialog('builderChooser')}>
        Construtor
      </button>
      <Overlays />
    </ShellProvider>,
  );
  const opener = screen.getByTestId('opener');
  opener.focus();
  act(() => fireEvent.click(opener));
  return opener;
}

function makeItem(name: string) {
  fireEvent.click(screen.getByTestId('builder-tile-item'));
  fireEvent.change(screen.getByLabelText('Nome do Item'), { target: { value: name } });
  for (let step = 1; step < 5; step += 1) fireEvent.click(screen.getByTestId('wizard-forward'));
}

describe('the builder host', () => {
  it('opens the chooser as a dialog that Escape closes, giving focus back', () => {
    const opener = openChooser();
    const chooser = screen.getByTestId('builder-chooser');
    expect(chooser.contains(document.activeElement)).toBe(true);
    act(() => fireEvent.keyDown(chooser, { key: 'Escape' }));
    expect(screen.queryByTestId('builder-chooser')).toBeNull();
    expect(isDialogOpen(services.store.getState().dialogs, 'builderChooser')).toBe(false);
    expect(document.activeElement).toBe(opener);
  });

  it('keeps the builder open with what was typed when the output is refused', async () => {
    services.store.update({ details: { ...services.store.getState().details, name: '  ' } });
    openChooser();
    makeItem('Rubi');
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Gerar Código Manual' }));
    });
    expect(screen.getByTestId('item-builder')).toBeTruthy();
    expect(screen.getByTestId('wizard-step').dataset.step).toBe('5');
    expect(services.store.getState().mod).toBeNull();
    expect(isDialogOpen(services.store.getState().dialogs, 'builderChooser')).toBe(true);
  });

  it('makes a manual item the current mod, selects its model and closes the chooser', async () => {
    openChooser();
    makeItem('Rubi');
    const preview = screen.getByTestId('code-preview').querySelector('pre')?.textContent;
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Gerar Código Manual' }));
    });
    await vi.waitFor(() => expect(services.store.getState().mod).not.toBeNull());
    const state = services.store.getState();
    // The class lives in the scaffold's package, and the preview showed exactly the file written.
    const java = state.mod?.files.find((file) => file.path === 'src/main/java/com/user/gemas_raras/RubiItem.java');
    expect(java?.content).toContain('package com.user.gemas_raras;');
    expect(preview).toBe(java?.content);
    expect(state.selectedFile?.path).toBe('src/main/resources/assets/gemas_raras/models/item/rubi.json');
    expect(state.generationStatus).toBe('COMPLETED');
    expect(isDialogOpen(state.dialogs, 'builderChooser')).toBe(false);
    expect(screen.queryByTestId('item-builder')).toBeNull();
  });

  it('sets the prompt and holds the assets for the AI road', async () => {
    openChooser();
    makeItem('Rubi');
    const generate = vi.spyOn(services.generation, 'generate').mockResolvedValue();
    vi.useFakeTimers();
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Gerar com IA' }));
    });
    const state = services.store.getState();
    expect(state.prompt.startsWith('No mod "Gemas Raras", crie um item chamado "Rubi"')).toBe(true);
    expect(state.pendingVisualAssets).toEqual({ type: 'item', settings: expect.objectContaining({ id: 'rubi' }) });
    expect(state.mod).toBeNull();
    await act(async () => {
      vi.advanceTimersByTime(100);
    });
    expect(generate).toHaveBeenCalledTimes(1);
  });

  // The previews of what the AI writes show this project: its mod id, its package and its mapping's names.
  it.each([
    {
      version: '1.21.1',
      mapping: 'yarn',
      entity: ['Identifier.of("gemas_raras", "golem")', 'SpawnGroup.MONSTER', 'extends HostileEntity'],
      command: ['package com.user.gemas_raras.command;', 'CommandManager.literal("boss")'],
      armor: ['SoundEvents.ITEM_ARMOR_EQUIP_IRON', 'Ingredient.ofItems(Items.IRON_INGOT)'],
      other: /MobCategory|BuiltInRegistries|CommandSourceStack|Commands\.literal|Item\.Properties/,
    },
    {
      version: '1.21.11',
      mapping: 'mojang',
      entity: ['Identifier.fromNamespaceAndPath("gemas_raras", "golem")', 'MobCategory.MONSTER', 'extends Monster'],
      command: ['package com.user.gemas_raras.command;', 'Commands.literal("boss")'],
      armor: ['SoundEvents.ARMOR_EQUIP_IRON', 'TagKey.create(Registries.ITEM'],
      other: /SpawnGroup|RegistryKeys?\b|ServerCommandSource|CommandManager|Item\.Settings|ofItems/,
    },
  ])('previews the entity, the command and a player set for the $mapping project', (row) => {
    services.store.update({ loader: 'Fabric', gameVersion: row.version });
    openChooser();
    const previewOf = (tile: string, name: string, label: string, steps: number) => {
      fireEvent.click(screen.getByTestId(`builder-tile-${tile}`));
      fireEvent.change(screen.getByLabelText(label), { target: { value: name } });
      for (let step = 0; step < steps; step += 1) fireEvent.click(screen.getByTestId('wizard-forward'));
      const code = screen.getByTestId('code-preview').querySelector('pre')?.textContent ?? '';
      fireEvent.click(screen.getByRole('button', { name: 'Fechar' }));
      return code;
    };
    const previews = {
      entity: previewOf('entity', 'Golem', 'Nome da Entidade', 4),
      command: previewOf('command', 'Boss', 'Nome do Comando', 3),
      armor: previewOf('armor', 'Rubi', 'Nome do Set', 3),
    };
    for (const kind of ['entity', 'command', 'armor'] as const) {
      for (const text of row[kind]) expect(previews[kind]).toContain(text);
      expect(previews[kind]).not.toMatch(row.other);
      expect(previews[kind]).not.toMatch(/mymod|com\.example/);
    }
  });
});
