// The builder steps the builders share: the name field, the code preview with "Copiar", the PNG import, the
// texture square, the model JSON switch with its live check, fire and glint, and the outputs.
import { errorMessage } from '../../lib/errors';
import { useState } from 'react';
import { READ_FAILED_TEXT, readFileBase64, readFileText } from '../../lib/fileReading';
import { Button } from '../../ui/Button';
import { Checkbox } from '../../ui/Checkbox';
import { CodeBlock } from '../../ui/CodeBlock';
import { Field } from '../../ui/Field';
import { FileInput } from '../../ui/FileInput';
import { TextAreaField } from '../../ui/TextAreaField';
import {
  AI_OUTPUT_LABELS,
  deriveId,
  NAME_LIMIT_HINT,
  NAME_MAX_LENGTH,
  type GenerationMode,
  type TextureAndModel,
} from '../types';
import { checkModelJson } from './modelJson';

/** The read-only code preview and its copy action; the placeholder stands while there is no code. */
export function CodePreview({
  title = 'Preview do Código',
  code,
  placeholder = '// Código será gerado...',
}: {
  title?: string;
  code: string;
  placeholder?: string;
}) {
  return (
    <CodeBlock
      title={title}
      actions={
        <Button size="xs" onClick={() => void navigator.clipboard?.writeText(code).catch(() => undefined)}>
          Copiar
        </Button>
      }
      maxHeight={260}
      testId="code-preview"
    >
      {code || placeholder}
    </CodeBlock>
  );
}

export type TextureKeys = Pick<TextureAndModel, 'textureBase64' | 'textureFileName'>;

/**
 * "Importar Textura PNG": stores the PNG's Base64 and file name; a failed read shows the failure and changes
 * nothing. `showFile` shows "Arquivo: {name}" with "remover".
 */
export function TextureImport({
  value,
  onChange,
  showFile = true,
}: {
  value: TextureKeys;
  onChange(patch: TextureKeys): void;
  showFile?: boolean;
}) {
  return (
    <div className="builder-texture-import">
      <PngFileField label="Importar Textura PNG" testId="texture-import" onChange={onChange} />
      {showFile && value.textureFileName && (
        <p className="builder-texture-import__file">
          Arquivo: {value.textureFileName}{' '}
          <Button
            size="xs"
            variant="link"
            onClick={() => onChange({ textureBase64: undefined, textureFileName: undefined })}
          >
            remover
          </Button>
        </p>
      )}
    </div>
  );
}

/** A PNG file input: a read PNG is handed over as its Base64 and file name; a failed read is shown under it. */
export function PngFileField({
  label,
  testId,
  onChange,
}: {
  label: string;
  testId: string;
  onChange(patch: { textureBase64: string; textureFileName: string }): void;
}) {
  const [error, setError] = useState<string | null>(null);
  return (
    <Field label={label} error={error}>
      {(control) => (
        <FileInput
          id={control.id}
          aria-describedby={control['aria-describedby']}
          accept=".png,image/png"
          testId={testId}
          onChange={(event) => {
            const file = event.currentTarget.files?.[0];
            event.currentTarget.value = '';
            if (!file) return;
            readFileBase64(file).then(
              (base64) => {
                setError(null);
                onChange({ textureBase64: base64, textureFileName: file.name });
              },
              (failure: unknown) => setError(errorMessage(failure, READ_FAILED_TEXT)),
            );
          }}
        />
      )}
    </Field>
  );
}

/** A model JSON file input: the file's text is handed over with the 3D model switched on; a failed read changes nothing. */
export function ModelFileField({
  label,
  accept,
  testId,
  onChange,
}: {
  label: string;
  accept: string;
  testId?: string;
  onChange(patch: { customModelJson: string; use3DModel: true }): void;
}) {
  return (
    <Field label={label}>
      {(control) => (
        <FileInput
          id={control.id}
          aria-describedby={control['aria-describedby']}
          accept={accept}
          testId={testId}
          onChange={(event) => {
            const file = event.currentTarget.files?.[0];
            event.currentTarget.value = '';
            if (!file) return;
            readFileText(file).then(
              (text) => onChange({ customModelJson: text, use3DModel: true }),
              () => undefined,
            );
          }}
        />
      )}
    </Field>
  );
}

/** "Permitir modelo 3D (JSON)": the switch, a model file input and the text area, with the live check. */
export function ModelJsonInput({
  use3DModel,
  customModelJson,
  subject,
  placeholder,
  rows,
  accept = '.json,application/json,text/json',
  onChange,
}: {
  use3DModel: boolean;
  customModelJson: string;
  /** "para o item.", "para o bloco.", "para a ferramenta." without the final stop. */
  subject: string;
  placeholder: string;
  rows: number;
  accept?: string;
  onChange(patch: { use3DModel?: boolean; customModelJson?: string }): void;
}) {
  const check = checkModelJson(use3DModel, customModelJson, subject);
  return (
    <div className="builder-model">
      <Checkbox
        label="Permitir modelo 3D (JSON)"
        checked={use3DModel}
        onChange={(on) => onChange({ use3DModel: on })}
      />
      {use3DModel && (
        <>
          <ModelFileField label="Arquivo de modelo JSON" accept={accept} testId="model-import" onChange={onChange} />
          <Field label="Model JSON">
            <textarea
              className="builder-model__text"
              rows={rows}
              placeholder={placeholder}
              value={customModelJson}
              data-testid="model-json"
              onChange={(event) => onChange({ customModelJson: event.currentTarget.value })}
            />
          </Field>
          {check && (
            <p className="builder-model__check" data-valid={check.valid ? 'true' : 'false'} data-testid="model-check">
              {check.message}
            </p>
          )}
        </>
      )}
    </div>
  );
}

