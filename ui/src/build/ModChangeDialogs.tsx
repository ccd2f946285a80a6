// The migration assistant and the dependency editor: both preview their changes of the mod and hand the new
// mod to the shell, which makes it current.
import { useMemo, useState } from 'react';
import type { GeneratedModPayload } from '../bridge/records';
import { Button } from '../ui/Button';
import { Checkbox } from '../ui/Checkbox';
import { CodeBlock } from '../ui/CodeBlock';
import { Dialog } from '../ui/Dialog';
import { Field } from '../ui/Field';
import { applyDependencySelection, catalogueFor, installedDependencies, propertyKeyIn } from './dependencies';
import { applyMigrationActions, planMigration, type MigrationPlan } from './migration';
import './ModChangeDialogs.css';

export interface MigrationAssistantProps<T extends GeneratedModPayload> {
  open: boolean;
  mod: T | null;
  currentVersion: string;
  /** The target chosen when the dialog opens, when it is one of the versions; else the first of them. */
  initialTarget?: string | null;
  loader: string;
  versions: readonly string[];
  onClose: () => void;
  onApply: (mod: T, counts: { toVersion: string; applied: number; skipped: number }) => void;
}

export function MigrationAssistant<T extends GeneratedModPayload>(props: MigrationAssistantProps<T>) {
  if (!props.open) return null;
  return <MigrationBody {...props} />;
}

function MigrationBody<T extends GeneratedModPayload>({
  mod,
  currentVersion,
  initialTarget,
  loader,
  versions,
  onClose,
  onApply,
}: MigrationAssistantProps<T>) {
  const targets = useMemo(() => versions.filter((version) => version !== currentVersion), [versions, currentVersion]);
  const [target, setTarget] = useState(
    initialTarget && targets.includes(initialTarget) ? initialTarget : (targets[0] ?? currentVersion),
  );
  const plan = useMemo(
    () =>
      mod && target !== currentVersion
        ? planMigration({ mod, fromVersion: currentVersion, toVersion: target, loader })
        : null,
    [mod, currentVersion, target, loader],
  );
  // A new plan starts with every applicable action selected.
  const [selection, setSelection] = useState<{ plan: MigrationPlan | null; ids: ReadonlySet<string> }>({
    plan: null,
    ids: new Set(),
  });
  const selected =
    selection.plan === plan
      ? selection.ids
      : new Set((plan?.actions ?? []).filter((action) => action.canApply).map((action) => action.id));
  const toggle = (id: string) => {
    const ids = new Set(selected);
    if (ids.has(id)) ids.delete(id);
    else ids.add(id);
    setSelection({ plan, ids });
  };
  const apply = () => {
    if (!mod || !plan) return;
    const result = applyMigrationActions(mod, plan, selected);
    onApply(result.mod, { toVersion: plan.toVersion, applied: result.applied.length, skipped: result.skipped.length });
  };

  let body;
  if (!mod) body = <p className="mod-change__empty">Gere ou carregue um projeto para executar a migração.</p>;
  else if (!plan) body = <p className="mod-change__empty">Selecione uma versão de destino diferente da atual.</p>;
  else if (plan.actions.length === 0)
    body = <p className="mod-change__empty">Nenhuma ação de migração sugerida para este projeto.</p>;
  else
    body = (
      <ul className="mod-change__list">
        {plan.actions.map((action) => (
          <li key={action.id} className="mod-change__card" data-testid="migration-action">
            <div className="mod-change__head">
              <strong>{action.title}</strong>
              <Checkbox
                label="Aplicar"
                checked={selected.has(action.id)}
                disabled={!action.canApply}
                onChange={() => toggle(action.id)}
              />
            </div>
            <p>{action.description}</p>
            <p className="mod-change__file">{action.filePath}</p>
            <div className="mod-change__previews">
              <div>
                <h4>Antes</h4>
                <CodeBlock wrap maxHeight={240}>
                  {action.beforePreview || '-'}
                </CodeBlock>
              </div>
              <div>
                <h4>Depois</h4>
                <CodeBlock wrap maxHeight={240}>
                  {action.afterPreview || '-'}
                </CodeBlock>
              </div>
            </div>
          </li>
        ))}
      </ul>
    );

  return (
    <Dialog
      title="Assistente de Migração"
      description="Wizard de checks e patches para migrar versão de Minecraft."
      onClose={onClose}
      width={860}
      testId="migration"
      footer={
        <Button variant="primary" disabled={!plan || selected.size === 0} onClick={apply}>
          Aplicar ações
        </Button>
      }
    >
      <div className="mod-change__context">
        <Field label={`De ${currentVersion} para`}>
          <select value={target} data-testid="migration-target" onChange={(event) => setTarget(event.target.value)}>
            {targets.map((version) => (
              <option key={version} value={version}>
                {version}
              </option>
            ))}
          </select>
        </Field>
        <span>Loader: {loader}</span>
      </div>
      {body}
    </Dialog>
  );
}

