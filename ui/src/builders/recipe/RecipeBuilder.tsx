// The recipe builder: a three-column editor. Items come from the mod's own list and the version's catalogue;
// they are placed into the ingredient and result slots by clicking (select, then click the slot) or by
// dragging; finished recipes are collected and handed over as a list.
import { useEffect, useMemo, useRef, useState, type DragEvent } from 'react';
import { Eye, EyeOff } from 'lucide-react';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { resolveRecipeFormatProfile } from '../../mod/versions';
import { jsonText } from '../../mod/visualAssets';
import {
  CATEGORY_FILTERS,
  catalogueForVersion,
  filterRecipeItems,
  itemDisplayName,
  itemIconUrl,
  modItemRows,
  type CatalogueRow,
} from '../catalogue/catalogue';
import { buildRecipeJson, freshRecipeEntry, type RecipeEntry } from '../output/recipeFiles';
import { manualRefusal } from '../output/generate';
import { AI_OUTPUT_LABELS, type GenerationMode, type RecipeBuilderProps } from '../types';
import { RECIPE_TYPES, entryIdForResult, recipeTypeRefusal, ITEM_DRAG_TYPE } from './recipeTypes';
import { RecipeEditor } from './RecipeEditor';
import { RecipeItemList } from './RecipeItemList';
import { RecipeSide } from './RecipeSide';
import './recipe.css';

export { ITEM_DRAG_TYPE };

const COPIED_MS = 2000;

function emptySlots(): string[] {
  return Array.from({ length: 9 }, () => '');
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
          <RecipeItemList
            search={search}
            onSearch={setSearch}
            category={category}
            onCategory={setCategory}
            shown={shown}
            selectedId={selectedId}
            onSelect={setSelectedId}
            onDrag={setDraggedId}
            iconOf={iconOf}
            selectedName={selectedName}
          />
          <RecipeEditor
            entry={entry}
            version={version}
            message={message}
            onChooseType={chooseType}
            setEntry={setEntry}
            placeIngredient={placeIngredient}
            placeResult={placeResult}
            knownSelection={knownSelection}
            slotClass={slotClass}
            slotTitle={slotTitle}
            nameOf={nameOf}
            iconOf={iconOf}
            allowDrop={allowDrop}
            droppedId={droppedId}
            onDrag={setDraggedId}
            addEntry={addEntry}
          />
          <RecipeSide
            preview={preview}
            copied={copied}
            entry={entry}
            previewed={previewed}
            previewText={previewText}
            onCopy={copyPreview}
            entries={entries}
            onRemove={(index) => setEntries((old) => old.filter((_, at) => at !== index))}
            nameOf={nameOf}
            iconOf={iconOf}
          />
        </div>
      </div>
    </Dialog>
  );
}

export default RecipeBuilder;
