// The frame every step-by-step builder runs in: the record and its step, the version's corrections, the
// shared first step (name, description, category), the builder's own steps, and the output (code preview,
// summary, the manual and AI buttons) on the last step.
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { Field } from '../../ui/Field';
import { CardChoice } from '../../ui/Choices';
import { SummaryList } from '../../ui/SummaryList';
import { TextAreaField } from '../../ui/TextAreaField';
import { manualRefusal } from '../output/generate';
import { AI_OUTPUT_LABELS, deriveId, PLACEHOLDER_PROJECT, type BuilderModItem, type BuilderProps } from '../types';
import { CodePreview, ExtraWishes, NameField, OutputButtons, withExtraWishes } from '../wizard/widgets';
import { useWizardState, Wizard } from '../wizard/Wizard';
import type { BasicsFields, BuilderContext, BuilderDefinition, StepProps } from './definition';

/** The record's shared fields as the frame reads and writes them. */
interface Named {
  name: string;
  id: string;
  description?: string;
}

function BasicsStep<Config extends Named>({
  fields,
  record,
  merge,
  change,
}: { fields: BasicsFields<Config> } & StepProps<Config>) {
  const { category, description } = fields;
  const rename = fields.rename ?? ((current: Config, name: string) => ({ ...current, name, id: deriveId(name) }));
  const categoryChoice = category && (
    <CardChoice
      label={category.label}
      caption={category.caption}
      options={category.options}
      value={category.value(record)}
      onChoose={(value) => change((current) => category.choose(current, value))}
    />
  );
  return (
    <>
      {fields.categoryFirst && categoryChoice}
      <NameField
        label={fields.nameLabel}
        placeholder={fields.namePlaceholder}
        name={record.name}
        id={fields.idInHint ? record.id : undefined}
        onChange={({ name }) => change((current) => rename(current, name))}
      />
      {fields.nameNote?.(record)}
      {description &&
        (description.multiline ? (
          <TextAreaField
            rows={2}
            label={description.label}
            placeholder={description.placeholder}
            value={record.description ?? ''}
            onChange={(text) => merge({ description: text } as Partial<Config>)}
          />
        ) : (
          <Field label={description.label}>
            <input
              type="text"
              placeholder={description.placeholder}
              value={record.description ?? ''}
              onChange={(event) => merge({ description: event.currentTarget.value } as Partial<Config>)}
            />
          </Field>
        ))}
      {!fields.categoryFirst && categoryChoice}
    </>
  );
}

const NO_MOD_ITEMS: readonly BuilderModItem[] = [];

/** Runs a builder from its definition; the chooser hands it the workspace and takes its record back. */
export function BuilderFrame<Config extends Named>({
  definition,
  onGenerate,
  onClose,
  loader,
  version,
  javaPreview,
  modItems = NO_MOD_ITEMS,
  modId = 'mymod',
  project = PLACEHOLDER_PROJECT,
}: BuilderProps<Config> & { definition: BuilderDefinition<Config> }) {
  const { record, setRecord, merge, step, setStep } = useWizardState(() => definition.defaults(version));
  const [extra, setExtra] = useState('');
  const context = useMemo<BuilderContext>(
    () => ({ loader, version, modItems, modId, project, javaPreview }),
    [loader, version, modItems, modId, project, javaPreview],
  );
  const { output, correct } = definition;

  // A choice the version refuses is replaced as if the first allowed one were chosen.
  useEffect(() => {
    const corrected = correct?.(record, version) ?? null;
    if (corrected !== null) setRecord(corrected);
  }, [correct, record, version, setRecord]);

  const preview = useMemo(() => output.preview(record, context), [output, record, context]);
  const blocked = output.blocked(record);
  const refusal = manualRefusal(output.kind, record, loader)?.message;
  const last = definition.steps.length;
  const current = definition.steps[step - 1];
  const props: StepProps<Config> = { record, merge, change: setRecord, step, setStep, context };
  const Body = current.Body;
  const own = Body ? <Body {...props} /> : null;

  const { summary, buttons } = output;
  const summarySection = (
    <section key="summary" className={summary.className} data-testid={summary.testId}>
      <h4>{summary.title}</h4>
      <SummaryList
        className={summary.listClassName}
        rowClassName={summary.rowClassName}
        rows={summary.rows(record, context)}
      />
    </section>
  );
  const codePreview = (
    <CodePreview key="preview" title={output.previewTitle} code={preview} placeholder={output.previewPlaceholder} />
  );

  let content: ReactNode;
  if (step === 1) {
    content = (
      <>
        <BasicsStep fields={definition.basics} {...props} />
        {own}
      </>
    );
  } else if (step === last && buttons.place === 'footer') {
    content = (
      <>
        {own}
        {codePreview}
        {summarySection}
      </>
    );
  } else if (step === last && buttons.place === 'step') {
    const { extraWishes } = buttons;
    content = (
      <>
        {own}
        {summarySection}
        {codePreview}
        {extraWishes && (
          <ExtraWishes
            label={extraWishes.label}
            placeholder={extraWishes.placeholder}
            value={extra}
            onChange={setExtra}
          />
        )}
        <OutputButtons
          className={buttons.className}
          manualLabel={buttons.manualLabel}
          aiLabel={AI_OUTPUT_LABELS[output.kind]}
          blocked={blocked}
          manualRefusal={refusal}
          onManual={() => onGenerate(record, 'manual')}
          onAi={() => onGenerate(extraWishes ? withExtraWishes(record, extra) : record, 'ai')}
        />
      </>
    );
  } else {
    content = own;
  }

  return (
    <Wizard
      icon={definition.icon}
      title={definition.title}
      loader={loader}
      version={version}
      steps={definition.steps}
      step={step}
      onStep={setStep}
      canForward={definition.canForward(record, step)}
      onClose={onClose}
      testId={definition.testId}
      {...definition.wizard}
      footerOutputs={
        buttons.place === 'footer'
          ? { blocked, manualRefusal: refusal, onOutput: (mode) => onGenerate(record, mode) }
          : undefined
      }
    >
      {current.bare ? content : <div className={definition.stepClassName}>{content}</div>}
    </Wizard>
  );
}

/** The component of a builder: the frame running its definition. */
export function builderComponent<Config extends Named>(definition: BuilderDefinition<Config>) {
  function Builder(props: BuilderProps<Config>) {
    return <BuilderFrame definition={definition} {...props} />;
  }
  Builder.displayName = definition.testId;
  return Builder;
}
