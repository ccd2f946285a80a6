import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CommandBuilder } from './CommandBuilder';
import { defaultCommandConfig } from './commandConfig';
import { commandPreview } from './commandPreview';

afterEach(cleanup);

function open() {
  const onGenerate = vi.fn();
  render(<CommandBuilder onGenerate={onGenerate} onClose={() => undefined} loader="Fabric" version="1.21.1" />);
  return onGenerate;
}

const forward = () => screen.getByTestId('wizard-forward') as HTMLButtonElement;

describe('the command builder', () => {
  it('keeps aliases trimmed, lower-cased and once each', () => {
    open();
    expect(forward().disabled).toBe(true);
    fireEvent.change(screen.getByLabelText('Nome do Comando'), { target: { value: 'Boss' } });
    expect(screen.getByTestId('command-id').textContent).toBe('Comando: /boss');
    const alias = screen.getByLabelText('Aliases (comandos alternativos)');
    fireEvent.change(alias, { target: { value: '  sb  ' } });
    fireEvent.keyDown(alias, { key: 'Enter' });
    expect((alias as HTMLInputElement).value).toBe('');
    fireEvent.change(alias, { target: { value: 'SB' } });
    fireEvent.click(screen.getByRole('button', { name: 'Adicionar alias' }));
    fireEvent.change(alias, { target: { value: '   ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Adicionar alias' }));
    expect(screen.getByTestId('command-aliases').textContent).toBe('/sb');
  });

  it('shows the usage line, keeps the last action and hands the record over', () => {
    const onGenerate = open();
    fireEvent.change(screen.getByLabelText('Nome do Comando'), { target: { value: 'Boss' } });
    fireEvent.click(forward());
    fireEvent.click(screen.getByText('Adicionar Argumento'));
    fireEvent.click(screen.getByText('Adicionar Argumento'));
    const names = screen.getAllByLabelText('Nome');
    expect((names[1] as HTMLInputElement).value).toBe('arg2');
    fireEvent.change(names[0], { target: { value: 'A' } });
    fireEvent.change(names[1], { target: { value: 'b' } });
    fireEvent.click(screen.getAllByLabelText('Opcional')[1]);
    expect(screen.getByTestId('command-usage').textContent).toBe('/boss <a> [b]');
    fireEvent.change(names[0], { target: { value: 'Alvo Final' } });
    expect(screen.getByTestId('command-usage').textContent).toBe('/boss <alvo_final> [b]');

    fireEvent.click(forward());
    expect(screen.queryByRole('button', { name: 'Remover acao 1' })).toBeNull();
    fireEvent.click(screen.getByText('Adicionar Acao'));
    fireEvent.click(screen.getByRole('button', { name: 'Remover acao 1' }));
    expect(screen.getAllByTestId('command-action')).toHaveLength(1);
    expect(screen.queryByRole('button', { name: 'Remover acao 1' })).toBeNull();

    fireEvent.click(forward());
    expect(forward().disabled).toBe(true);
    fireEvent.click(screen.getByText('Melhorar com IA'));
    const [record, mode] = onGenerate.mock.lastCall!;
    expect(mode).toBe('ai');
    expect(record).toMatchObject({
      id: 'boss',
      actions: [{ type: 'message', target: 'sender', value: '' }],
      arguments: [
        { name: 'alvo_final', optional: false },
        { name: 'b', optional: true },
      ],
    });
  });

  it('previews the command per loader', () => {
    const config = {
      ...defaultCommandConfig(),
      name: 'Spawn Boss',
      id: 'spawn_boss',
      permission: 2,
      aliases: ['sb'],
      arguments: [{ name: 'count', type: 'integer', optional: false, description: '' }],
      actions: [
        { type: 'message', target: 'sender', value: 'Oi' },
        { type: 'kill', target: 'all', value: '' },
      ],
    };
    const project = { modId: 'gemas', packageName: 'net.gemas', mapping: 'yarn' as const };
    const fabric = commandPreview(config, 'Fabric', project);
    expect(fabric).toContain('package net.gemas.command;');
    expect(fabric).toContain('class SpawnBossCommand');
    expect(fabric).toContain('.requires(source -> source.hasPermissionLevel(2))');
    expect(fabric).toContain('.then(CommandManager.argument("count", IntegerArgumentType.integer())');
    expect(fabric).toContain('CommandManager.literal("sb").redirect(node)');
    expect(fabric).toContain('source.sendFeedback(() -> Text.literal("Oi"), false);');
    expect(fabric).toContain('// Action: kill');
    const mojang = commandPreview(config, 'Fabric', { ...project, mapping: 'mojang' });
    expect(mojang).toContain('package net.gemas.command;');
    expect(mojang).toContain('.requires(source -> source.hasPermission(2))');
    expect(mojang).toContain('.then(Commands.argument("count", IntegerArgumentType.integer())');
    expect(mojang).toContain('Commands.literal("sb").redirect(node)');
    expect(mojang).toContain('source.sendSuccess(() -> Component.literal("Oi"), false);');
    expect(mojang).not.toMatch(/ServerCommandSource|CommandManager|Text\.literal/);
    const other = commandPreview(config, 'NeoForge', project);
    expect(other).toContain('.requires(source -> source.hasPermission(2))');
    expect(other).not.toContain('count');
    expect(other).not.toContain('"sb"');
  });
});