/** "Resistente ao Fogo" and "Brilho Encantado", with the builder's own line under the glint. */
export function FireAndGlint({
  value,
  glintText,
  onChange,
}: {
  value: { fireResistant: boolean; glint: boolean };
  glintText: string;
  onChange(patch: { fireResistant?: boolean; glint?: boolean }): void;
}) {
  return (
    <>
      <Checkbox
        label="Resistente ao Fogo"
        text="Não queima em lava"
        checked={value.fireResistant}
        onChange={(fireResistant) => onChange({ fireResistant })}
      />
      <Checkbox
        label="Brilho Encantado"
        text={glintText}
        checked={value.glint}
        onChange={(glint) => onChange({ glint })}
      />
    </>
  );
}

/** The outputs of the last step: the manual and the AI button, both disabled while `blocked`. */
/** Why the manual output is not offered, beside its disabled button. */
function ManualRefusal({ reason }: { reason: string | null | undefined }) {
  if (!reason) return null;
  return (
    <span className="builder-outputs__refusal" role="note" data-testid="output-manual-refusal">
      {reason}
    </span>
  );
}

/**
 * The manual and AI output buttons; `manualRefusal` (why the manual road would not write the record)
 * disables the manual one and stands beside it.
 */
export function OutputButtons({
  manualLabel,
  aiLabel,
  blocked,
  manualRefusal,
  className = 'builder-outputs',
  onManual,
  onAi,
}: {
  manualLabel: string;
  aiLabel: string;
  blocked: boolean;
  manualRefusal?: string | null;
  className?: string;
  onManual(): void;
  onAi(): void;
}) {
  return (
    <div className={className}>
      <Button variant="primary" disabled={blocked || !!manualRefusal} onClick={onManual} data-testid="output-manual">
        {manualLabel}
      </Button>
      <Button disabled={blocked} onClick={onAi} data-testid="output-ai">
        {aiLabel}
      </Button>
      <ManualRefusal reason={manualRefusal} />
    </div>
  );
}

/** The outputs of the builders that hand over from the wizard's footer: "Expandir com IA", then "Gerar Código". */
export interface FooterOutputsProps {
  blocked: boolean;
  /** Why the manual road would not write the record: disables "Gerar Código" and stands beside it. */
  manualRefusal?: string | null;
  /** Hands the record over to the chosen road. */
  onOutput(mode: GenerationMode): void;
}

export function FooterOutputs({ blocked, manualRefusal, onOutput }: FooterOutputsProps) {
  return (
    <>
      <ManualRefusal reason={manualRefusal} />
      <Button disabled={blocked} onClick={() => onOutput('ai')} data-testid="output-ai">
        {AI_OUTPUT_LABELS.tool}
      </Button>
      <Button
        variant="primary"
        disabled={blocked || !!manualRefusal}
        onClick={() => onOutput('manual')}
        data-testid="output-manual"
      >
        Gerar Código
      </Button>
    </>
  );
}

/** "Expandir com IA (Opcional)": the text of extra wishes the AI road adds to the description. */
export function ExtraWishes({
  label,
  placeholder,
  value,
  onChange,
}: {
  label: string;
  placeholder: string;
  value: string;
  onChange(value: string): void;
}) {
  return (
    <section className="builder-panel">
      <h4>Expandir com IA (Opcional)</h4>
      <TextAreaField label={label} placeholder={placeholder} rows={3} value={value} onChange={onChange} />
    </section>
  );
}

/** The record the AI road receives: the extra wishes after the description, a blank line between. */
export function withExtraWishes<T extends { description: string }>(record: T, extra: string): T {
  return { ...record, description: `${record.description}\n\n${extra}` };
}

/**
 * The name field: typing a name also sets the id made from it. With `id` given, a non-empty id is shown as
 * "ID: {id}" under the field.
 */
export function NameField({
  label,
  placeholder,
  name,
  id,
  onChange,
}: {
  label: string;
  placeholder: string;
  name: string;
  id?: string;
  onChange(patch: { name: string; id: string }): void;
}) {
  return (
    <Field label={label} hint={id ? `ID: ${id} • ${NAME_LIMIT_HINT}` : NAME_LIMIT_HINT}>
      <input
        type="text"
        placeholder={placeholder}
        maxLength={NAME_MAX_LENGTH}
        value={name}
        onChange={(event) => {
          const next = event.currentTarget.value;
          onChange({ name: next, id: deriveId(next) });
        }}
      />
    </Field>
  );
}

/** A texture preview square: the colour, with the imported PNG over it, drawn pixelated; `glow` is its shadow. */
export function TextureSquare({
  size,
  colour,
  base64,
  caption,
  glow,
}: {
  size: number;
  colour: string;
  base64?: string;
  caption: string;
  glow?: string;
}) {
  return (
    <figure className="builder-texture">
      <div
        className="builder-texture__square"
        style={{ width: size, height: size, background: colour, boxShadow: glow }}
      >
        {base64 && <img src={`data:image/png;base64,${base64}`} alt="" width={size} height={size} />}
      </div>
      <figcaption>{caption}</figcaption>
    </figure>
  );
}
