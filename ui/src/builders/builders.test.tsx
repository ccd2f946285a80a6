// The chooser and the item and tool builders as a person uses them.
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { BuilderChooser } from './BuilderChooser';
import { BlockBuilder } from './block/BlockBuilder';
import { CommandBuilder } from './command/CommandBuilder';
import { ItemBuilder } from './item/ItemBuilder';
import { ToolBuilder } from './tool/ToolBuilder';

afterEach(cleanup);

const button = (name: string | RegExp) => screen.getByRole('button', { name });
const forward = () => screen.getByTestId('wizard-forward');

function typeName(label: string, value: string) {
  fireEvent.change(screen.getByLabelText(label), { target: { value } });
}

/** A stand-in for the output's Java writer: the record's fields the preview must follow. */
function javaPreview(kind: string, config: unknown): string {
  const record = config as { name: string; maxDamage: number; rarity: string };
  return `${kind} ${record.name} ${record.maxDamage} ${record.rarity}`;
}

function renderItem() {
  const onGenerate = vi.fn();
  render(
    <ItemBuilder
      onGenerate={onGenerate}
      onClose={() => undefined}
      loader="Fabric"
      version="1.21.1"
      javaPreview={javaPreview}
    />,
  );
  return onGenerate;
}

function goToStep(step: number) {
  while (Number(screen.getByTestId('wizard-step').dataset.step) < step) fireEvent.click(forward());
}

