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
import { SummaryList } from '../../ui/SummaryList';
import {
  catalogueForVersion,
  filterPickerItems,
  itemDisplayName,
  itemIconUrl,
  modItemRows,
} from '../catalogue/catalogue';
import { IconCredit, ItemIcon } from '../catalogue/ItemIcon';
import { manualRefusal } from '../output/generate';
import { NAME_LIMIT_HINT, NAME_MAX_LENGTH, type BuilderProps } from '../types';
import { CodePreview, FireAndGlint, ModelFileField, PngFileField } from '../wizard/widgets';
import { Wizard, useWizardState, type WizardStep } from '../wizard/Wizard';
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

const STEPS: readonly WizardStep[] = [
  { title: 'Informações Básicas', subtitle: 'Nome do set e quais peças criar' },
  { title: 'Material e Estatísticas', subtitle: 'Escolha o tier ou customize' },
  { title: 'Propriedades Especiais', subtitle: 'Bonus de set e habilidades' },
  { title: 'Finalizar', subtitle: 'Receita e preview do código' },
];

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

export function ArmorBuilder({
  onGenerate,
  onClose,
  loader,
  version,
  javaPreview,
  modItems = [],
  modId = 'mymod',
}: BuilderProps<ArmorBuilderConfig>) {
  const { record, setRecord, merge, step, setStep } = useWizardState(() =>
    withAllowedMaterial(defaultArmorConfig(), version),
  );
  const [checkedVersion, setCheckedVersion] = useState(version);
  const [search, setSearch] = useState('');

  // A version change re-runs the material gate.
  if (checkedVersion !== version) {
    setCheckedVersion(version);
    setRecord(withAllowedMaterial(record, version));
  }

  const config = record;
  const horse = config.armorTarget === 'horse';
  const custom = config.material === 'custom';
  // The mod's own items come first: a set is often made of the mod's own gem or ingot.
  const catalogue = useMemo(
    () => [...modItemRows(modItems, modId), ...catalogueForVersion(version)],
    [modItems, modId, version],
  );
  const matches = useMemo(() => filterPickerItems(catalogue, search), [catalogue, search]);
  // A horse armour's preview is the file the manual road writes (its package and mapping); a player set is
  // written by the AI, so its preview is an outline of that code.
  const preview = useMemo(
    () => javaPreview?.('armor', config) || armorPreview(config, loader, version),
    [javaPreview, config, loader, version],
  );
  const total = totalProtection(config);
  const update = (change: (config: ArmorBuilderConfig) => ArmorBuilderConfig) => setRecord((old) => change(old));

  const togglePiece = (piece: ArmorPiece) =>
    merge((old) => ({
      pieces: old.pieces.includes(piece)
        ? old.pieces.filter((candidate) => candidate !== piece)
        : PIECES.map((row) => row.id).filter((id) => id === piece || old.pieces.includes(id)),
    }));

  const stepOne = (
    <div className="armor-step">
      <Field label="Nome do Set" hint={NAME_LIMIT_HINT}>
        <input
          type="text"
          maxLength={NAME_MAX_LENGTH}
          placeholder="Ex: Armadura de Cristal"
          value={config.name}
          onChange={(event) => {
            const name = event.currentTarget.value;
            update((old) => withName(old, name));
          }}
        />
      </Field>
      <p className="armor-id" data-testid="armor-id">{`ID base: ${config.id}`}</p>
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
            active={config.armorTarget === target}
            onClick={() => update((old) => withTarget(old, target))}
          />
        ))}
      </fieldset>
      {horse ? (
        <div className="armor-horse">
          <p>Armadura de cavalo usa item único e não precisa selecionar peças.</p>
          <span className="armor-plate" style={texturedStyle(config)} />
        </div>
      ) : (
        <div className="armor-pieces">
          <fieldset className="armor-pieces__list">
            <legend>Peças do Set</legend>
            {PIECES.map((piece) => (
              <Checkbox
                key={piece.id}
                label={piece.label}
                checked={config.pieces.includes(piece.id)}
                onChange={() => togglePiece(piece.id)}
              />
            ))}
            <p>{`${config.pieces.length} peças selecionadas`}</p>
          </fieldset>
          <ArmorFigure pieces={config.pieces} colour={config.primaryColor} />
        </div>
      )}
    </div>
  );

  const stepTwo = (
    <div className="armor-step">
      <div className="armor-materials" role="group" aria-label="Material">
        {MATERIALS.map((material) => {
          const refusal = materialRefusal(material.id, version);
          return (
            <Button
              key={material.id}
              active={config.material === material.id}
              disabled={refusal !== null}
              title={refusal ?? undefined}
              data-material={material.id}
              style={{ background: `color-mix(in srgb, ${material.colour} 20%, transparent)` }}
              onClick={() => update((old) => withMaterial(old, material.id as ArmorMaterial))}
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
            value={config.horseProtection}
            min={1}
            max={20}
            onChange={(horseProtection) => merge({ horseProtection })}
          />
          <p className="armor-note">Referência vanilla: ferro 5, ouro 7, diamante 11.</p>
        </>
      ) : (
        <section className="armor-protection">
          <h4>Proteção por Peça</h4>
          {PIECES.filter((piece) => config.pieces.includes(piece.id)).map((piece) => (
            <div key={piece.id} className="armor-protection__row">
              <span>{piece.label}</span>
              <Bar value={config.protection[piece.id]} max={8} />
              {custom ? (
                <input
                  type="number"
                  min={0}
                  max={8}
                  aria-label={`Proteção ${piece.label}`}
                  value={config.protection[piece.id]}
                  onChange={(event) => {
                    const value = Math.max(0, Math.min(8, Number(event.currentTarget.value) || 0));
                    merge((old) => ({ protection: { ...old.protection, [piece.id]: value } }));
                  }}
                />
              ) : (
                <output>{config.protection[piece.id]}</output>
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
          value={config.toughness}
          min={0}
          max={5}
          step={0.5}
          disabled={!custom}
          onChange={(toughness) => merge({ toughness })}
        />
        <RangeInput
          className="armor-range"
          label="Resist. Knockback"
          value={config.knockbackResistance}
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
          value={config.durabilityMultiplier}
          min={5}
          max={50}
          shown={`x${config.durabilityMultiplier}`}
          disabled={!custom}
          onChange={(durabilityMultiplier) => merge({ durabilityMultiplier })}
        />
        <RangeInput
          className="armor-range"
          label="Encantabilidade"
          value={config.enchantability}
          min={1}
          max={30}
          disabled={!custom}
          onChange={(enchantability) => merge({ enchantability })}
        />
      </section>
    </div>
  );

  const stepThree = (
    <div className="armor-step">
      <FireAndGlint value={config} glintText="Efeito visual" onChange={(patch) => merge(patch)} />
      {!horse && (
        <section className="armor-bonus">
          <Checkbox
            label="Bonus de Set Completo"
            text="Efeito ao usar múltiplas peças"
            checked={config.hasSetBonus}
            onChange={(hasSetBonus) => merge({ hasSetBonus })}
          />
          {config.hasSetBonus && (
            <>
              <Field label="Efeito">
                <select
                  value={config.setBonus.effect}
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
                  value={config.setBonus.amplifier}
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
                    active={config.setBonus.minPieces === minPieces}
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
          value={config.primaryColor}
          onChange={(primaryColor) => merge({ primaryColor })}
        />
        <ColourInput
          label="Cor Secundária"
          value={config.secondaryColor}
          onChange={(secondaryColor) => merge({ secondaryColor })}
        />
      </section>
    </div>
  );

  const ingredient = config.recipeIngredient;
  const stepFour = (
    <div className="armor-step">
      <Checkbox
        label="Incluir Receitas"
        text="Gerar receitas padrão para cada peça"
        checked={config.hasRecipe}
        onChange={(hasRecipe) => merge({ hasRecipe })}
      />
      {config.hasRecipe && (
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
            {config.textureFileName
              ? `Textura importada: ${config.textureFileName}`
              : 'Sem textura importada (usa cor primária).'}
          </p>
          <div className="armor-texture-preview">
            <h4>Preview da Textura</h4>
            <figure>
              <span className="armor-texture-square" style={texturedStyle(config)} />
              <figcaption>Item normal</figcaption>
            </figure>
            <figure>
              <span className="armor-horse-outline" aria-hidden="true">
                <span className="armor-horse-outline__head" />
                <span className="armor-horse-outline__body" />
                <span className="armor-horse-outline__cloth" style={texturedStyle(config)} />
                <span className="armor-horse-outline__legs" />
              </span>
              <figcaption>No cavalo</figcaption>
            </figure>
          </div>
          <Checkbox
            label="Usar modelo 3D no item"
            text="Permite fornecer JSON customizado para o model do item."
            checked={config.use3DModel}
            onChange={(use3DModel) => merge({ use3DModel })}
          />
          {config.use3DModel && (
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
                  value={config.customModelJson}
                  onChange={(event) => merge({ customModelJson: event.currentTarget.value })}
                />
              </Field>
            </>
          )}
        </section>
      )}
      <CodePreview code={preview} />
      <section className="armor-set-summary" data-testid="armor-summary">
        <h4>Resumo do Set</h4>
        <SummaryList
          className="armor-summary"
          rowClassName="armor-summary__row"
          rows={[
            ['Nome:', config.name || '-'],
            ['Peças:', horse ? '1 (cavalo)' : String(config.pieces.length)],
            ['Tipo:', horse ? 'Cavalo' : 'Jogador'],
            ['Material:', materialRow(config.material)?.label ?? config.material],
            ['Proteção:', String(horse ? config.horseProtection : total)],
            ['Bonus de Set:', !horse && config.hasSetBonus ? 'Sim' : 'Não'],
            ['Textura PNG:', config.textureBase64 ? 'Importada' : 'Cor base'],
            ['Modelo 3D:', config.use3DModel ? 'Sim' : 'Não'],
          ]}
        />
      </section>
    </div>
  );

  const bodies = [stepOne, stepTwo, stepThree, stepFour];
  const canForward = armorCanForward(config);
  return (
    <Wizard
      icon={<Shield size={18} aria-hidden="true" />}
      title="Criar Armadura"
      loader={loader}
      version={version}
      steps={STEPS}
      step={step}
      onStep={setStep}
      canForward={canForward}
      onClose={onClose}
      cancelLabel="Cancelar"
      testId="armor-builder"
      footerOutputs={{
        blocked: !canForward,
        manualRefusal: manualRefusal('armor', config, loader)?.message,
        onOutput: (mode) => onGenerate(config, mode),
      }}
    >
      {bodies[step - 1]}
    </Wizard>
  );
}
