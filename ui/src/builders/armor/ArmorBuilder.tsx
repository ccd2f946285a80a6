// The armor builder: a player set of up to four pieces or a single horse armor, in four steps.
import { useMemo, useState } from 'react';
import { Shield } from 'lucide-react';
import type { ArmorMaterial } from '../../mod/versions';
import { Button } from '../../ui/Button';
import { Checkbox } from '../../ui/Checkbox';
import { TextCard } from '../../ui/Choices';
import { ColourInput } from '../../ui/ColourInput';
import { Field } from '../../ui/Field';
import { RangeInput } from '../../ui/RangeInput';
import {
  catalogueForVersion,
  filterPickerItems,
  itemDisplayName,
  itemIconUrl,
  modItemRows,
} from '../catalogue/catalogue';
import { IconCredit, ItemIcon } from '../catalogue/ItemIcon';
import { builderComponent } from '../frame/BuilderFrame';
import type { BuilderDefinition, StepProps } from '../frame/definition';
import { FireAndGlint, ModelFileField, PngFileField } from '../wizard/widgets';
import {
  MATERIALS,
  PIECES,
  SET_BONUS_EFFECTS,
  armorCanForward,
  defaultArmorConfig,
  materialRefusal,
  materialRow,
  totalProtection,
  withAllowedMaterial,
  withMaterial,
  withName,
  withTarget,
  type ArmorBuilderConfig,
  type ArmorPiece,
} from './armorConfig';
import { armorPreview } from './armorPreview';
import './armor.css';

const MODEL_PLACEHOLDER =
  'Ex: { "parent": "minecraft:item/handheld", "textures": { "layer0": "mymod:item/meu_item" } }';

function Bar({ value, max }: { value: number; max: number }) {
  const share = Math.max(0, Math.min(1, value / max));
  return (
    <span className="armor-bar" aria-hidden="true">
      <span className="armor-bar__fill" style={{ width: `${share * 100}%` }} />
    </span>
  );
}

/** The 80 × 120 figure: each chosen piece in the primary colour, the others dark grey. */
function ArmorFigure({ pieces, colour }: { pieces: readonly ArmorPiece[]; colour: string }) {
  const fill = (piece: ArmorPiece) => (pieces.includes(piece) ? colour : '#333');
  const stroke = (piece: ArmorPiece) => (pieces.includes(piece) ? colour : '#555');
  return (
    <svg width={80} height={120} viewBox="0 0 80 120" role="img" aria-label="Figura da armadura">
      <ellipse cx={40} cy={14} rx={12} ry={12} fill={fill('helmet')} stroke={stroke('helmet')} />
      <rect x={22} y={28} width={36} height={38} rx={3} fill={fill('chestplate')} stroke={stroke('chestplate')} />
      <rect x={24} y={68} width={32} height={32} rx={2} fill={fill('leggings')} stroke={stroke('leggings')} />
      <rect x={20} y={102} width={16} height={14} rx={2} fill={fill('boots')} stroke={stroke('boots')} />
      <rect x={44} y={102} width={16} height={14} rx={2} fill={fill('boots')} stroke={stroke('boots')} />
    </svg>
  );
}

function texturedStyle(config: ArmorBuilderConfig) {
  return {
    background: config.primaryColor,
    backgroundImage: config.textureBase64 ? `url(data:image/png;base64,${config.textureBase64})` : undefined,
  };
}

type ArmorStep = StepProps<ArmorBuilderConfig>;

function ArmorTarget({ record, merge, change }: ArmorStep) {
  const horse = record.armorTarget === 'horse';
  const togglePiece = (piece: ArmorPiece) =>
    merge((old) => ({
      pieces: old.pieces.includes(piece)
        ? old.pieces.filter((candidate) => candidate !== piece)
        : PIECES.map((row) => row.id).filter((id) => id === piece || old.pieces.includes(id)),
    }));
  return (
    <>
      <fieldset className="armor-cards">
        <legend>Tipo de Armadura</legend>
        {(
          [
            ['player', 'Armadura de Jogador', 'Set com capacete, peitoral, calça e botas'],
            ['horse', 'Armadura de Cavalo', 'Peça única para equipar no cavalo'],
          ] as const
        ).map(([target, label, text]) => (
          <TextCard
            key={target}
            label={label}
            text={text}
            active={record.armorTarget === target}
            onClick={() => change((old) => withTarget(old, target))}
          />
        ))}
      </fieldset>
      {horse ? (
        <div className="armor-horse">
          <p>Armadura de cavalo usa item único e não precisa selecionar peças.</p>
          <span className="armor-plate" style={texturedStyle(record)} />
        </div>
      ) : (
        <div className="armor-pieces">
          <fieldset className="armor-pieces__list">
            <legend>Peças do Set</legend>
            {PIECES.map((piece) => (
              <Checkbox
                key={piece.id}
                label={piece.label}
                checked={record.pieces.includes(piece.id)}
                onChange={() => togglePiece(piece.id)}
              />
            ))}
            <p>{`${record.pieces.length} peças selecionadas`}</p>
          </fieldset>
          <ArmorFigure pieces={record.pieces} colour={record.primaryColor} />
        </div>
      )}
    </>
  );
}

