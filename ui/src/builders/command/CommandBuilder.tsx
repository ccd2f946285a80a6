// The command builder: name and permission, arguments, actions, then the summary and the code preview.
import { useMemo, useState } from 'react';
import { Plus, Terminal, X } from 'lucide-react';
import { Button } from '../../ui/Button';
import { Checkbox } from '../../ui/Checkbox';
import { TextCard } from '../../ui/Choices';
import { Field } from '../../ui/Field';
import { SummaryList } from '../../ui/SummaryList';
import { manualRefusal } from '../output/generate';
import { AI_OUTPUT_LABELS, PLACEHOLDER_PROJECT, type BuilderProps } from '../types';
import { CodePreview, NameField, OutputButtons } from '../wizard/widgets';
import { Wizard, useWizardState, type WizardStep } from '../wizard/Wizard';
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

const STEPS: readonly WizardStep[] = [
  { title: 'Informacoes Basicas', subtitle: 'Nome e permissao do comando' },
  { title: 'Argumentos', subtitle: 'Parametros que o comando recebe' },
  { title: 'Acoes', subtitle: 'O que acontece quando o comando e executado' },
  { title: 'Finalizar', subtitle: 'Revise e gere o codigo do comando' },
];

export function CommandBuilder({
  onGenerate,
  onClose,
  loader,
  version,
  project = PLACEHOLDER_PROJECT,
}: BuilderProps<CommandBuilderConfig>) {
  const { record: config, merge, step, setStep } = useWizardState(defaultCommandConfig);
  const [aliasText, setAliasText] = useState('');
  const preview = useMemo(() => commandPreview(config, loader, project), [config, loader, project]);
  const named = config.name !== '';

  const addAlias = () => {
    merge((old) => ({ aliases: withAlias(old.aliases, aliasText) }));
    setAliasText('');
  };
  const setArgument = (index: number, patch: Partial<CommandArgument>) =>
    merge((old) => ({ arguments: old.arguments.map((arg, at) => (at === index ? { ...arg, ...patch } : arg)) }));
  const setAction = (index: number, patch: Partial<CommandAction>) =>
    merge((old) => ({ actions: old.actions.map((action, at) => (at === index ? { ...action, ...patch } : action)) }));
  const permissionLabel =
    PERMISSIONS.find((row) => row.level === config.permission)?.label ?? String(config.permission);

  const bodies = [
    <div key="basics" className="command-step">
      <NameField
        label="Nome do Comando"
        placeholder="Ex: Spawn Boss"
        name={config.name}
        onChange={(patch) => merge(patch)}
      />
      <p className="command-note" data-testid="command-id">{`Comando: /${config.id}`}</p>
      <Field label="Descricao">
        <input
          type="text"
          placeholder="O que este comando faz?"
          value={config.description}
          onChange={(event) => merge({ description: event.currentTarget.value })}
        />
      </Field>
      <div className="command-cards" role="group" aria-label="Nivel de Permissao">
        <span>Nivel de Permissao</span>
        {PERMISSIONS.map((row) => (
          <TextCard
            key={row.level}
            label={`${row.level} ${row.label}`}
            text={row.text}
            active={config.permission === row.level}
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
      {config.aliases.length > 0 && (
        <ul className="command-aliases" data-testid="command-aliases">
          {config.aliases.map((alias) => (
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
    </div>,

    <div key="arguments" className="command-step">
      {config.arguments.map((argument, index) => (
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
      {config.arguments.length > 0 && (
        <p className="command-usage">
          <span>Preview de uso:</span> <code data-testid="command-usage">{usageLine(config)}</code>
        </p>
      )}
    </div>,

    <div key="actions" className="command-step">
      {config.actions.map((action, index) => (
        <section key={index} className="command-card" data-testid="command-action">
          <header className="command-card__head">
            <h4>{`Acao ${index + 1}`}</h4>
            {config.actions.length > 1 && (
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
            value={config.cooldown}
            onChange={(event) => merge({ cooldown: Math.max(0, Number(event.currentTarget.value) || 0) })}
          />
        </Field>
        <Checkbox
          label="Requer ser jogador (nao console)"
          checked={config.requiresPlayer}
          onChange={(requiresPlayer) => merge({ requiresPlayer })}
        />
      </section>
    </div>,

    <div key="finish" className="command-step">
      <section className="command-summary" data-testid="command-summary">
        <h4>Resumo</h4>
        <SummaryList
          className="builder-facts"
          rows={[
            ['Comando:', `/${config.id}`],
            ['Permissao:', permissionLabel],
            ['Argumentos:', config.arguments.length],
            ['Acoes:', config.actions.length],
            ...(config.aliases.length > 0
              ? [['Aliases:', config.aliases.map((alias) => `/${alias}`).join(', ')] as const]
              : []),
          ]}
        />
      </section>
      <CodePreview title="Preview do Codigo" code={preview} />
      <OutputButtons
        className="command-outputs"
        manualLabel="Gerar Codigo"
        aiLabel={AI_OUTPUT_LABELS.command}
        blocked={!named}
        manualRefusal={manualRefusal('command', config, loader)?.message}
        onManual={() => onGenerate(config, 'manual')}
        onAi={() => onGenerate(config, 'ai')}
      />
    </div>,
  ];

  return (
    <Wizard
      icon={<Terminal size={18} aria-hidden="true" />}
      title="Command Builder"
      loader={loader}
      version={version}
      steps={STEPS}
      step={step}
      onStep={setStep}
      canForward={named}
      onClose={onClose}
      backLabel="Anterior"
      forwardLabel="Proximo"
      forwardOnLastStep
      testId="command-builder"
    >
      {bodies[step - 1]}
    </Wizard>
  );
}
