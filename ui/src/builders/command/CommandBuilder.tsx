// The command builder: name and permission, arguments, actions, then the summary and the code preview.
import { useState } from 'react';
import { Plus, Terminal, X } from 'lucide-react';
import { Button } from '../../ui/Button';
import { Checkbox } from '../../ui/Checkbox';
import { TextCard } from '../../ui/Choices';
import { Field } from '../../ui/Field';
import { builderComponent } from '../frame/BuilderFrame';
import type { BuilderDefinition, StepProps } from '../frame/definition';
import {
  ACTION_TARGETS,
  ACTION_TYPES,
  ARGUMENT_TYPES,
  PERMISSIONS,
  actionPlaceholder,
  actionValueLabel,
  argumentName,
  defaultCommandConfig,
  newArgument,
  usageLine,
  withAlias,
  withoutAction,
  type CommandAction,
  type CommandArgument,
  type CommandBuilderConfig,
} from './commandConfig';
import { commandPreview } from './commandPreview';
import './command.css';

type CommandStep = StepProps<CommandBuilderConfig>;

function CommandBasics({ record, merge }: CommandStep) {
  const [aliasText, setAliasText] = useState('');
  const addAlias = () => {
    merge((old) => ({ aliases: withAlias(old.aliases, aliasText) }));
    setAliasText('');
  };
  return (
    <>
      <div className="command-cards" role="group" aria-label="Nivel de Permissao">
        <span>Nivel de Permissao</span>
        {PERMISSIONS.map((row) => (
          <TextCard
            key={row.level}
            label={`${row.level} ${row.label}`}
            text={row.text}
            active={record.permission === row.level}
            onClick={() => merge({ permission: row.level })}
          />
        ))}
      </div>
      <Field label="Aliases (comandos alternativos)">
        {(control) => (
          <div className="command-alias-row">
            <input
              {...control}
              type="text"
              placeholder="Ex: sb"
              value={aliasText}
              onChange={(event) => setAliasText(event.currentTarget.value)}
              onKeyDown={(event) => {
                if (event.key !== 'Enter') return;
                event.preventDefault();
                addAlias();
              }}
            />
            <Button size="sm" icon={<Plus size={14} aria-hidden="true" />} label="Adicionar alias" onClick={addAlias} />
          </div>
        )}
      </Field>
      {record.aliases.length > 0 && (
        <ul className="command-aliases" data-testid="command-aliases">
          {record.aliases.map((alias) => (
            <li key={alias}>
              <span>{`/${alias}`}</span>
              <Button
                size="xs"
                variant="ghost"
                icon={<X size={12} aria-hidden="true" />}
                label={`Remover alias ${alias}`}
                onClick={() => merge((old) => ({ aliases: old.aliases.filter((candidate) => candidate !== alias) }))}
              />
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

function CommandArguments({ record, merge }: CommandStep) {
  const setArgument = (index: number, patch: Partial<CommandArgument>) =>
    merge((old) => ({ arguments: old.arguments.map((arg, at) => (at === index ? { ...arg, ...patch } : arg)) }));
  return (
    <>
      {record.arguments.map((argument, index) => (
        <section key={index} className="command-card" data-testid="command-argument">
          <header className="command-card__head">
            <h4>{`Argumento ${index + 1}`}</h4>
            <Button
              size="xs"
              variant="ghost-danger"
              icon={<X size={12} aria-hidden="true" />}
              label={`Remover argumento ${index + 1}`}
              onClick={() => merge((old) => ({ arguments: old.arguments.filter((_, at) => at !== index) }))}
            />
          </header>
          <Field label="Nome">
            <input
              type="text"
              value={argument.name}
              onChange={(event) => setArgument(index, { name: argumentName(event.currentTarget.value) })}
            />
          </Field>
          <Field label="Tipo">
            <select value={argument.type} onChange={(event) => setArgument(index, { type: event.currentTarget.value })}>
              {ARGUMENT_TYPES.map((type) => (
                <option key={type.id} value={type.id}>
                  {type.label}
                </option>
              ))}
            </select>
          </Field>
          <Field label="Descricao">
            <input
              type="text"
              placeholder="O que este argumento faz?"
              value={argument.description}
              onChange={(event) => setArgument(index, { description: event.currentTarget.value })}
            />
          </Field>
          <Checkbox
            label="Opcional"
            checked={argument.optional}
            onChange={(optional) => setArgument(index, { optional })}
          />
        </section>
      ))}
      <Button
        icon={<Plus size={14} aria-hidden="true" />}
        onClick={() => merge((old) => ({ arguments: [...old.arguments, newArgument(old.arguments.length)] }))}
      >
        Adicionar Argumento
      </Button>
      {record.arguments.length > 0 && (
        <p className="command-usage">
          <span>Preview de uso:</span> <code data-testid="command-usage">{usageLine(record)}</code>
        </p>
      )}
    </>
  );
}

function CommandActions({ record, merge }: CommandStep) {
  const setAction = (index: number, patch: Partial<CommandAction>) =>
    merge((old) => ({ actions: old.actions.map((action, at) => (at === index ? { ...action, ...patch } : action)) }));
  return (
    <>
      {record.actions.map((action, index) => (
        <section key={index} className="command-card" data-testid="command-action">
          <header className="command-card__head">
            <h4>{`Acao ${index + 1}`}</h4>
            {record.actions.length > 1 && (
              <Button
                size="xs"
                variant="ghost-danger"
                icon={<X size={12} aria-hidden="true" />}
                label={`Remover acao ${index + 1}`}
                onClick={() => merge((old) => ({ actions: withoutAction(old.actions, index) }))}
              />
            )}
          </header>
          <Field label="Tipo">
            <select value={action.type} onChange={(event) => setAction(index, { type: event.currentTarget.value })}>
              {ACTION_TYPES.map((type) => (
                <option key={type.id} value={type.id}>
                  {type.label}
                </option>
              ))}
            </select>
          </Field>
          <Field label="Alvo">
            <select value={action.target} onChange={(event) => setAction(index, { target: event.currentTarget.value })}>
              {ACTION_TARGETS.map((target) => (
                <option key={target.id} value={target.id}>
                  {target.label}
                </option>
              ))}
            </select>
          </Field>
          <Field label={actionValueLabel(action.type)}>
            <input
              type="text"
              placeholder={actionPlaceholder(action.type)}
              value={action.value}
              onChange={(event) => setAction(index, { value: event.currentTarget.value })}
            />
          </Field>
        </section>
      ))}
      <Button
        icon={<Plus size={14} aria-hidden="true" />}
        onClick={() =>
          merge((old) => ({ actions: [...old.actions, { type: 'message', target: 'sender', value: '' }] }))
        }
      >
        Adicionar Acao
      </Button>
      <section className="command-options">
        <h4>Opcoes Adicionais</h4>
        <Field label="Cooldown (segundos)" hint="0 = sem cooldown">
          <input
            type="number"
            min={0}
            value={record.cooldown}
            onChange={(event) => merge({ cooldown: Math.max(0, Number(event.currentTarget.value) || 0) })}
          />
        </Field>
        <Checkbox
          label="Requer ser jogador (nao console)"
          checked={record.requiresPlayer}
          onChange={(requiresPlayer) => merge({ requiresPlayer })}
        />
      </section>
    </>
  );
}

const named = (record: CommandBuilderConfig) => record.name !== '';

export const COMMAND_BUILDER: BuilderDefinition<CommandBuilderConfig> = {
  icon: <Terminal size={18} aria-hidden="true" />,
  title: 'Command Builder',
  testId: 'command-builder',
  defaults: defaultCommandConfig,
  steps: [
    { title: 'Informacoes Basicas', subtitle: 'Nome e permissao do comando', Body: CommandBasics },
    { title: 'Argumentos', subtitle: 'Parametros que o comando recebe', Body: CommandArguments },
    { title: 'Acoes', subtitle: 'O que acontece quando o comando e executado', Body: CommandActions },
    { title: 'Finalizar', subtitle: 'Revise e gere o codigo do comando' },
  ],
  stepClassName: 'command-step',
  basics: {
    nameLabel: 'Nome do Comando',
    namePlaceholder: 'Ex: Spawn Boss',
    nameNote: (record) => <p className="command-note" data-testid="command-id">{`Comando: /${record.id}`}</p>,
    description: { label: 'Descricao', placeholder: 'O que este comando faz?', multiline: false },
  },
  canForward: named,
  wizard: { backLabel: 'Anterior', forwardLabel: 'Proximo', forwardOnLastStep: true },
  output: {
    kind: 'command',
    buttons: { place: 'step', manualLabel: 'Gerar Codigo', className: 'command-outputs' },
    blocked: (record) => !named(record),
    preview: (record, { loader, project }) => commandPreview(record, loader, project),
    previewTitle: 'Preview do Codigo',
    summary: {
      title: 'Resumo',
      className: 'command-summary',
      listClassName: 'builder-facts',
      testId: 'command-summary',
      rows: (record) => [
        ['Comando:', `/${record.id}`],
        ['Permissao:', PERMISSIONS.find((row) => row.level === record.permission)?.label ?? String(record.permission)],
        ['Argumentos:', record.arguments.length],
        ['Acoes:', record.actions.length],
        ...(record.aliases.length > 0
          ? [['Aliases:', record.aliases.map((alias) => `/${alias}`).join(', ')] as const]
          : []),
      ],
    },
  },
};

export const CommandBuilder = builderComponent(COMMAND_BUILDER);
