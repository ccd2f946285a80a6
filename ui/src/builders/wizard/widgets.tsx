// Controls the builders share: the name field, card and chip choices, the code preview with "Copiar", the
// PNG import, the texture square, the model JSON switch with its live check, the colour picker with quick
// colours, check boxes with a line of text, slider rows, summary lists, the recipe step of the item and block
// builders and the outputs.
import { Fragment, useState, type CSSProperties, type ReactNode } from 'react';
import { Button, type ButtonProps } from '../../ui/Button';
import { Field } from '../../ui/Field';
import { deriveId, type GenerationMode, type TextureAndModel } from '../types';

export const READ_FAILED_TEXT = 'Falha ao ler arquivo.';

/** A file read as a data URL: the Base64 text after its first comma; rejects with "Falha ao ler arquivo.". */
export function readFileBase64(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const url = typeof reader.result === 'string' ? reader.result : '';
      const comma = url.indexOf(',');
      if (comma < 0) reject(new Error(READ_FAILED_TEXT));
      else resolve(url.slice(comma + 1));
    };
    reader.onerror = () => reject(new Error(READ_FAILED_TEXT));
    reader.readAsDataURL(file);
  });
}

export function readFileText(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(typeof reader.result === 'string' ? reader.result : '');
    reader.onerror = () => reject(new Error(READ_FAILED_TEXT));
    reader.readAsText(file);
  });
}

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
    <section className="builder-preview" data-testid="code-preview">
      <div className="builder-preview__bar">
        <span>{title}</span>
        <Button size="xs" onClick={() => void navigator.clipboard?.writeText(code).catch(() => undefined)}>
          Copiar
        </Button>
      </div>
      <pre className="builder-preview__code">{code || placeholder}</pre>
    </section>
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
      <input
        type="file"
        accept=".png,image/png"
        data-testid={testId}
        onChange={(event) => {
          const file = event.currentTarget.files?.[0];
          event.currentTarget.value = '';
          if (!file) return;
          readFileBase64(file).then(
            (base64) => {
              setError(null);
              onChange({ textureBase64: base64, textureFileName: file.name });
            },
            (failure: unknown) => setError(failure instanceof Error ? failure.message : READ_FAILED_TEXT),
          );
        }}
      />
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
      <input
        type="file"
        accept={accept}
        data-testid={testId}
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
    </Field>
  );
}

export type ModelCheck = { valid: true; message: string } | { valid: false; message: string } | null;

/** The live check of the model JSON text while the switch is on; null with the switch off. */
export function checkModelJson(use3DModel: boolean, text: string, subject: string): ModelCheck {
  if (!use3DModel) return null;
  const trimmed = text.trim();
  if (!trimmed) return { valid: false, message: `Envie ou cole um model JSON 3D ${subject}.` };
  try {
    JSON.parse(trimmed);
    return { valid: true, message: 'Model JSON válido. O arquivo será gerado automaticamente.' };
  } catch {
    return { valid: false, message: 'Model JSON inválido. Corrija antes de gerar para evitar erro no build.' };
  }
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
      <Toggle label="Permitir modelo 3D (JSON)" checked={use3DModel} onChange={(on) => onChange({ use3DModel: on })} />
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

/** Whether the outputs must stay disabled: the model check is on and fails. */
export function modelBlocksOutput(use3DModel: boolean, text: string): boolean {
  const check = checkModelJson(use3DModel, text, '');
  return check !== null && !check.valid;
}

export function Toggle({
  label,
  text,
  checked,
  onChange,
  testId,
}: {
  label: string;
  text?: string;
  checked: boolean;
  onChange(checked: boolean): void;
  testId?: string;
}) {
  return (
    <label className="builder-toggle" data-testid={testId}>
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.currentTarget.checked)} />
      <span className="builder-toggle__label">{label}</span>
      {text && <span className="builder-toggle__text">{text}</span>}
    </label>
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
      <Toggle
        label="Resistente ao Fogo"
        text="Não queima em lava"
        checked={value.fireResistant}
        onChange={(fireResistant) => onChange({ fireResistant })}
      />
      <Toggle
        label="Brilho Encantado"
        text={glintText}
        checked={value.glint}
        onChange={(glint) => onChange({ glint })}
      />
    </>
  );
}

