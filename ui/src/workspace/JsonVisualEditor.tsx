// Recipe files edited as forms: the parsed recipe is held here until "Salvar" writes it back as JSON.
import { useState } from 'react';
import { Flame, Grid3x3, Plus, RotateCcw, Save, Shapes, Trash2, X } from 'lucide-react';
import { Button } from '../ui/Button';
import { Field } from '../ui/Field';
import {
  isRecipePath,
  nextKeyLetter,
  parseCookingTime,
  parseCount,
  parseExperience,
  recipeKind,
  withItem,
  withTag,
  type Recipe,
  type RecipeEntry,
  type RecipeResult,
} from './recipes';

export { isRecipePath } from './recipes';

type Parsed = { recipe: Recipe } | { error: string };

function parseRecipe(content: string, failure: string): Parsed {
  try {
    const value: unknown = JSON.parse(content);
    if (typeof value !== 'object' || value === null || Array.isArray(value)) return { error: failure };
    return { recipe: value as Recipe };
  } catch {
    return { error: failure };
  }
}

const INVALID = 'JSON inválido. Não é possível editar visualmente.';

function TypeIcon({ type }: { type: unknown }) {
  const text = typeof type === 'string' ? type : '';
  if (text.includes('smelting')) return <Flame size={16} />;
  if (text.includes('shaped')) return <Grid3x3 size={16} />;
  return <Shapes size={16} />;
}

function EntryFields({ entry, onChange }: { entry: RecipeEntry | undefined; onChange(entry: RecipeEntry): void }) {
  return (
    <>
      <input
        className="recipe__field"
        placeholder="minecraft:item_id"
        value={entry?.item ?? ''}
        onChange={(event) => onChange(withItem(entry, event.target.value))}
        data-testid="recipe-item"
      />
      <input
        className="recipe__field"
        placeholder="minecraft:tag (opcional)"
        value={entry?.tag ?? ''}
        onChange={(event) => onChange(withTag(entry, event.target.value))}
        data-testid="recipe-tag"
      />
    </>
  );
}

function ResultFields({
  result,
  onChange,
}: {
  result: RecipeResult | undefined;
  onChange(result: RecipeResult): void;
}) {
  return (
    <section className="recipe__section">
      <h4>Resultado</h4>
      <Field label="Item ID" className="recipe__label">
        <input
          className="recipe__field"
          value={result?.id ?? ''}
          onChange={(event) => onChange({ ...result, id: event.target.value })}
          data-testid="recipe-result-id"
        />
      </Field>
      <Field label="Quantidade" className="recipe__label">
        <input
          className="recipe__field"
          type="number"
          min={1}
          value={result?.count ? result.count : 1}
          onChange={(event) => onChange({ ...result, count: parseCount(event.target.value) })}
          data-testid="recipe-result-count"
        />
      </Field>
    </section>
  );
}

interface RecipeEditorProps {
  recipe: Recipe;
  onChange(recipe: Recipe): void;
}

export function ShapedRecipeEditor({ recipe, onChange }: RecipeEditorProps) {
  const pattern = recipe.pattern ?? [];
  const keys = recipe.key ?? {};
  const letter = nextKeyLetter(keys);
  return (
    <div className="recipe" data-testid="shaped-recipe-editor">
      <section className="recipe__section">
        <h4>Padrão da Grade (3x3)</h4>
        {pattern.map((row, index) => (
          <input
            key={index}
            className="recipe__field recipe__row"
            maxLength={3}
            placeholder="AAA"
            value={row}
            onChange={(event) =>
              onChange({ ...recipe, pattern: pattern.map((r, i) => (i === index ? event.target.value : r)) })
            }
            data-testid="recipe-pattern-row"
          />
        ))}
        <p className="recipe__hint">Use letras para representar itens. Espaço = vazio.</p>
      </section>
      <section className="recipe__section">
        <h4>Ingredientes (Key)</h4>
        {Object.entries(keys).map(([name, entry]) => (
          <div key={name} className="recipe__entry">
            <span className="recipe__badge">{name}</span>
            <EntryFields entry={entry} onChange={(next) => onChange({ ...recipe, key: { ...keys, [name]: next } })} />
            <Button
              variant="ghost-danger"
              size="xs"
              onClick={() => {
                const { [name]: _gone, ...rest } = keys;
                onChange({ ...recipe, key: rest });
              }}
              label={`Remover ${name}`}
              icon={<Trash2 size={14} />}
            />
          </div>
        ))}
        <Button
          size="xs"
          className="recipe__add"
          disabled={!letter}
          icon={<Plus size={14} />}
          onClick={() => letter && onChange({ ...recipe, key: { ...keys, [letter]: { item: 'minecraft:stone' } } })}
          data-testid="recipe-add-key"
        >
          Adicionar
        </Button>
      </section>
      <ResultFields result={recipe.result} onChange={(result) => onChange({ ...recipe, result })} />
    </div>
  );
}