describe('the item builder', () => {
  it('derives the id from the name and moves on only with a name', () => {
    renderItem();
    expect((forward() as HTMLButtonElement).disabled).toBe(true);
    typeName('Nome do Item', '   ');
    expect((forward() as HTMLButtonElement).disabled).toBe(true);
    typeName('Nome do Item', 'Super Gema Mágica');
    expect(screen.getByText('ID: super_gema_mgica • até 48 caracteres')).toBeTruthy();
    expect((forward() as HTMLButtonElement).disabled).toBe(false);
  });

  it('caps the name and its id so the files stay within the file system limits, and says so', () => {
    renderItem();
    const field = screen.getByLabelText('Nome do Item') as HTMLInputElement;
    expect(field.maxLength).toBe(48);
    typeName('Nome do Item', `Gema ${'x'.repeat(300)}`);
    expect(screen.getByText(`ID: gema_${'x'.repeat(43)} • até 48 caracteres`)).toBeTruthy();
  });

  it('adds food properties with the food card, resets them when chosen again and drops them for another card', () => {
    const onGenerate = renderItem();
    typeName('Nome do Item', 'Pao');
    fireEvent.click(button(/Comida/));
    goToStep(2);
    fireEvent.change(screen.getByLabelText('Nutrição (coxinhas)'), { target: { value: '9' } });
    expect(within(screen.getByTestId('food-panel')).getByText('9')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /Velocidade/ }));

    fireEvent.click(screen.getByRole('button', { name: 'Etapa 1: Informações Básicas' }));
    fireEvent.click(button(/Comida/));
    goToStep(5);
    fireEvent.click(button('Gerar Código Manual'));
    expect(onGenerate.mock.calls[0][0].foodProperties).toEqual({
      nutrition: 4,
      saturation: 0.3,
      canAlwaysEat: false,
      isMeat: false,
      effects: [],
    });

    fireEvent.click(screen.getByRole('button', { name: 'Etapa 1: Informações Básicas' }));
    fireEvent.click(button(/Ferramenta/));
    goToStep(5);
    fireEvent.click(button('Gerar Código Manual'));
    const record = onGenerate.mock.calls[1][0];
    expect('foodProperties' in record).toBe(false);
    expect(record.toolProperties).toEqual({
      tier: 'iron',
      attackDamage: 3,
      attackSpeed: 1.2,
      durability: 250,
      enchantability: 14,
    });
  });

  it('skips the recipe to the last step and adds two line breaks to the description for the AI', () => {
    const onGenerate = renderItem();
    typeName('Nome do Item', 'Rubi');
    fireEvent.change(screen.getByLabelText('Descrição (opcional)'), { target: { value: 'Brilha' } });
    goToStep(4);
    fireEvent.click(button('Pular receita e ir para finalização'));
    expect(screen.getByTestId('wizard-step').dataset.step).toBe('5');
    fireEvent.click(button('Gerar com IA'));
    expect(onGenerate).toHaveBeenCalledWith(
      expect.objectContaining({ hasRecipe: false, description: 'Brilha\n\n' }),
      'ai',
    );
  });

  it('checks the model JSON while the switch is on and blocks both outputs until it parses', () => {
    renderItem();
    typeName('Nome do Item', 'Rubi');
    goToStep(3);
    fireEvent.click(screen.getByLabelText('Permitir modelo 3D (JSON)'));
    expect(screen.getByTestId('model-check').textContent).toBe('Envie ou cole um model JSON 3D para o item.');
    fireEvent.change(screen.getByTestId('model-json'), { target: { value: '{"parent":' } });
    expect(screen.getByTestId('model-check').textContent).toBe(
      'Model JSON inválido. Corrija antes de gerar para evitar erro no build.',
    );
    goToStep(5);
    expect((button('Gerar Código Manual') as HTMLButtonElement).disabled).toBe(true);
    expect((button('Gerar com IA') as HTMLButtonElement).disabled).toBe(true);

    fireEvent.click(screen.getByRole('button', { name: 'Etapa 3: Aparência e Textura' }));
    fireEvent.change(screen.getByTestId('model-json'), { target: { value: '{"parent":"item/generated"}' } });
    expect(screen.getByTestId('model-check').textContent).toBe(
      'Model JSON válido. O arquivo será gerado automaticamente.',
    );
    fireEvent.change(screen.getByTestId('model-json'), { target: { value: '' } });
    fireEvent.click(screen.getByLabelText('Permitir modelo 3D (JSON)'));
    expect(screen.queryByTestId('model-check')).toBeNull();
    goToStep(5);
    expect((button('Gerar Código Manual') as HTMLButtonElement).disabled).toBe(false);
  });

  it('previews the Java the output writes for the current record and copies it', () => {
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    renderItem();
    typeName('Nome do Item', 'Rubi Raro');
    goToStep(2);
    fireEvent.change(screen.getByLabelText('Durabilidade'), { target: { value: '120' } });
    fireEvent.click(button(/Raro/));
    goToStep(5);
    const code = 'item Rubi Raro 120 rare';
    expect(screen.getByTestId('code-preview').querySelector('pre')?.textContent).toBe(code);
    fireEvent.click(within(screen.getByTestId('code-preview')).getByRole('button', { name: 'Copiar' }));
    expect(writeText).toHaveBeenCalledWith(code);
  });

  it('shows "Falha ao ler arquivo." when the PNG cannot be read and keeps the record', async () => {
    class FailingReader {
      onload: (() => void) | null = null;
      onerror: (() => void) | null = null;
      result: string | null = null;
      readAsDataURL() {
        queueMicrotask(() => this.onerror?.());
      }
    }
    vi.stubGlobal('FileReader', FailingReader);
    const onGenerate = renderItem();
    typeName('Nome do Item', 'Rubi');
    goToStep(3);
    const file = new File(['x'], 'rubi.png', { type: 'image/png' });
    await act(async () => {
      fireEvent.change(screen.getByTestId('texture-import'), { target: { files: [file] } });
    });
    expect(screen.getByRole('alert').textContent).toBe('Falha ao ler arquivo.');
    goToStep(5);
    fireEvent.click(button('Gerar Código Manual'));
    expect('textureBase64' in onGenerate.mock.calls[0][0]).toBe(false);
  });
});

