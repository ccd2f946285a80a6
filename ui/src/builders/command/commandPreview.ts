// The command builder's code preview (display only), in the Fabric form (in the project's package and the
// names of its mapping) or the form the other loaders share.
import { previewClassName } from '../previewNames';
import type { PreviewProject } from '../types';
import type { CommandAction, CommandBuilderConfig } from './commandConfig';

/** The command API's names in one mapping, as a Fabric mod writes them. */
interface CommandNames {
  source: string;
  manager: string;
  permission: string;
  argumentTypes: Record<string, string>;
  feedback: (text: string) => string;
  broadcast: (text: string) => string;
}

const YARN_COMMANDS: CommandNames = {
  source: 'ServerCommandSource',
  manager: 'CommandManager',
  permission: 'hasPermissionLevel',
  argumentTypes: {
    string: 'StringArgumentType.string()',
    integer: 'IntegerArgumentType.integer()',
    float: 'FloatArgumentType.floatArg()',
    boolean: 'BoolArgumentType.bool()',
    player: 'EntityArgumentType.player()',
    entity: 'EntityArgumentType.entity()',
    position: 'BlockPosArgumentType.blockPos()',
    item: 'ItemStackArgumentType.itemStack()',
    block: 'BlockStateArgumentType.blockState()',
  },
  feedback: (text) => `source.sendFeedback(() -> Text.literal(${text}), false);`,
  broadcast: (text) => `source.getServer().getPlayerManager().broadcast(Text.literal(${text}), false);`,
};

const MOJANG_COMMANDS: CommandNames = {
  source: 'CommandSourceStack',
  manager: 'Commands',
  permission: 'hasPermission',
  argumentTypes: {
    string: 'StringArgumentType.string()',
    integer: 'IntegerArgumentType.integer()',
    float: 'FloatArgumentType.floatArg()',
    boolean: 'BoolArgumentType.bool()',
    player: 'EntityArgument.player()',
    entity: 'EntityArgument.entity()',
    position: 'BlockPosArgument.blockPos()',
    item: 'ItemArgument.item(buildContext)',
    block: 'BlockStateArgument.block(buildContext)',
  },
  feedback: (text) => `source.sendSuccess(() -> Component.literal(${text}), false);`,
  broadcast: (text) => `source.getServer().getPlayerList().broadcastSystemMessage(Component.literal(${text}), false);`,
};

function javaText(text: string): string {
  return JSON.stringify(text);
}

function fabricAction(action: CommandAction, names: CommandNames): string {
  switch (action.type) {
    case 'message':
      return names.feedback(javaText(action.value));
    case 'broadcast':
      return names.broadcast(javaText(action.value));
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
  if (action.type === 'message') return MOJANG_COMMANDS.feedback(javaText(action.value));
  if (action.type === 'broadcast') return MOJANG_COMMANDS.broadcast(javaText(action.value));
  return `// Action: ${action.type}`;
}

function fabricPreview(config: CommandBuilderConfig, name: string, id: string, project: PreviewProject): string {
  const names = project.mapping === 'yarn' ? YARN_COMMANDS : MOJANG_COMMANDS;
  const { source, manager } = names;
  const lines = [
    `package ${project.packageName}.command;`,
    '',
    `public class ${name}Command {`,
    `    public static void register(CommandDispatcher<${source}> dispatcher) {`,
    `        LiteralCommandNode<${source}> node = dispatcher.register(${manager}.literal("${id}")`,
    `            .requires(source -> source.${names.permission}(${config.permission}))`,
  ];
  const depth = config.arguments.length;
  config.arguments.forEach((argument, index) => {
    const indent = '    '.repeat(3 + index);
    const type = names.argumentTypes[argument.type] ?? names.argumentTypes.string;
    lines.push(`${indent}.then(${manager}.argument("${argument.name}", ${type})`);
  });
  lines.push(`${'    '.repeat(3 + depth)}.executes(${name}Command::execute)${')'.repeat(depth)});`);
  for (const alias of config.aliases) {
    lines.push(`        dispatcher.register(${manager}.literal("${alias}").redirect(node));`);
  }
  lines.push(
    '    }',
    '',
    `    private static int execute(CommandContext<${source}> context) {`,
    `        ${source} source = context.getSource();`,
    ...config.actions.map((action) => `        ${fabricAction(action, names)}`),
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

export function commandPreview(config: CommandBuilderConfig, loader: string, project: PreviewProject): string {
  const name = previewClassName(config.name);
  const id = config.id || 'custom_command';
  return loader.toLowerCase() === 'fabric' ? fabricPreview(config, name, id, project) : otherPreview(config, name, id);
}