/** A colour picker and a text field bound to the same value, with quick colours. */
export function ColourInput({
  label,
  value,
  onChange,
  swatches,
  swatchesLabel,
  note,
}: {
  label: string;
  value: string;
  onChange(colour: string): void;
  swatches?: readonly string[];
  swatchesLabel?: string;
  note?: ReactNode;
}) {
  return (
    <div className="builder-colour">
      <Field label={label} hint={note}>
        {(control) => (
          <div className="builder-colour__row">
            <input
              type="color"
              aria-label={`${label} (seletor)`}
              value={/^#[0-9a-fA-F]{6}$/.test(value) ? value : '#000000'}
              onChange={(event) => onChange(event.currentTarget.value)}
            />
            <input {...control} type="text" value={value} onChange={(event) => onChange(event.currentTarget.value)} />
          </div>
        )}
      </Field>
      {swatches && (
        <div className="builder-colour__swatches" role="group" aria-label={swatchesLabel}>
          {swatchesLabel && <span className="builder-colour__swatches-label">{swatchesLabel}</span>}
          {swatches.map((swatch) => (
            <button
              key={swatch}
              type="button"
              className="builder-colour__swatch"
              style={{ background: swatch }}
              aria-label={swatch}
              aria-pressed={value.toLowerCase() === swatch.toLowerCase()}
              onClick={() => onChange(swatch)}
            />
          ))}
        </div>
      )}
    </div>
  );
}

/**
 * A range with its value, and optionally a number field bound to the same value. `shown` replaces the value
 * written beside the range; `className` is the row's class (the armour and entity builders keep their own).
 */
export function RangeInput({
  label,
  value,
  min,
  max,
  step = 1,
  decimals,
  withNumber = false,
  shown,
  disabled,
  className = 'builder-range',
  note,
  onChange,
}: {
  label: string;
  value: number;
  min: number;
  max: number;
  step?: number;
  decimals?: number;
  withNumber?: boolean;
  shown?: string;
  disabled?: boolean;
  className?: string;
  note?: ReactNode;
  onChange(value: number): void;
}) {
  return (
    <Field label={label} hint={note}>
      {(control) => (
        <div className={className}>
          <input
            {...control}
            type="range"
            min={min}
            max={max}
            step={step}
            value={value}
            disabled={disabled}
            onChange={(event) => onChange(Number(event.currentTarget.value))}
          />
          {withNumber ? (
            <input
              type="number"
              aria-label={`${label} (valor)`}
              min={min}
              max={max}
              step={step}
              value={value}
              onChange={(event) => onChange(Number(event.currentTarget.value))}
            />
          ) : (
            <output>{shown ?? (decimals === undefined ? value : value.toFixed(decimals))}</output>
          )}
        </div>
      )}
    </Field>
  );
}

export interface RecipeKeys {
  hasRecipe: boolean;
  recipeType: 'shaped' | 'shapeless' | 'smelting';
  recipeIngredients: string[];
}

/** The recipe step of the item and block builders. */
export function RecipeStep({
  value,
  onChange,
  offText,
  smeltingLabel,
  smeltingPlaceholder,
  onSkip,
}: {
  value: RecipeKeys;
  onChange(patch: Partial<RecipeKeys>): void;
  offText: string;
  smeltingLabel: string;
  smeltingPlaceholder: string;
  onSkip(): void;
}) {
  const setSlot = (index: number, id: string) => {
    const next = [...value.recipeIngredients];
    next[index] = id;
    onChange({ recipeIngredients: next });
  };
  return (
    <div className="builder-recipe">
      <Toggle
        label="Gerar receita automaticamente"
        text={offText}
        checked={value.hasRecipe}
        onChange={(on) => onChange({ hasRecipe: on })}
      />
      {value.hasRecipe && (
        <>
          <Field label="Tipo da receita">
            <select
              value={value.recipeType}
              onChange={(event) => onChange({ recipeType: event.currentTarget.value as RecipeKeys['recipeType'] })}
            >
              <option value="shaped">Shaped (grade 3x3)</option>
              <option value="shapeless">Shapeless</option>
              <option value="smelting">Smelting</option>
            </select>
          </Field>
          {value.recipeType === 'smelting' ? (
            <Field label={smeltingLabel}>
              <input
                type="text"
                placeholder={smeltingPlaceholder}
                value={value.recipeIngredients[0] ?? ''}
                onChange={(event) => setSlot(0, event.currentTarget.value)}
              />
            </Field>
          ) : (
            <fieldset className="builder-recipe__grid">
              <legend>{value.recipeType === 'shaped' ? 'Ingredientes (grade 3x3)' : 'Ingredientes (lista)'}</legend>
              {value.recipeIngredients.map((id, index) => (
                <input
                  key={`slot-${index}`}
                  type="text"
                  aria-label={`Slot ${index + 1}`}
                  placeholder={value.recipeType === 'shaped' ? 'minecraft:item' : `Ingrediente ${index + 1}`}
                  value={id}
                  onChange={(event) => setSlot(index, event.currentTarget.value)}
                />
              ))}
            </fieldset>
          )}
        </>
      )}
      <Button variant="link" onClick={onSkip}>
        Pular receita e ir para finalização
      </Button>
    </div>
  );
}

/** The outputs of the last step: the manual and the AI button, both disabled while `blocked`. */
export function OutputButtons({
  manualLabel,
  aiLabel,
  blocked,
  className = 'builder-outputs',
  onManual,
  onAi,
}: {
  manualLabel: string;
  aiLabel: string;
  blocked: boolean;
  className?: string;
  onManual(): void;
  onAi(): void;
}) {
  return (
    <div className={className}>
      <Button variant="primary" disabled={blocked} onClick={onManual} data-testid="output-manual">
        {manualLabel}
      </Button>
      <Button disabled={blocked} onClick={onAi} data-testid="output-ai">
        {aiLabel}
      </Button>
    </div>
  );
}

/** The outputs of the builders that hand over from the wizard's footer: "Expandir com IA", then "Gerar Código". */
export interface FooterOutputsProps {
  blocked: boolean;
  /** Hands the record over to the chosen road. */
  onOutput(mode: GenerationMode): void;
}

export function FooterOutputs({ blocked, onOutput }: FooterOutputsProps) {
  return (
    <>
      <Button disabled={blocked} onClick={() => onOutput('ai')} data-testid="output-ai">
        Expandir com IA
      </Button>
      <Button variant="primary" disabled={blocked} onClick={() => onOutput('manual')} data-testid="output-manual">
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

/** A labelled text area bound to one text. */
export function TextAreaField({
  label,
  placeholder,
  rows,
  value,
  onChange,
}: {
  label: string;
  placeholder: string;
  rows: number;
  value: string;
  onChange(text: string): void;
}) {
  return (
    <Field label={label}>
      <textarea
        rows={rows}
        placeholder={placeholder}
        value={value}
        onChange={(event) => onChange(event.currentTarget.value)}
      />
    </Field>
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
    <Field label={label} hint={id ? `ID: ${id}` : undefined}>
      <input
        type="text"
        placeholder={placeholder}
        value={name}
        onChange={(event) => {
          const next = event.currentTarget.value;
          onChange({ name: next, id: deriveId(next) });
        }}
      />
    </Field>
  );
}

export interface CardOption<T extends string> {
  value: T;
  label: string;
  text: string;
}

/** One choice among cards with a title and a line of text; `caption` writes the group's label above them. */
export function CardChoice<T extends string>({
  label,
  caption = false,
  options,
  value,
  onChoose,
}: {
  label: string;
  caption?: boolean;
  options: readonly CardOption<T>[];
  value: string;
  onChoose(value: T): void;
}) {
  return (
    <div className="builder-cards" role="group" aria-label={label}>
      {caption && <span>{label}</span>}
      {options.map((option) => (
        <Button
          key={option.value}
          variant="item"
          className="builder-card"
          active={value === option.value}
          aria-pressed={value === option.value}
          onClick={() => onChoose(option.value)}
        >
          <strong>{option.label}</strong>
          <small>{option.text}</small>
        </Button>
      ))}
    </div>
  );
}

/** A choice button with a title and a muted line of text under it. */
export function TextCard({ label, text, ...button }: { label: string; text: string } & Omit<ButtonProps, 'children'>) {
  return (
    <Button {...button} className="builder-text-card">
      <span className="builder-text-card__label">{label}</span>
      <span className="builder-text-card__text">{text}</span>
    </Button>
  );
}

export interface ChipOption<T extends string> {
  value: T;
  label: string;
  /** A swatch of this colour before the label. */
  colour?: string;
}

/** Small pressed-or-not buttons under a caption: one choice or several, as `isChosen` tells. */
export function ChipChoice<T extends string, O extends ChipOption<T> = ChipOption<T>>({
  label,
  options,
  isChosen,
  onChoose,
  className = 'builder-chips',
}: {
  label: string;
  options: readonly O[];
  isChosen(value: T): boolean;
  onChoose(value: T, option: O): void;
  className?: string;
}) {
  return (
    <div className={className} role="group" aria-label={label}>
      <span>{label}</span>
      {options.map((option) => (
        <Button
          key={option.value}
          size="xs"
          active={isChosen(option.value)}
          aria-pressed={isChosen(option.value)}
          onClick={() => onChoose(option.value, option)}
        >
          {option.colour && <span className="builder-swatch" style={{ background: option.colour }} />}
          {option.label}
        </Button>
      ))}
    </div>
  );
}

/** A summary row: the label, the value and the value's own style. */
export type SummaryRow = readonly [label: string, value: ReactNode, style?: CSSProperties];

/** A list of labels and values; with `rowClassName` each pair stands in its own row element. */
export function SummaryList({
  rows,
  className,
  rowClassName,
}: {
  rows: readonly SummaryRow[];
  className?: string;
  rowClassName?: string;
}) {
  return (
    <dl className={className}>
      {rows.map(([label, value, style]) => {
        const pair = (
          <>
            <dt>{label}</dt>
            <dd style={style}>{value}</dd>
          </>
        );
        return rowClassName ? (
          <div key={label} className={rowClassName}>
            {pair}
          </div>
        ) : (
          <Fragment key={label}>{pair}</Fragment>
        );
      })}
    </dl>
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