describe('the tool builder', () => {
  function renderTool(version = '1.21.1') {
    const onGenerate = vi.fn();
    const view = render(
      <ToolBuilder onGenerate={onGenerate} onClose={() => undefined} loader="Fabric" version={version} />,
    );
    typeName('Nome da Ferramenta', 'Enxada Boa');
    return { onGenerate, view };
  }

  const stat = (key: string) =>
    screen.getByTestId('tool-stats').querySelector(`[data-stat="${key}"] output`)?.textContent;

  it('gives a hoe of iron 3 attack damage and speed 1, and the custom tier keeps the statistics', () => {
    const { onGenerate } = renderTool();
    fireEvent.click(button(/Enxada/));
    goToStep(2);
    expect(stat('attackDamage')).toBe('3');
    expect(stat('attackSpeed')).toBe('1.0');
    fireEvent.click(button(/Diamante/));
    expect(stat('durability')).toBe('1561');
    fireEvent.click(button(/Customizado/));
    expect(screen.getByLabelText('Durabilidade')).toHaveProperty('value', '1561');
    expect(screen.getByLabelText('Dano de Ataque')).toHaveProperty('value', '4');
    goToStep(4);
    fireEvent.click(button('Gerar Código'));
    expect(onGenerate).toHaveBeenCalledWith(
      expect.objectContaining({ toolType: 'hoe', tier: 'custom', durability: 1561, attackDamage: 4, attackSpeed: 1 }),
      'manual',
    );
  });

  it("offers the mod's own items as the recipe's main ingredient and hands the one chosen over", () => {
    const onGenerate = vi.fn();
    render(
      <ToolBuilder
        onGenerate={onGenerate}
        onClose={() => undefined}
        loader="Fabric"
        version="1.21.1"
        modItems={[{ id: 'rubi', name: 'Rubi', type: 'item' }]}
        modId="gemas"
      />,
    );
    typeName('Nome da Ferramenta', 'Picareta de Rubi');
    goToStep(4);
    const select = screen.getByLabelText<HTMLSelectElement>('Ingrediente Principal');
    expect(Array.from(select.options, (option) => [option.value, option.text])).toContainEqual([
      'gemas:rubi',
      'Rubi (Mod)',
    ]);
    fireEvent.change(select, { target: { value: 'gemas:rubi' } });
    fireEvent.click(button('Gerar Código'));
    expect(onGenerate).toHaveBeenCalledWith(expect.objectContaining({ recipeIngredient: 'gemas:rubi' }), 'manual');
  });

  it('blocks netherite before 1.16 and replaces a chosen netherite tier when the version drops', () => {
    const { onGenerate, view } = renderTool('1.21.1');
    goToStep(2);
    fireEvent.click(button(/Netherita/));
    view.rerender(<ToolBuilder onGenerate={onGenerate} onClose={() => undefined} loader="Fabric" version="1.15.2" />);
    const netherite = button(/Netherita/);
    expect((netherite as HTMLButtonElement).disabled).toBe(true);
    expect(netherite.getAttribute('title')).toBe('Tier Netherite disponível a partir de 1.16.');
    expect(stat('durability')).toBe('59');
    goToStep(4);
    fireEvent.click(button('Expandir com IA'));
    expect(onGenerate).toHaveBeenCalledWith(expect.objectContaining({ tier: 'wood', textureColor: '#8B4513' }), 'ai');
  });
});

describe('the block builder', () => {
  it('applies a preset to every physical setting and folds the list', () => {
    const onGenerate = vi.fn();
    render(<BlockBuilder onGenerate={onGenerate} onClose={() => undefined} loader="Fabric" version="1.21.1" />);
    typeName('Nome do Bloco', 'Pedra Viva');
    goToStep(2);
    fireEvent.click(button('Usar preset de bloco vanilla'));
    fireEvent.click(button('Obsidiana Dureza: 50, Resist: 1200'));
    expect(screen.queryByText('Glowstone Dureza: 0.3, Resist: 0.3')).toBeNull();
    goToStep(5);
    fireEvent.click(button('Gerar Codigo Manual'));
    expect(onGenerate).toHaveBeenCalledWith(
      expect.objectContaining({
        id: 'pedra_viva',
        hardness: 50,
        resistance: 1200,
        toolType: 'pickaxe',
        toolLevel: 'diamond',
        requiresTool: true,
      }),
      'manual',
    );
  });
});

