// Controls the builders share: the code preview with "Copiar", the PNG import, the model JSON switch with its
// live check, the colour picker with quick colours, check boxes with a line of text, and the recipe step of
// the item and block builders.
import { useState, type ReactNode } from 'react';
import { Button } from '../../ui/Button';
import { Field } from '../../ui/Field';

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

/** The read-only code preview and its copy action. */
export function CodePreview({ title, code, placeholder }: { title: string; code: string; placeholder: string }) {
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

export interface TextureKeys {
  textureBase64?: string;
  textureFileName?: string;
}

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
  const [error, setError] = useState<string | null>(null);
  return (
    <div className="builder-texture-import">
      <Field label="Importar Textura PNG" error={error}>
        <input
          type="file"
          accept=".png,image/png"
          data-testid="texture-import"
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
          <Field label="Arquivo de modelo JSON">
            <input
              type="file"
              accept={accept}
              data-testid="model-import"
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

/** A range with its value, and optionally a number field bound to the same value. */
export function RangeInput({
  label,
  value,
  min,
  max,
  step = 1,
  decimals,
  withNumber = false,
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
  note?: ReactNode;
  onChange(value: number): void;
}) {
  return (
    <Field label={label} hint={note}>
      {(control) => (
        <div className="builder-range">
          <input
            {...control}
            type="range"
            min={min}
            max={max}
            step={step}
            value={value}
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
            <output>{decimals === undefined ? value : value.toFixed(decimals)}</output>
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
  onManual,
  onAi,
}: {
  manualLabel: string;
  aiLabel: string;
  blocked: boolean;
  onManual(): void;
  onAi(): void;
}) {
  return (
    <div className="builder-outputs">
      <Button variant="primary" disabled={blocked} onClick={onManual} data-testid="output-manual">
        {manualLabel}
      </Button>
      <Button disabled={blocked} onClick={onAi} data-testid="output-ai">
        {aiLabel}
      </Button>
    </div>
  );
}