function ArmorMaterialStep({ record, merge, change, context: { version } }: ArmorStep) {
  const horse = record.armorTarget === 'horse';
  const custom = record.material === 'custom';
  const total = totalProtection(record);
  return (
    <>
      <div className="armor-materials" role="group" aria-label="Material">
        {MATERIALS.map((material) => {
          const refusal = materialRefusal(material.id, version);
          return (
            <Button
              key={material.id}
              active={record.material === material.id}
              disabled={refusal !== null}
              title={refusal ?? undefined}
              data-material={material.id}
              style={{ background: `color-mix(in srgb, ${material.colour} 20%, transparent)` }}
              onClick={() => change((old) => withMaterial(old, material.id as ArmorMaterial))}
            >
              {material.iconItem ? (
                <ItemIcon src={itemIconUrl(material.iconItem)} size={20} />
              ) : (
                <span className="armor-swatch" style={{ background: material.colour }} />
              )}
              {material.label}
            </Button>
          );
        })}
      </div>
      {horse ? (
        <>
          <RangeInput
            className="armor-range"
            label="Proteção da Armadura de Cavalo"
            value={record.horseProtection}
            min={1}
            max={20}
            onChange={(horseProtection) => merge({ horseProtection })}
          />
          <p className="armor-note">Referência vanilla: ferro 5, ouro 7, diamante 11.</p>
        </>
      ) : (
        <section className="armor-protection">
          <h4>Proteção por Peça</h4>
          {PIECES.filter((piece) => record.pieces.includes(piece.id)).map((piece) => (
            <div key={piece.id} className="armor-protection__row">
              <span>{piece.label}</span>
              <Bar value={record.protection[piece.id]} max={8} />
              {custom ? (
                <input
                  type="number"
                  min={0}
                  max={8}
                  aria-label={`Proteção ${piece.label}`}
                  value={record.protection[piece.id]}
                  onChange={(event) => {
                    const value = Math.max(0, Math.min(8, Number(event.currentTarget.value) || 0));
                    merge((old) => ({ protection: { ...old.protection, [piece.id]: value } }));
                  }}
                />
              ) : (
                <output>{record.protection[piece.id]}</output>
              )}
            </div>
          ))}
          <div className="armor-protection__row">
            <span>Proteção Total</span>
            <Bar value={total} max={20} />
            <output data-testid="armor-total">{`${total} / 20`}</output>
          </div>
        </section>
      )}
      <section className="armor-stats">
        <h4>Resistência</h4>
        <RangeInput
          className="armor-range"
          label="Dureza"
          value={record.toughness}
          min={0}
          max={5}
          step={0.5}
          disabled={!custom}
          onChange={(toughness) => merge({ toughness })}
        />
        <RangeInput
          className="armor-range"
          label="Resist. Knockback"
          value={record.knockbackResistance}
          min={0}
          max={0.3}
          step={0.05}
          disabled={!custom}
          onChange={(knockbackResistance) => merge({ knockbackResistance })}
        />
        <h4>Durabilidade</h4>
        <RangeInput
          className="armor-range"
          label="Multiplicador"
          value={record.durabilityMultiplier}
          min={5}
          max={50}
          shown={`x${record.durabilityMultiplier}`}
          disabled={!custom}
          onChange={(durabilityMultiplier) => merge({ durabilityMultiplier })}
        />
        <RangeInput
          className="armor-range"
          label="Encantabilidade"
          value={record.enchantability}
          min={1}
          max={30}
          disabled={!custom}
          onChange={(enchantability) => merge({ enchantability })}
        />
      </section>
    </>
  );
}

