// The recipe builder: a three-column editor. Items come from the mod's own list and the version's catalogue;
// they are placed into the ingredient and result slots by clicking (select, then click the slot) or by
// dragging; finished recipes are collected and handed over as a list.
import { useEffect, useMemo, useRef, useState, type DragEvent, type ReactNode } from 'react';
import {
  Apple,
  Beef,
  Box,
  Check,
  Copy,
  Egg,
  Eye,
  EyeOff,
  Factory,
  Flame,
  FlaskConical,
  Flower2,
  Gem,
  Grid3x3,
  Hammer,
  Layers,
  LayoutGrid,
  Music,
  Pickaxe,
  Plus,
  Scissors,
  Shield,
  Shuffle,
  Sparkles,
  Sword,
  TrainFront,
  Trash2,
  Zap,
} from 'lucide-react';
import { Button } from '../../ui/Button';
import { CodeBlock } from '../../ui/CodeBlock';
import { Dialog } from '../../ui/Dialog';
import { Field } from '../../ui/Field';
import { resolveRecipeFormatProfile } from '../../mod/versions';
import { jsonText } from '../../mod/visualAssets';
import {
  CATEGORY_FILTERS,
  MOD_ITEMS_CATEGORY,
  catalogueForVersion,
  filterRecipeItems,
  modItemRows,
  itemDisplayName,
  itemIconUrl,
  type CatalogueRow,
} from '../catalogue/catalogue';
import { IconCredit, ItemIcon } from '../catalogue/ItemIcon';
import { buildRecipeJson, freshRecipeEntry, type RecipeEntry } from '../output/recipeFiles';
import { manualRefusal } from '../output/generate';
import { AI_OUTPUT_LABELS, type GenerationMode, type RecipeBuilderProps } from '../types';
import {
  COOKING_TYPES,
  RECIPE_TYPES,
  SMITHING_LABELS,
  clampCount,
  entryIdForResult,
  recipeTypeRefusal,
  slotsOf,
} from './recipeTypes';
import './recipe.css';

/** The drag data type that carries an item id from the list to a slot. */
export const ITEM_DRAG_TYPE = 'application/x-velkor-item-id';

const COPIED_MS = 2000;

const CHIP_ICONS: Record<string, ReactNode> = {
  Todos: <LayoutGrid size={12} aria-hidden="true" />,
  Blocos: <Box size={12} aria-hidden="true" />,
  Itens: <Gem size={12} aria-hidden="true" />,
  Ferramentas: <Pickaxe size={12} aria-hidden="true" />,
  Armas: <Sword size={12} aria-hidden="true" />,
  Armaduras: <Shield size={12} aria-hidden="true" />,
  Comidas: <Apple size={12} aria-hidden="true" />,
  Materiais: <Layers size={12} aria-hidden="true" />,
  Redstone: <Zap size={12} aria-hidden="true" />,
  Decoração: <Flower2 size={12} aria-hidden="true" />,
  Transporte: <TrainFront size={12} aria-hidden="true" />,
  Poções: <FlaskConical size={12} aria-hidden="true" />,
  'Spawn Eggs': <Egg size={12} aria-hidden="true" />,
  Música: <Music size={12} aria-hidden="true" />,
  [MOD_ITEMS_CATEGORY]: <Sparkles size={12} aria-hidden="true" />,
};

const TYPE_ICONS: Record<string, ReactNode> = {
  shaped: <Grid3x3 size={16} aria-hidden="true" />,
  shapeless: <Shuffle size={16} aria-hidden="true" />,
  smelting: <Flame size={16} aria-hidden="true" />,
  blasting: <Factory size={16} aria-hidden="true" />,
  smoking: <Beef size={16} aria-hidden="true" />,
  stonecutting: <Scissors size={16} aria-hidden="true" />,
  smithing: <Hammer size={16} aria-hidden="true" />,
};

function emptySlots(): string[] {
  return Array.from({ length: 9 }, () => '');
}

function numberOr(text: string, fallback: number, min: number): number {
  const value = Number(text);
  if (text.trim() === '' || !Number.isFinite(value)) return fallback;
  return Math.max(min, value);
}

