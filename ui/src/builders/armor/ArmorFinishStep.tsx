// The armour builder's last step: the recipe's ingredient, and a horse armour's texture and model.
import { useMemo, useState } from 'react';
import { Button } from '../../ui/Button';
import { Checkbox } from '../../ui/Checkbox';
import { Field } from '../../ui/Field';
import {
  catalogueForVersion,
  filterPickerItems,
  itemDisplayName,
  itemIconUrl,
  modItemRows,
} from '../catalogue/catalogue';
import { IconCredit, ItemIcon } from '../catalogue/ItemIcon';
import type { StepProps } from '../frame/definition';
import { ModelFileField, PngFileField } from '../wizard/widgets';
import type { ArmorBuilderConfig } from './armorConfig';
import { MODEL_PLACEHOLDER, texturedStyle } from './armorParts';

export function ArmorFinishStep({
  record,
  merge,
  context: { modItems, modId, version },
}: StepProps<ArmorBuilderConfig>) {
  const horse = record.armorTarget === 'horse';
  const [search, setSearch] = useState('');
  // The mod's own items come first: a set is often made of the mod's own gem or ingot.
  const catalogue = useMemo(
    () => [...modItemRows(modItems, modId), ...catalogueForVersion(version)],
    [modItems, modId, version],
  );
  const matches = useMemo(() => filterPickerItems(catalogue, search), [catalogue, search]);
  const ingredient = record.recipeIngredient;
  return (
    <>
      <Checkbox
        label="Incluir Receitas"
        text="Gerar receitas padrão para cada peça"
        checked={record.hasRecipe}
        onChange={(hasRecipe) => merge({ hasRecipe })}
      />
      {record.hasRecipe && (
        <section className="armor-ingredient">
          <Button size="sm" variant="link" onClick={() => merge({ hasRecipe: false })}>
            Pular receita
          </Button>
          <h4>Ingrediente Principal</h4>
          <div className="armor-ingredient__chosen" data-testid="armor-ingredient">
            <ItemIcon src={itemIconUrl(ingredient)} size={32} />
            <span>{itemDisplayName(catalogue, ingredient)}</span>
            <code>{ingredient}</code>
          </div>
          <Field label="Buscar item">
            <input
              type="search"
              placeholder="Buscar qualquer item (ex: esmeralda, obsidian, pão)"
              value={search}
              onChange={(event) => setSearch(event.currentTarget.value)}
            />
          </Field>
          {matches.length === 0 ? (
            <p className="armor-note">Nenhum item encontrado.</p>
          ) : (
            <ul className="armor-picker" data-testid="armor-picker">
              {matches.map((item) => (
                <li key={item.id}>
                  <Button
                    variant="item"
                    size="sm"
                    active={item.id === ingredient}
                    onClick={() => merge({ recipeIngredient: item.id })}
                  >
                    <ItemIcon src={item.logo ?? itemIconUrl(item.id)} size={20} />
                    <span>{item.name}</span>
                    <code>{item.id}</code>
                  </Button>
                </li>
              ))}
            </ul>
          )}
          <IconCredit />
        </section>
      )}
      {horse && (
        <section className="armor-horse-assets">
          <p>
            Armadura de cavalo gera item único com sufixo recomendado <code>_horse_armor</code>.
          </p>
          <h4>Textura e Modelo do Item</h4>
          <PngFileField label="Textura PNG (item)" testId="armor-texture" onChange={(patch) => merge(patch)} />
          <p className="armor-note">
            {record.textureFileName
              ? `Textura importada: ${record.textureFileName}`
              : 'Sem textura importada (usa cor primária).'}
          </p>
          <div className="armor-texture-preview">
            <h4>Preview da Textura</h4>
            <figure>
              <span className="armor-texture-square" style={texturedStyle(record)} />
              <figcaption>Item normal</figcaption>
            </figure>
            <figure>
              <span className="armor-horse-outline" aria-hidden="true">
                <span className="armor-horse-outline__head" />
                <span className="armor-horse-outline__body" />
                <span className="armor-horse-outline__cloth" style={texturedStyle(record)} />
                <span className="armor-horse-outline__legs" />
              </span>
              <figcaption>No cavalo</figcaption>
            </figure>
          </div>
          <Checkbox
            label="Usar modelo 3D no item"
            text="Permite fornecer JSON customizado para o model do item."
            checked={record.use3DModel}
            onChange={(use3DModel) => merge({ use3DModel })}
          />
          {record.use3DModel && (
            <>
              <ModelFileField
                label="Importar model JSON"
                accept=".json,application/json,text/plain"
                onChange={(patch) => merge(patch)}
              />
              <Field label="Model JSON">
                <textarea
                  rows={6}
                  className="armor-model"
                  placeholder={MODEL_PLACEHOLDER}
                  value={record.customModelJson}
                  onChange={(event) => merge({ customModelJson: event.currentTarget.value })}
                />
              </Field>
            </>
          )}
        </section>
      )}
    </>
  );
}
