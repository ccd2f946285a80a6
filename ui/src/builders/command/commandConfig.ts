// The command builder's record, its lists and the rules of aliases, argument names and the usage line.

export interface CommandArgument {
  name: string;
  type: string;
  optional: boolean;
  description: string;
}

export interface CommandAction {
  type: string;
  target: string;
  value: string;
}

export interface CommandBuilderConfig {
  id: string;
  name: string;
  description: string;
  permission: number;
  aliases: string[];
  arguments: CommandArgument[];
  actions: CommandAction[];
  cooldown: number;
  requiresPlayer: boolean;
}

export function defaultCommandConfig(): CommandBuilderConfig {
  return {
    id: '',
    name: '',
    description: '',
    permission: 0,
    aliases: [],
    arguments: [],
    actions: [{ type: 'message', target: 'sender', value: 'Comando executado!' }],
    cooldown: 0,
    requiresPlayer: true,
  };
}

export const PERMISSIONS: readonly { level: number; label: string; text: string }[] = [
  { level: 0, label: 'Todos', text: 'Qualquer jogador' },
  { level: 1, label: 'Moderador', text: 'Nivel 1' },
  { level: 2, label: 'Admin', text: 'Nivel 2 (gamemode)' },
  { level: 3, label: 'Super Admin', text: 'Nivel 3 (ban/op)' },
  { level: 4, label: 'Apenas Server', text: 'Console apenas' },
];

export const ARGUMENT_TYPES: readonly { id: string; label: string }[] = [
  { id: 'string', label: 'Texto' },
  { id: 'integer', label: 'Numero Inteiro' },
  { id: 'float', label: 'Numero Decimal' },
  { id: 'boolean', label: 'Sim/Nao' },
  { id: 'player', label: 'Jogador' },
  { id: 'entity', label: 'Entidade' },
  { id: 'position', label: 'Posicao' },
  { id: 'item', label: 'Item' },
  { id: 'block', label: 'Bloco' },
];

export const ACTION_TYPES: readonly { id: string; label: string }[] = [
  { id: 'message', label: 'Enviar Mensagem' },
  { id: 'broadcast', label: 'Broadcast' },
  { id: 'give_item', label: 'Dar Item' },
  { id: 'teleport', label: 'Teleportar' },
  { id: 'effect', label: 'Aplicar Efeito' },
  { id: 'execute_command', label: 'Executar Comando' },
  { id: 'set_gamemode', label: 'Mudar Gamemode' },
  { id: 'heal', label: 'Curar' },
  { id: 'kill', label: 'Matar' },
];

export const ACTION_TARGETS: readonly { id: string; label: string }[] = [
  { id: 'sender', label: 'Quem executou' },
  { id: 'all', label: 'Todos jogadores' },
  { id: 'argument', label: 'Argumento' },
];

/** The label of an action's value field. */
export function actionValueLabel(type: string): string {
  switch (type) {
    case 'message':
    case 'broadcast':
      return 'Mensagem';
    case 'give_item':
      return 'Item (id:quantidade)';
    case 'teleport':
      return 'Coordenadas (x y z)';
    case 'effect':
      return 'Efeito (id:duracao:nivel)';
    case 'execute_command':
      return 'Comando a executar';
    case 'set_gamemode':
      return 'Gamemode (survival/creative/adventure/spectator)';
    default:
      return 'Valor';
  }
}

export function actionPlaceholder(type: string): string | undefined {
  if (type === 'message') return 'Comando executado com sucesso!';
  if (type === 'give_item') return 'minecraft:diamond:64';
  return undefined;
}

/** The aliases with one more: trimmed and lower-cased, left out when empty or already listed. */
export function withAlias(aliases: readonly string[], typed: string): string[] {
  const alias = typed.trim().toLowerCase();
  if (!alias || aliases.includes(alias)) return [...aliases];
  return [...aliases, alias];
}

/** An argument name as typed: every white-space character made "_", lower-cased. */
export function argumentName(typed: string): string {
  return typed.replace(/\s/g, '_').toLowerCase();
}

export function newArgument(count: number): CommandArgument {
  return { name: `arg${count + 1}`, type: 'string', optional: false, description: '' };
}

/** "/boss <a> [b]": required arguments in angle brackets, optional ones in square brackets. */
export function usageLine(config: CommandBuilderConfig): string {
  const parts = config.arguments.map((argument) => (argument.optional ? `[${argument.name}]` : `<${argument.name}>`));
  return `/${config.id} ${parts.join(' ')}`;
}

/** The actions without one, the last one always kept. */
export function withoutAction(actions: readonly CommandAction[], index: number): CommandAction[] {
  if (actions.length <= 1) return [...actions];
  return actions.filter((_, at) => at !== index);
}
