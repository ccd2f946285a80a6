// The recipe builder's editor: the recipe type, the ingredient slots, the result and its count, the cooking
// values, and the button that adds the recipe to the list.
import type { DragEvent, ReactNode } from 'react';
import { Beef, Factory, Flame, Grid3x3, Hammer, Plus, Scissors, Shuffle } from 'lucide-react';
import { Button } from '../../ui/Button';
import { Field } from '../../ui/Field';
import { ItemIcon } from '../catalogue/ItemIcon';
import type { RecipeEntry } from '../output/recipeFiles';
import { COOKING_TYPES, RECIPE_TYPES, SMITHING_LABELS, clampCount, recipeTypeRefusal, slotsOf } from './recipeTypes';

const TYPE_ICONS: Record<string, ReactNode> = {
  shaped: <Grid3x3 size={16} aria-hidden="true" />,
  shapeless: <Shuffle size={16} aria-hidden="true" />,
  smelting: <Flame size={16} aria-hidden="true" />,
  blasting: <Factory size={16} aria-hidden="true" />,
  smoking: <Beef size={16} aria-hidden="true" />,
  stonecutting: <Scissors size={16} aria-hidden="true" />,
  smithing: <Hammer size={16} aria-hidden="true" />,
};

function numberOr(text: string, fallback: number, min: number): number {
  const value = Number(text);
  if (text.trim() === '' || !Number.isFinite(value)) return fallback;
  return Math.max(min, value);
}

export interface RecipeEditorProps {
  entry: RecipeEntry;
  version: string;
  message: string;
  onChooseType(type: string): void;
  setEntry(change: (entry: RecipeEntry) => RecipeEntry): void;
  placeIngredient(slot: number, id: string | null): void;
  placeResult(id: string | null): void;
  knownSelection: string | null;
  slotClass(id: string, result: boolean): string;
  slotTitle(id: string): string;
  nameOf(id: string): string;
  iconOf(id: string): string | undefined;
  allowDrop(event: DragEvent): void;
  droppedId(event: DragEvent): string | null;
  onDrag(id: string | null): void;
  addEntry(): void;
}

export function RecipeEditor({
  entry,
  version,
  message,
  onChooseType: chooseType,
  setEntry,
  placeIngredient,
  placeResult,
  knownSelection,
  slotClass,
  slotTitle,
  nameOf,
  iconOf,
  allowDrop,
  droppedId,
  onDrag: setDraggedId,
  addEntry,
}: RecipeEditorProps) {
  const slots = slotsOf(entry.type);
  return (
    <section className="recipe-builder__editor" aria-label="Receita">
      <h3 className="recipe-builder__heading">TIPO DE RECEITA</h3>
      <div className="recipe-builder__types">
        {RECIPE_TYPES.map((option) => {
          const refusal = recipeTypeRefusal(option.id, version);
          return (
            <Button
              key={option.id}
              size="sm"
              active={entry.type === option.id}
              disabled={refusal !== null}
              title={refusal ?? option.text}
              data-recipe-type={option.id}
              icon={TYPE_ICONS[option.id]}
              onClick={() => chooseType(option.id)}
            >
              <span className="recipe-type__name">{option.name}</span>
              <span className="recipe-type__text">{option.text}</span>
            </Button>
          );
        })}
      </div>
      {message && (
        <p className="recipe-builder__message" role="alert">
          {message}
        </p>
      )}

      <h3 className="recipe-builder__heading">INGREDIENTES</h3>
      <div
        className={slots.length === 9 ? 'recipe-grid recipe-grid--3x3' : 'recipe-grid recipe-grid--row'}
        data-testid="recipe-ingredients"
      >
        {slots.map((slot) => {
          const id = entry.ingredients[slot] ?? '';
          return (
            <div key={slot} className="recipe-slot-wrap">
              {entry.type === 'smithing' && <span className="recipe-slot__label">{SMITHING_LABELS[slot]}</span>}
              <button
                type="button"
                className={slotClass(id, false)}
                title={slotTitle(id)}
                data-slot={slot}
                data-item-id={id}
                aria-label={id ? nameOf(id) : `Slot ${slot + 1}`}
                onClick={() => placeIngredient(slot, knownSelection)}
                onDragOver={allowDrop}
                onDrop={(event) => {
                  event.preventDefault();
                  const dropped = droppedId(event);
                  if (dropped) placeIngredient(slot, dropped);
                  setDraggedId(null);
                }}
              >
                {id && <ItemIcon src={iconOf(id)} size={32} />}
              </button>
            </div>
          );
        })}
      </div>

      <h3 className="recipe-builder__heading">RESULTADO</h3>
      <div className="recipe-builder__result">
        <button
          type="button"
          className={slotClass(entry.result, true)}
          title={slotTitle(entry.result)}
          data-slot="result"
          data-item-id={entry.result}
          aria-label={entry.result ? nameOf(entry.result) : 'Resultado'}
          onClick={() => placeResult(knownSelection)}
          onDragOver={allowDrop}
          onDrop={(event) => {
            event.preventDefault();
            const dropped = droppedId(event);
            if (dropped) placeResult(dropped);
            setDraggedId(null);
          }}
        >
          {entry.result ? (
            <ItemIcon src={iconOf(entry.result)} size={32} />
          ) : (
            <span className="recipe-slot__hint">Clique ou arraste aqui</span>
          )}
        </button>
        <span aria-hidden="true">x</span>
        <Field label="Quantidade" className="recipe-builder__count">
          <input
            type="number"
            min={1}
            max={64}
            value={entry.resultCount ?? 1}
            onChange={(event) => {
              const resultCount = clampCount(event.target.value);
              setEntry((old) => ({ ...old, resultCount }));
            }}
          />
        </Field>
      </div>
      {COOKING_TYPES.has(entry.type) && (
        <div className="recipe-builder__cooking">
          <Field label="Experiencia (XP)">
            <input
              type="number"
              step={0.1}
              min={0}
              value={entry.experience ?? 0}
              onChange={(event) => {
                const experience = numberOr(event.target.value, 0, 0);
                setEntry((old) => ({ ...old, experience }));
              }}
            />
          </Field>
          <Field label="Tempo (ticks) - 20 = 1s">
            <input
              type="number"
              min={1}
              value={entry.cookingTime ?? 200}
              onChange={(event) => {
                const cookingTime = numberOr(event.target.value, 200, 1);
                setEntry((old) => ({ ...old, cookingTime }));
              }}
            />
          </Field>
        </div>
      )}
      <Button
        variant="primary"
        icon={<Plus size={16} aria-hidden="true" />}
        disabled={!entry.result}
        onClick={addEntry}
      >
        Adicionar Receita
      </Button>
    </section>
  );
}
