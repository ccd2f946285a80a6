// The recipe step of the item and block builders: a recipe made with the item, or none.
import { Button } from '../../ui/Button';
import { Checkbox } from '../../ui/Checkbox';
import { Field } from '../../ui/Field';
import type { StepProps } from '../frame/definition';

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
      <Checkbox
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

/**
 * The recipe step as a builder's step: the texts that name the builder's object; skipping it turns the recipe
 * off and goes to the next step.
 */
export function recipeStepFor<Config extends RecipeKeys>(texts: {
  offText: string;
  smeltingLabel: string;
  smeltingPlaceholder: string;
}) {
  function BuilderRecipeStep({ record, merge, step, setStep }: StepProps<Config>) {
    return (
      <RecipeStep
        value={record}
        onChange={(patch) => merge(patch as Partial<Config>)}
        {...texts}
        onSkip={() => {
          merge({ hasRecipe: false } as Partial<Config>);
          setStep(step + 1);
        }}
      />
    );
  }
  return BuilderRecipeStep;
}