export interface DependencyEditorProps<T extends GeneratedModPayload> {
  open: boolean;
  mod: T | null;
  loader: string;
  version: string;
  onClose: () => void;
  onApply: (mod: T, result: { added: string[]; removed: string[]; warnings: string[] }) => void;
}

export function DependencyEditor<T extends GeneratedModPayload>(props: DependencyEditorProps<T>) {
  if (!props.open) return null;
  return <DependencyBody {...props} />;
}

function DependencyBody<T extends GeneratedModPayload>({
  mod,
  loader,
  version,
  onClose,
  onApply,
}: DependencyEditorProps<T>) {
  const rows = useMemo(() => catalogueFor(loader), [loader]);
  // The boxes start as what the build file has each time the dialog opens (this body mounts on opening).
  const [selected, setSelected] = useState<ReadonlySet<string>>(() => new Set(installedDependencies(mod, loader)));
  const [warnings, setWarnings] = useState<string[]>([]);
  const toggle = (id: string) => {
    const next = new Set(selected);
    if (next.has(id)) next.delete(id);
    else next.add(id);
    setSelected(next);
  };
  const apply = () => {
    if (!mod) return;
    const result = applyDependencySelection(mod, {
      loader,
      minecraftVersion: version,
      selectedDependencyIds: selected,
    });
    setWarnings(result.warnings);
    onApply(result.mod, { added: result.added, removed: result.removed, warnings: result.warnings });
  };

  let body;
  if (!mod) body = <p className="mod-change__empty">Gere um projeto para editar dependências.</p>;
  else if (rows.length === 0)
    body = <p className="mod-change__empty">Nenhuma dependência pré-configurada para {loader} no momento.</p>;
  else
    body = (
      <ul className="mod-change__list">
        {rows.map((row) => (
          <li key={row.id} className="mod-change__card" data-testid="dependency-row">
            <div className="mod-change__head">
              <Checkbox
                label={<strong>{row.label}</strong>}
                inputTestId={`dependency-${row.id}`}
                checked={selected.has(row.id)}
                onChange={() => toggle(row.id)}
              />
            </div>
            <p>{row.description}</p>
            <p className="mod-change__file">{row.coordinates}</p>
            <p className="mod-change__file">Propriedade: {propertyKeyIn(row, mod)}</p>
          </li>
        ))}
      </ul>
    );

  return (
    <Dialog
      title="Dependências do Mod"
      description={`Adicionar/remover libs compatíveis com ${loader} ${version}.`}
      onClose={onClose}
      width={640}
      testId="dependencies"
      footer={
        <Button variant="primary" disabled={!mod || rows.length === 0} onClick={apply}>
          Aplicar seleção
        </Button>
      }
    >
      {body}
      {warnings.length > 0 && (
        <ul className="mod-change__warnings" data-testid="dependency-warnings">
          {warnings.map((warning) => (
            <li key={warning}>{warning}</li>
          ))}
        </ul>
      )}
    </Dialog>
  );
}