describe('the chooser', () => {
  function renderChooser(version: string) {
    const onGenerateFromVisual = vi.fn();
    render(
      <BuilderChooser
        onClose={() => undefined}
        onGenerateFromVisual={onGenerateFromVisual}
        onSwitchToPrompt={() => undefined}
        loader="Fabric"
        version={version}
        modItems={[{ id: 'rubi', name: 'Rubi', type: 'item' }]}
      />,
    );
    return onGenerateFromVisual;
  }

  it('dims every tile before 1.20 with its message', () => {
    renderChooser('1.19.4');
    expect((screen.getByTestId('builder-tile-item') as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByTestId('builder-tile-item').textContent).toContain(
      'Criador de Item disponível a partir de 1.20.',
    );
    expect(screen.getByTestId('builder-tile-command').textContent).toContain(
      'Criador de Comando disponível a partir de 1.20.',
    );
  });

  it('opens the tool builder on the sword from the weapon tile and hands its record over as a tool', () => {
    const onGenerateFromVisual = renderChooser('1.20.1');
    expect(screen.getByText('Crie mods Fabric 1.20.1 com interface visual • 1 itens do mod')).toBeTruthy();
    for (const id of ['item', 'block', 'tool', 'weapon'])
      expect((screen.getByTestId(`builder-tile-${id}`) as HTMLButtonElement).disabled).toBe(false);
    fireEvent.click(screen.getByTestId('builder-tile-weapon'));
    expect(screen.getByRole('heading', { name: /Criar Arma/ })).toBeTruthy();
    expect(button(/Espada/).getAttribute('aria-pressed')).toBe('true');
    typeName('Nome da Ferramenta', 'Lamina');
    goToStep(4);
    fireEvent.click(button('Gerar Código'));
    expect(onGenerateFromVisual).toHaveBeenCalledWith(
      'tool',
      expect.objectContaining({ id: 'lamina', toolType: 'sword', attackSpeed: 1.6 }),
      'manual',
    );
    expect(screen.queryByTestId('tool-builder')).toBeNull();
  });

  it('starts a builder again from its defaults after it was closed', () => {
    renderChooser('1.21.1');
    fireEvent.click(screen.getByTestId('builder-tile-item'));
    typeName('Nome do Item', 'Rubi');
    fireEvent.click(screen.getByRole('button', { name: 'Fechar' }));
    fireEvent.click(screen.getByTestId('builder-tile-item'));
    expect(screen.getByLabelText('Nome do Item')).toHaveProperty('value', '');
  });
});

describe('a manual output the manual road refuses', () => {
  it.each([
    [
      'an item in a NeoForge mod',
      () => <ItemBuilder onGenerate={vi.fn()} onClose={() => undefined} loader="NeoForge" version="1.21.1" />,
      'Nome do Item',
      "Geração manual do Construtor Visual está disponível apenas para Fabric no momento. Use 'Gerar com IA'.",
    ],
    [
      'a command',
      () => <CommandBuilder onGenerate={vi.fn()} onClose={() => undefined} loader="Fabric" version="1.21.1" />,
      'Nome do Comando',
      "Esse tipo ainda não foi implementado no modo manual. Use 'Melhorar com IA'.",
    ],
  ])(
    '%s: the manual button is disabled beside its reason, which names a button there',
    (_case, view, field, reason) => {
      render(view());
      typeName(field, 'Boss');
      for (let step = 0; step < 8 && !screen.queryByTestId('output-manual'); step += 1) fireEvent.click(forward());
      const manual = screen.getByTestId('output-manual') as HTMLButtonElement;
      expect(manual.disabled).toBe(true);
      expect(screen.getByTestId('output-manual-refusal').textContent).toBe(reason);
      const named = /Use '(.+)'\./.exec(reason)![1];
      expect((button(named) as HTMLButtonElement).disabled).toBe(false);
    },
  );
});
