// The recipe builder's item list: the search, the category chips and the tiles that are picked or dragged.
import type { Dispatch, ReactNode, SetStateAction } from 'react';
import {
  Apple,
  Box,
  Egg,
  FlaskConical,
  Flower2,
  Gem,
  Layers,
  LayoutGrid,
  Music,
  Pickaxe,
  Shield,
  Sparkles,
  Sword,
  TrainFront,
  Zap,
} from 'lucide-react';
import { Button } from '../../ui/Button';
import { Field } from '../../ui/Field';
import { CATEGORY_FILTERS, MOD_ITEMS_CATEGORY, type CatalogueRow } from '../catalogue/catalogue';
import { IconCredit, ItemIcon } from '../catalogue/ItemIcon';
import { ITEM_DRAG_TYPE } from './recipeTypes';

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

export interface RecipeItemListProps {
  search: string;
  onSearch(search: string): void;
  category: string;
  onCategory(category: string): void;
  shown: readonly CatalogueRow[];
  selectedId: string | null;
  onSelect: Dispatch<SetStateAction<string | null>>;
  onDrag(id: string | null): void;
  iconOf(id: string): string | undefined;
  selectedName: string | null;
}

export function RecipeItemList({
  search,
  onSearch: setSearch,
  category,
  onCategory: setCategory,
  shown,
  selectedId,
  onSelect: setSelectedId,
  onDrag: setDraggedId,
  iconOf,
  selectedName,
}: RecipeItemListProps) {
  return (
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
  );
}