function ArmorSpecials({ record, merge }: ArmorStep) {
  const horse = record.armorTarget === 'horse';
  return (
    <>
      <FireAndGlint value={record} glintText="Efeito visual" onChange={(patch) => merge(patch)} />
      {!horse && (
        <section className="armor-bonus">
          <Checkbox
            label="Bonus de Set Completo"
            text="Efeito ao usar múltiplas peças"
            checked={record.hasSetBonus}
            onChange={(hasSetBonus) => merge({ hasSetBonus })}
          />
          {record.hasSetBonus && (
            <>
              <Field label="Efeito">
                <select
                  value={record.setBonus.effect}
                  onChange={(event) => {
                    const effect = event.currentTarget.value;
                    merge((old) => ({ setBonus: { ...old.setBonus, effect } }));
                  }}
                >
                  {SET_BONUS_EFFECTS.map((effect) => (
                    <option key={effect.id} value={effect.id}>
                      {effect.label}
                    </option>
                  ))}
                </select>
              </Field>
              <Field label="Nível (0-4)">
                <input
                  type="number"
                  min={0}
                  max={4}
                  value={record.setBonus.amplifier}
                  onChange={(event) => {
                    const amplifier = Math.max(0, Math.min(4, Math.floor(Number(event.currentTarget.value) || 0)));
                    merge((old) => ({ setBonus: { ...old.setBonus, amplifier } }));
                  }}
                />
              </Field>
              <div className="armor-min-pieces" role="group" aria-label="Peças Mínimas">
                <span>Peças Mínimas</span>
                {[2, 3, 4].map((minPieces) => (
                  <Button
                    key={minPieces}
                    size="sm"
                    active={record.setBonus.minPieces === minPieces}
                    onClick={() => merge((old) => ({ setBonus: { ...old.setBonus, minPieces } }))}
                  >
                    {`${minPieces} peças`}
                  </Button>
                ))}
              </div>
            </>
          )}
        </section>
      )}
      <section className="armor-look">
        <h4>Aparência</h4>
        <ColourInput
          label="Cor Primária"
          value={record.primaryColor}
          onChange={(primaryColor) => merge({ primaryColor })}
        />
        <ColourInput
          label="Cor Secundária"
          value={record.secondaryColor}
          onChange={(secondaryColor) => merge({ secondaryColor })}
        />
      </section>
    </>
  );
}

function ArmorRecipeAndAssets({ record, merge, context: { modItems, modId, version } }: ArmorStep) {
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

export const ARMOR_BUILDER: BuilderDefinition<ArmorBuilderConfig> = {
  icon: <Shield size={18} aria-hidden="true" />,
  title: 'Criar Armadura',
  testId: 'armor-builder',
  defaults: (version) => withAllowedMaterial(defaultArmorConfig(), version),
  // A version change re-runs the material gate.
  correct: (record, version) => {
    const allowed = withAllowedMaterial(record, version);
    return allowed === record ? null : allowed;
  },
  steps: [
    { title: 'Informações Básicas', subtitle: 'Nome do set e quais peças criar', Body: ArmorTarget },
    { title: 'Material e Estatísticas', subtitle: 'Escolha o tier ou customize', Body: ArmorMaterialStep },
    { title: 'Propriedades Especiais', subtitle: 'Bonus de set e habilidades', Body: ArmorSpecials },
    { title: 'Finalizar', subtitle: 'Receita e preview do código', Body: ArmorRecipeAndAssets },
  ],
  stepClassName: 'armor-step',
  basics: {
    nameLabel: 'Nome do Set',
    namePlaceholder: 'Ex: Armadura de Cristal',
    rename: withName,
    nameNote: (record) => <p className="armor-id" data-testid="armor-id">{`ID base: ${record.id}`}</p>,
  },
  canForward: armorCanForward,
  wizard: { cancelLabel: 'Cancelar' },
  output: {
    kind: 'armor',
    buttons: { place: 'footer' },
    blocked: (record) => !armorCanForward(record),
    // A horse armour's preview is the file the manual road writes (its package and mapping); a player set is
    // written by the AI, so its preview is an outline of that code.
    preview: (record, { loader, version, project, javaPreview }) =>
      javaPreview?.('armor', record) || armorPreview(record, loader, version, project),
    summary: {
      title: 'Resumo do Set',
      className: 'armor-set-summary',
      listClassName: 'armor-summary',
      rowClassName: 'armor-summary__row',
      testId: 'armor-summary',
      rows: (record) => {
        const horse = record.armorTarget === 'horse';
        return [
          ['Nome:', record.name || '-'],
          ['Peças:', horse ? '1 (cavalo)' : String(record.pieces.length)],
          ['Tipo:', horse ? 'Cavalo' : 'Jogador'],
          ['Material:', materialRow(record.material)?.label ?? record.material],
          ['Proteção:', String(horse ? record.horseProtection : totalProtection(record))],
          ['Bonus de Set:', !horse && record.hasSetBonus ? 'Sim' : 'Não'],
          ['Textura PNG:', record.textureBase64 ? 'Importada' : 'Cor base'],
          ['Modelo 3D:', record.use3DModel ? 'Sim' : 'Não'],
        ];
      },
    },
  },
};

export const ArmorBuilder = builderComponent(ARMOR_BUILDER);
