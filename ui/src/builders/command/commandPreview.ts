// The command builder's code preview (display only), in the Fabric form or the form the other loaders share.
import { previewClassName } from '../previewNames';
import type { CommandAction, CommandBuilderConfig } from './commandConfig';

const FABRIC_ARGUMENT_TYPES: Record<string, string> = {
  string: 'StringArgumentType.string()',
  integer: 'IntegerArgumentType.integer()',
  float: 'FloatArgumentType.floatArg()',
  boolean: 'BoolArgumentType.bool()',
  player: 'EntityArgumentType.player()',
  entity: 'EntityArgumentType.entity()',
  position: 'BlockPosArgumentType.blockPos()',
  item: 'ItemStackArgumentType.itemStack()',
  block: 'BlockStateArgumentType.blockState()',
};

function javaText(text: string): string {
  return JSON.stringify(text);
}

function fabricAction(action: CommandAction): string {
  switch (action.type) {
    case 'message':
      return `source.sendFeedback(() -> Text.literal(${javaText(action.value)}), false);`;
    case 'broadcast':
      return `source.getServer().getPlayerManager().broadcast(Text.literal(${javaText(action.value)}), false);`;
    case 'heal':
      return 'if (source.getPlayer() != null) source.getPlayer().setHealth(source.getPlayer().getMaxHealth());';
    case 'give_item':
      return `// Give item: ${action.value}`;
    case 'teleport':
      return `// Teleport: ${action.value}`;
    default:
      return `// Action: ${action.type}`;
  }
}

function otherAction(action: CommandAction): string {
  if (action.type === 'message') {
    return `source.sendSuccess(() -> Component.literal(${javaText(action.value)}), false);`;
  }
  if (action.type === 'broadcast') {
    return `source.getServer().getPlayerList().broadcastSystemMessage(Component.literal(${javaText(action.value)}), false);`;
  }
  return `// Action: ${action.type}`;
}

function fabricPreview(config: CommandBuilderConfig, name: string, id: string): string {
  const lines = [
    'package com.example.mymod.command;',
    '',
    `public class ${name}Command {`,
    '    public static void register(CommandDispatcher<ServerCommandSource> dispatcher) {',
    `        LiteralCommandNode<ServerCommandSource> node = dispatcher.register(CommandManager.literal("${id}")`,
    `            .requires(source -> source.hasPermissionLevel(${config.permission}))`,
  ];
  const depth = config.arguments.length;
  config.arguments.forEach((argument, index) => {
    const indent = '    '.repeat(3 + index);
    const type = FABRIC_ARGUMENT_TYPES[argument.type] ?? FABRIC_ARGUMENT_TYPES.string;
    lines.push(`${indent}.then(CommandManager.argument("${argument.name}", ${type})`);
  });
  lines.push(`${'    '.repeat(3 + depth)}.executes(${name}Command::execute)${')'.repeat(depth)});`);
  for (const alias of config.aliases) {
    lines.push(`        dispatcher.register(CommandManager.literal("${alias}").redirect(node));`);
  }
  lines.push(
    '    }',
    '',
    '    private static int execute(CommandContext<ServerCommandSource> context) {',
    '        ServerCommandSource source = context.getSource();',
    ...config.actions.map((action) => `        ${fabricAction(action)}`),
    '        return 1;',
    '    }',
    '}',
  );
  return lines.join('\n');
}

function otherPreview(config: CommandBuilderConfig, name: string, id: string): string {
  return [
    `public class ${name}Command {`,
    '    public static void register(CommandDispatcher<CommandSourceStack> dispatcher) {',
    `        dispatcher.register(Commands.literal("${id}")`,
    `            .requires(source -> source.hasPermission(${config.permission}))`,
    '            .executes(context -> {',
    '                CommandSourceStack source = context.getSource();',
    ...config.actions.map((action) => `                ${otherAction(action)}`),
    '                return 1;',
    '            }));',
    '    }',
    '}',
  ].join('\n');
}

export function commandPreview(config: CommandBuilderConfig, loader: string): string {
  const name = previewClassName(config.name);
  const id = config.id || 'custom_command';
  return loader.toLowerCase() === 'fabric' ? fabricPreview(config, name, id) : otherPreview(config, name, id);
}