interface VersionedType {
  version: string;
  entry: RecipeEntry;
  message: string;
}

/** When the version refuses the entry's type: the first allowed type, emptied slots and the refusal. */
function correctedForVersion(entry: RecipeEntry, version: string, message: string): VersionedType {
  const refusal = recipeTypeRefusal(entry.type, version);
  if (!refusal) return { version, entry, message };
  const allowed = RECIPE_TYPES.find((option) => !recipeTypeRefusal(option.id, version));
  if (!allowed) return { version, entry, message: refusal };
  return { version, entry: { ...entry, type: allowed.id, ingredients: emptySlots() }, message: refusal };
}

export function RecipeBuilder({
  onGenerate,
  onClose,
  loader,
  version,
  modItems,
  modId,
}: RecipeBuilderProps<RecipeEntry[]>) {
  const [state, setState] = useState<VersionedType>(() => correctedForVersion(freshRecipeEntry(), version, ''));
  const [entries, setEntries] = useState<RecipeEntry[]>([]);
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState(CATEGORY_FILTERS[0]);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [draggedId, setDraggedId] = useState<string | null>(null);
  const [preview, setPreview] = useState(false);
  const [copied, setCopied] = useState(false);
  const frameRef = useRef<HTMLDivElement>(null);

  // No context menu anywhere in the editor's dialog, its header and footer included.
  useEffect(() => {
    const dialog = frameRef.current?.closest('[role=dialog]');
    if (!dialog) return undefined;
    const suppress = (event: Event) => event.preventDefault();
    dialog.addEventListener('contextmenu', suppress);
    return () => dialog.removeEventListener('contextmenu', suppress);
  }, []);

  // A version change re-runs the type gate over the entry being edited.
  let current = state;
  if (state.version !== version) {
    current = correctedForVersion(state.entry, version, state.message);
    setState(current);
  }
  const { entry, message } = current;
  const setEntry = (change: (entry: RecipeEntry) => RecipeEntry, nextMessage = message) =>
    setState((old) => ({ ...old, entry: change(old.entry), message: nextMessage }));
  const setMessage = (text: string) => setState((old) => ({ ...old, message: text }));

  const items = useMemo<CatalogueRow[]>(
    () => [...modItemRows(modItems, modId), ...catalogueForVersion(version)],
    [modItems, modId, version],
  );
  const known = useMemo(() => new Set(items.map((item) => item.id)), [items]);
  const shown = useMemo(() => filterRecipeItems(items, category, search), [items, category, search]);
  const folder = resolveRecipeFormatProfile(version).recipeFolder;
  const picking = selectedId !== null || draggedId !== null;
  const iconOf = (id: string) =>
    items.find((item) => item.id === id)?.logo ?? (id.startsWith('minecraft:') ? itemIconUrl(id) : undefined);
  const nameOf = (id: string) => itemDisplayName(items, id);

  const placeIngredient = (slot: number, id: string | null) =>
    setEntry((old) => {
      const ingredients = [...old.ingredients];
      while (ingredients.length < 9) ingredients.push('');
      ingredients[slot] = id ?? '';
      return { ...old, ingredients };
    });
  const placeResult = (id: string | null) =>
    setEntry((old) => ({ ...old, result: id ?? '', id: id ? entryIdForResult(id) : '' }));

  const knownSelection = selectedId !== null && known.has(selectedId) ? selectedId : null;

  /** The id a drop carries: the custom type, else the plain text, else the item being dragged from the list. */
  const droppedId = (event: DragEvent): string | null => {
    const custom = event.dataTransfer?.getData(ITEM_DRAG_TYPE)?.trim() ?? '';
    const plain = event.dataTransfer?.getData('text/plain')?.trim() ?? '';
    const id = custom || plain || draggedId || '';
    return id && known.has(id) ? id : null;
  };
  const allowDrop = (event: DragEvent) => {
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
  };

  const chooseType = (type: string) => {
    const refusal = recipeTypeRefusal(type, version);
    if (refusal) {
      setMessage(refusal);
      return;
    }
    setEntry((old) => ({ ...old, type, ingredients: emptySlots() }), '');
  };

  const addEntry = () => {
    const refusal = recipeTypeRefusal(entry.type, version);
    if (refusal) {
      setMessage(refusal);
      return;
    }
    setEntries((old) => [...old, { ...entry, id: `recipe_${Date.now()}` }]);
    setState((old) => ({ ...old, entry: { ...freshRecipeEntry(), type: old.entry.type }, message: '' }));
  };

  const handOver = (mode: GenerationMode) => {
    const list = entries.length > 0 ? entries : [entry];
    for (const candidate of list) {
      const refusal = recipeTypeRefusal(candidate.type, version);
      if (refusal) {
        setMessage(refusal);
        return;
      }
    }
    setMessage('');
    onGenerate(list, mode);
  };

  // The preview is a recipe the person built: the one on the grid once it has a result, else the last one added;
  // never the writer's stand-ins for an empty entry.
  const previewed = entry.result !== '' ? entry : (entries.at(-1) ?? null);
  const previewText = previewed ? jsonText(buildRecipeJson(version, previewed)) : '';
  const copyPreview = () => {
    if (!previewed) return;
    void navigator.clipboard?.writeText(previewText).then(
      () => {
        setCopied(true);
        window.setTimeout(() => setCopied(false), COPIED_MS);
      },
      () => undefined,
    );
  };

  const slotClass = (id: string, result: boolean) =>
    [
      'recipe-slot',
      id === '' ? 'recipe-slot--empty' : id.startsWith(`${modId}:`) ? 'recipe-slot--mod' : 'recipe-slot--vanilla',
      picking && (result ? 'recipe-slot--target-result' : 'recipe-slot--target'),
    ]
      .filter(Boolean)
      .join(' ');
  const slotTitle = (id: string) =>
    id ? `${nameOf(id)} - Clique para remover ou substituir` : 'Clique para preencher ou arraste um item aqui';

  const slots = slotsOf(entry.type);
  const canHandOver = entries.length > 0 || entry.result !== '';
  const manualBlocked = manualRefusal('recipe', entry, loader)?.message;
  const selectedName = selectedId ? nameOf(selectedId) : null;

  return (
    <Dialog
      title="Criador de Receitas"
      onClose={onClose}
      width="min(1200px, 96vw)"
      className="recipe-builder"
      bodyClassName="recipe-builder__body"
      testId="recipe-builder"
      description={
        <>
          <span>{`${loader} ${version} • Clique no item e depois no slot (ou arraste)`}</span>
          <span className="recipe-builder__folder">{`Pasta: data/{modid}/${folder} • Formato de JSON guiado por versão`}</span>
        </>
      }
      footer={
        <>
          {manualBlocked && (
            <span className="builder-outputs__refusal" role="note" data-testid="output-manual-refusal">
              {manualBlocked}
            </span>
          )}
          <Button variant="secondary" disabled={!canHandOver || !!manualBlocked} onClick={() => handOver('manual')}>
            Gerar Codigo Manual
          </Button>
          <Button variant="primary" disabled={!canHandOver} onClick={() => handOver('ai')}>
            {AI_OUTPUT_LABELS.recipe}
          </Button>
        </>
      }
    >
      <div className="recipe-builder__frame" ref={frameRef}>
        <div className="recipe-builder__bar">
          {entries.length > 0 && (
            <span className="recipe-builder__badge" data-testid="recipe-count">
              {entries.length === 1 ? '1 receita' : `${entries.length} receitas`}
            </span>
          )}
          <Button
            variant="ghost"
            size="sm"
            active={preview}
            icon={preview ? <EyeOff size={16} aria-hidden="true" /> : <Eye size={16} aria-hidden="true" />}
            label="Preview JSON"
            onClick={() => setPreview((on) => !on)}
          />
        </div>
        <div className="recipe-builder__columns">
          <section className="recipe-builder__items" aria-label="Itens">
            <Field label="Buscar itens">
              <input
                type="search"
                placeholder="Buscar itens..."
                value={search}
                onChange={(event) => setSearch(event.target.value)}
              />
            </Field>
            <div className="recipe-builder__chips" role="group" aria-label="Categorias">
              {CATEGORY_FILTERS.map((name) => (
                <Button
                  key={name}
                  size="xs"
                  variant="ghost"
                  icon={CHIP_ICONS[name]}
                  active={category === name}
                  onClick={() => setCategory(name)}
                >
                  {name}
                </Button>
              ))}
            </div>
            {shown.length === 0 ? (
              <p className="recipe-builder__none">Nenhum item encontrado</p>
            ) : (
              <ul className="recipe-builder__tiles" data-testid="recipe-items">
                {shown.map((item) => (
                  <li key={item.id}>
                    <button
                      type="button"
                      draggable
                      data-item-id={item.id}
                      className={[
                        'recipe-tile',
                        item.category === MOD_ITEMS_CATEGORY && 'recipe-tile--mod',
                        selectedId === item.id && 'recipe-tile--selected',
                      ]
                        .filter(Boolean)
                        .join(' ')}
                      aria-pressed={selectedId === item.id}
                      onClick={() => setSelectedId((old) => (old === item.id ? null : item.id))}
                      onDragStart={(event) => {
                        setSelectedId(item.id);
                        setDraggedId(item.id);
                        event.dataTransfer.setData(ITEM_DRAG_TYPE, item.id);
                        event.dataTransfer.setData('text/plain', item.id);
                        event.dataTransfer.effectAllowed = 'copy';
                      }}
                      onDragEnd={() => setDraggedId(null)}
                    >
                      <ItemIcon src={iconOf(item.id)} size={28} />
                      <span className="recipe-tile__text">
                        <span className="recipe-tile__name">{item.name}</span>
                        <span className="recipe-tile__id">{item.id}</span>
                      </span>
                    </button>
                  </li>
                ))}
              </ul>
            )}
            <p className="recipe-builder__selected">
              {selectedName ? `Selecionado: ${selectedName}` : 'Clique em um item para preencher slots sem arrastar.'}
            </p>
            <IconCredit />
          </section>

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

          <section className="recipe-builder__side" aria-label={preview ? 'Preview JSON' : 'Receitas Adicionadas'}>
            {preview ? (
              <>
                <div className="recipe-builder__side-head">
                  <h3 className="recipe-builder__heading">Preview JSON</h3>
                  <Button
                    variant="ghost"
                    size="sm"
                    icon={copied ? <Check size={14} aria-hidden="true" /> : <Copy size={14} aria-hidden="true" />}
                    label={copied ? 'Copiado' : 'Copiar JSON'}
                    disabled={!previewed}
                    onClick={copyPreview}
                  />
                </div>
                {previewed === null ? (
                  <p className="recipe-builder__none" data-testid="recipe-json-none">
                    Coloque um item no resultado para ver o JSON da receita.
                  </p>
                ) : (
                  <>
                    {previewed !== entry && <p className="recipe-builder__none">Última receita adicionada</p>}
                    <CodeBlock size="xs" testId="recipe-json">
                      {previewText}
                    </CodeBlock>
                  </>
                )}
              </>
            ) : (
              <>
                <h3 className="recipe-builder__heading">{`Receitas Adicionadas (${entries.length})`}</h3>
                {entries.length === 0 ? (
                  <p className="recipe-builder__none">Nenhuma receita adicionada ainda</p>
                ) : (
                  <ul className="recipe-builder__added">
                    {entries.map((added, index) => (
                      <li key={`${added.id}-${index}`} className="recipe-added">
                        <ItemIcon src={iconOf(added.result)} size={24} />
                        <span className="recipe-added__text">
                          <span>{nameOf(added.result)}</span>
                          <span className="recipe-added__meta">{`${added.type} • x${added.resultCount ?? 1}`}</span>
                        </span>
                        <Button
                          variant="ghost-danger"
                          size="xs"
                          className="recipe-added__remove"
                          icon={<Trash2 size={14} aria-hidden="true" />}
                          label="Remover receita"
                          onClick={() => setEntries((old) => old.filter((_, at) => at !== index))}
                        />
                      </li>
                    ))}
                  </ul>
                )}
              </>
            )}
          </section>
        </div>
      </div>
    </Dialog>
  );
}

export default RecipeBuilder;