export function ShapelessRecipeEditor({ recipe, onChange }: RecipeEditorProps) {
  const ingredients = recipe.ingredients ?? [];
  const put = (next: RecipeEntry[]) => onChange({ ...recipe, ingredients: next });
  return (
    <div className="recipe" data-testid="shapeless-recipe-editor">
      <section className="recipe__section">
        <h4>Ingredientes (Sem Forma)</h4>
        {ingredients.map((entry, index) => (
          <div key={index} className="recipe__entry">
            <span className="recipe__badge">#{index + 1}</span>
            <EntryFields entry={entry} onChange={(next) => put(ingredients.map((e, i) => (i === index ? next : e)))} />
            <Button
              variant="ghost-danger"
              size="xs"
              onClick={() => put(ingredients.filter((_, i) => i !== index))}
              label={`Remover #${index + 1}`}
              icon={<Trash2 size={14} />}
            />
          </div>
        ))}
        <Button
          size="xs"
          className="recipe__add"
          icon={<Plus size={14} />}
          onClick={() => put([...ingredients, { item: 'minecraft:stone' }])}
          data-testid="recipe-add-ingredient"
        >
          Adicionar Ingrediente
        </Button>
      </section>
      <ResultFields result={recipe.result} onChange={(result) => onChange({ ...recipe, result })} />
    </div>
  );
}

export function CookingRecipeEditor({ recipe, onChange }: RecipeEditorProps) {
  const ingredient = recipe.ingredient;
  return (
    <div className="recipe" data-testid="cooking-recipe-editor">
      <section className="recipe__section">
        <h4>Ingrediente</h4>
        <div className="recipe__entry">
          <input
            className="recipe__field"
            placeholder="minecraft:item_id"
            value={ingredient?.item ?? ''}
            onChange={(event) => onChange({ ...recipe, ingredient: { item: event.target.value } })}
            data-testid="recipe-item"
          />
          <input
            className="recipe__field"
            placeholder="minecraft:tag (opcional)"
            value={ingredient?.tag ?? ''}
            onChange={(event) => onChange({ ...recipe, ingredient: { ...ingredient, tag: event.target.value } })}
            data-testid="recipe-tag"
          />
        </div>
      </section>
      <ResultFields result={recipe.result} onChange={(result) => onChange({ ...recipe, result })} />
      <section className="recipe__section">
        <h4>Configurações de Cozimento</h4>
        <Field label="Experiência" className="recipe__label">
          <input
            className="recipe__field"
            type="number"
            step={0.1}
            value={recipe.experience ?? 0}
            onChange={(event) => onChange({ ...recipe, experience: parseExperience(event.target.value) })}
            data-testid="recipe-experience"
          />
        </Field>
        <Field label="Tempo (ticks)" className="recipe__label">
          <input
            className="recipe__field"
            type="number"
            step={1}
            value={recipe.cookingtime ?? 200}
            onChange={(event) => onChange({ ...recipe, cookingtime: parseCookingTime(event.target.value) })}
            data-testid="recipe-cookingtime"
          />
        </Field>
        <p className="recipe__hint">200 ticks = 10 segundos (padrão)</p>
      </section>
    </div>
  );
}

export function JsonVisualEditor({
  content,
  path,
  onSave,
  onClose,
}: {
  content: string;
  path: string;
  onSave(content: string): void;
  onClose(): void;
}) {
  const [parsed, setParsed] = useState<Parsed>(() => parseRecipe(content, INVALID));
  const [parsedFrom, setParsedFrom] = useState(content);
  const [dirty, setDirty] = useState(false);
  if (parsedFrom !== content) {
    setParsedFrom(content);
    setParsed(parseRecipe(content, INVALID));
    setDirty(false);
  }

  if ('error' in parsed) {
    return (
      <div className="visual-editor visual-editor--error" data-testid="visual-editor">
        <p>{parsed.error}</p>
        <Button size="xs" onClick={onClose}>
          Fechar Editor Visual
        </Button>
      </div>
    );
  }
  const { recipe } = parsed;
  const change = (next: Recipe) => {
    setParsed({ recipe: next });
    setDirty(true);
  };
  const kind = isRecipePath(path) ? recipeKind(recipe.type) : null;
  return (
    <div className="visual-editor custom-scrollbar" data-testid="visual-editor">
      <header className="visual-editor__head">
        <TypeIcon type={recipe.type} />
        <strong>Editor Visual de Receitas</strong>
        <span className="visual-editor__name">{path.split('/').pop()}</span>
        {dirty && <span className="visual-editor__unsaved">Não salvo</span>}
        <span className="visual-editor__spacer" />
        <Button
          size="xs"
          label="Resetar mudanças"
          icon={<RotateCcw size={14} />}
          disabled={!dirty}
          onClick={() => {
            setParsed(parseRecipe(content, 'Erro ao resetar'));
            setDirty(false);
          }}
        />
        <Button
          variant="primary"
          size="xs"
          icon={<Save size={14} />}
          disabled={!dirty}
          onClick={() => {
            setDirty(false);
            onSave(JSON.stringify(recipe, null, 2));
          }}
          data-testid="visual-save"
        >
          Salvar
        </Button>
        <Button size="xs" label="Fechar" icon={<X size={14} />} onClick={onClose} />
      </header>
      {kind === 'shaped' && <ShapedRecipeEditor recipe={recipe} onChange={change} />}
      {kind === 'shapeless' && <ShapelessRecipeEditor recipe={recipe} onChange={change} />}
      {kind === 'cooking' && <CookingRecipeEditor recipe={recipe} onChange={change} />}
    </div>
  );
}
