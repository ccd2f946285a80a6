// The item builder: five steps from name and category to the outputs.
import { useMemo, useState } from 'react';
import { Heart, Package } from 'lucide-react';
import { Button } from '../../ui/Button';
import { Checkbox } from '../../ui/Checkbox';
import { CardChoice, ChipChoice } from '../../ui/Choices';
import { ColourInput } from '../../ui/ColourInput';
import { Field } from '../../ui/Field';
import { RangeInput } from '../../ui/RangeInput';
import { SummaryList } from '../../ui/SummaryList';
import { TextAreaField } from '../../ui/TextAreaField';
import { RecipeStep } from '../recipe/RecipeStep';
import { GAME_TOOL_TIERS } from '../toolTiers';
import { manualRefusal } from '../output/generate';
import {
  CREATIVE_TABS,
  creativeTabLabel,
  AI_OUTPUT_LABELS,
  defaultFoodProperties,
  defaultItemConfig,
  defaultToolProperties,
  type BuilderProps,
  type ItemBuilderConfig,
  type ItemCategory,
  type Rarity,
} from '../types';
import { modelBlocksOutput } from '../wizard/modelJson';
import {
  CodePreview,
  FireAndGlint,
  ExtraWishes,
  ModelJsonInput,
  NameField,
  OutputButtons,
  TextureImport,
  TextureSquare,
  withExtraWishes,
} from '../wizard/widgets';
import { useWizardState, Wizard, type WizardStep } from '../wizard/Wizard';

const STEPS: readonly WizardStep[] = [
  { title: 'Informações Básicas', subtitle: 'Defina o nome e categoria do seu item' },
  { title: 'Propriedades do Item', subtitle: 'Configure as características do item' },
  { title: 'Aparência e Textura', subtitle: 'Personalize a aparência visual do item' },
  { title: 'Receita de Craft', subtitle: 'Defina a receita agora ou pule para finalizar' },
  { title: 'Finalizar', subtitle: 'Revise e escolha como gerar o código' },
];

export const ITEM_CATEGORIES: readonly { value: ItemCategory; label: string; text: string }[] = [
  { value: 'basic', label: 'Item Básico', text: 'Item simples sem funcionalidade especial' },
  { value: 'food', label: 'Comida', text: 'Item consumível que restaura fome' },
  { value: 'tool', label: 'Ferramenta', text: 'Picareta, pá, machado ou enxada' },
  { value: 'weapon', label: 'Arma', text: 'Espada ou item de combate' },
  { value: 'armor', label: 'Armadura', text: 'Peça de proteção equipável' },
  { value: 'special', label: 'Especial', text: 'Item com funcionalidades únicas' },
];

export const RARITIES: readonly { value: Rarity; label: string; colour: string }[] = [
  { value: 'common', label: 'Comum', colour: '#FFFFFF' },
  { value: 'uncommon', label: 'Incomum', colour: '#FFFF55' },
  { value: 'rare', label: 'Raro', colour: '#55FFFF' },
  { value: 'epic', label: 'Épico', colour: '#FF55FF' },
];

const ITEM_SWATCHES = [
  '#4CAF50',
  '#2196F3',
  '#9C27B0',
  '#FF9800',
  '#F44336',
  '#00BCD4',
  '#FFEB3B',
  '#795548',
  '#607D8B',
  '#E91E63',
  '#3F51B5',
  '#009688',
  '#FF5722',
  '#8BC34A',
  '#673AB7',
];

const EFFECTS: readonly { value: string; label: string }[] = [
  { value: 'speed', label: 'Velocidade' },
  { value: 'slowness', label: 'Lentidão' },
  { value: 'haste', label: 'Pressa' },
  { value: 'strength', label: 'Força' },
  { value: 'regeneration', label: 'Regeneração' },
  { value: 'resistance', label: 'Resistência' },
  { value: 'fire_resistance', label: 'Resist. ao Fogo' },
  { value: 'night_vision', label: 'Visão Noturna' },
  { value: 'poison', label: 'Veneno' },
  { value: 'absorption', label: 'Absorção' },
];

/** The category fields: food and tool properties exist only while their category is chosen. */
export function withCategory(config: ItemBuilderConfig, category: ItemCategory): ItemBuilderConfig {
  const next: ItemBuilderConfig = { ...config, category };
  if (category === 'food') next.foodProperties = defaultFoodProperties();
  else delete next.foodProperties;
  if (category === 'tool') next.toolProperties = defaultToolProperties();
  else delete next.toolProperties;
  return next;
}

export function ItemBuilder({ onGenerate, onClose, loader, version, javaPreview }: BuilderProps<ItemBuilderConfig>) {
  const { record, setRecord, merge, step, setStep } = useWizardState(defaultItemConfig);
  const [extra, setExtra] = useState('');
  const preview = useMemo(() => javaPreview?.('item', record) ?? '', [javaPreview, record]);
  const blocked = modelBlocksOutput(record.use3DModel, record.customModelJson);
  const food = record.foodProperties;
  const tool = record.toolProperties;
  const rarity = RARITIES.find((entry) => entry.value === record.rarity) ?? RARITIES[0];

  return (
    <Wizard
      icon={<Package size={18} />}
      title="Criar Novo Item"
      loader={loader}
      version={version}
      steps={STEPS}
      step={step}
      onStep={setStep}
      canForward={step !== 1 || record.name.trim() !== ''}
      onClose={onClose}
      testId="item-builder"
    >
      {step === 1 && (
        <div className="builder-grid">
          <NameField
            label="Nome do Item"
            placeholder="Ex: Super Gema Mágica"
            name={record.name}
            id={record.id}
            onChange={(patch) => merge(patch)}
          />
          <TextAreaField
            rows={2}
            label="Descrição (opcional)"
            placeholder="Uma breve descrição do item..."
            value={record.description}
            onChange={(description) => merge({ description })}
          />
          <CardChoice
            label="Categoria"
            options={ITEM_CATEGORIES}
            value={record.category}
            onChoose={(category) => setRecord((current) => withCategory(current, category))}
          />
        </div>
      )}

      {step === 2 && (
        <div className="builder-grid">
          <div className="builder-row">
            <Field label="Tamanho da Pilha">
              <input
                type="number"
                min={1}
                max={64}
                value={record.maxStackSize}
                onChange={(event) => merge({ maxStackSize: Number(event.currentTarget.value) })}
              />
            </Field>
            <Field label="Durabilidade">
              <input
                type="number"
                min={0}
                value={record.maxDamage}
                onChange={(event) => merge({ maxDamage: Number(event.currentTarget.value) })}
              />
            </Field>
          </div>
          <div className="ui-chips" role="group" aria-label="Raridade">
            {RARITIES.map((entry) => (
              <Button
                key={entry.value}
                size="sm"
                active={record.rarity === entry.value}
                aria-pressed={record.rarity === entry.value}
                onClick={() => merge({ rarity: entry.value })}
              >
                <span style={{ color: entry.colour }}>{entry.label}</span>
              </Button>
            ))}
          </div>
          <FireAndGlint value={record} glintText="Efeito visual de encantamento" onChange={(patch) => merge(patch)} />
          {food && (
            <section className="builder-panel" data-testid="food-panel">
              <h4>Propriedades de Comida</h4>
              <RangeInput
                label="Nutrição (coxinhas)"
                value={food.nutrition}
                min={1}
                max={20}
                onChange={(nutrition) => merge({ foodProperties: { ...food, nutrition } })}
              />
              <span className="builder-hearts" aria-label={`${Math.ceil(food.nutrition / 2)} corações`}>
                {Array.from({ length: Math.ceil(food.nutrition / 2) }, (_, index) => (
                  <Heart key={index} size={12} />
                ))}
              </span>
              <RangeInput
                label="Saturação"
                value={food.saturation}
                min={0}
                max={2}
                step={0.1}
                decimals={1}
                onChange={(saturation) => merge({ foodProperties: { ...food, saturation } })}
              />
              <Checkbox
                label="Sempre comestível"
                checked={food.canAlwaysEat}
                onChange={(on) => merge({ foodProperties: { ...food, canAlwaysEat: on } })}
              />
              <Checkbox
                label="É carne (lobos comem)"
                checked={food.isMeat}
                onChange={(on) => merge({ foodProperties: { ...food, isMeat: on } })}
              />
              <ChipChoice
                label="Efeitos ao Consumir"
                options={EFFECTS}
                isChosen={(effect) => food.effects.some((entry) => entry.effect === effect)}
                onChoose={(effect) =>
                  merge({
                    foodProperties: {
                      ...food,
                      effects: food.effects.some((entry) => entry.effect === effect)
                        ? food.effects.filter((entry) => entry.effect !== effect)
                        : [...food.effects, { effect, duration: 200, amplifier: 0, probability: 1 }],
                    },
                  })
                }
              />
            </section>
          )}
          {tool && (
            <section className="builder-panel" data-testid="tool-panel">
              <h4>Propriedades de Ferramenta</h4>
              <ChipChoice
                label="Nível do Material"
                options={GAME_TOOL_TIERS}
                isChosen={(tier) => tool.tier === tier}
                onChoose={(tier, option) => merge({ toolProperties: { ...tool, tier, durability: option.durability } })}
              />
              <RangeInput
                label="Dano de Ataque"
                value={tool.attackDamage}
                min={1}
                max={15}
                onChange={(attackDamage) => merge({ toolProperties: { ...tool, attackDamage } })}
              />
              <RangeInput
                label="Velocidade de Ataque"
                value={tool.attackSpeed}
                min={0.5}
                max={4}
                step={0.1}
                decimals={1}
                onChange={(attackSpeed) => merge({ toolProperties: { ...tool, attackSpeed } })}
              />
            </section>
          )}
        </div>
      )}

      {step === 3 && (
        <div className="builder-grid">
          <ColourInput
            label="Cor Principal"
            value={record.textureColor}
            onChange={(textureColor) => merge({ textureColor })}
            note="Esta cor será usada para gerar a textura placeholder"
            swatches={ITEM_SWATCHES}
            swatchesLabel="Cores Rápidas"
          />
          <section className="builder-panel">
            <h4>Preview da Textura</h4>
            <div className="builder-texture-previews">
              <TextureSquare size={64} colour={record.textureColor} base64={record.textureBase64} caption="16x16" />
              <TextureSquare
                size={128}
                colour={record.textureColor}
                base64={record.textureBase64}
                caption="32x32 (ampliado)"
              />
            </div>
            <p className="builder-note">A IA pode gerar texturas mais detalhadas baseadas nesta cor</p>
          </section>
          <TextureImport value={record} onChange={(patch) => merge(patch)} />
          <ModelJsonInput
            use3DModel={record.use3DModel}
            customModelJson={record.customModelJson}
            subject="para o item"
            placeholder='Cole aqui o model JSON 3D (ex: {"parent":"item/generated","elements":[...]})'
            rows={6}
            onChange={(patch) => merge(patch)}
          />
          <Field label="Aba Criativa">
            <select value={record.creativeTab} onChange={(event) => merge({ creativeTab: event.currentTarget.value })}>
              {CREATIVE_TABS.map((tab) => (
                <option key={tab} value={tab}>
                  {creativeTabLabel(tab)}
                </option>
              ))}
            </select>
          </Field>
        </div>
      )}

      {step === 4 && (
        <RecipeStep
          value={record}
          onChange={(patch) => merge(patch)}
          offText="Se desativado, o item será criado sem recipe JSON."
          smeltingLabel="Ingrediente (ex: minecraft:iron_ingot)"
          smeltingPlaceholder="minecraft:iron_ingot"
          onSkip={() => {
            merge({ hasRecipe: false });
            setStep(5);
          }}
        />
      )}

      {step === 5 && (
        <div className="builder-grid">
          <section className="builder-panel" data-testid="item-summary">
            <h4>Resumo do Item</h4>
            <SummaryList
              className="builder-summary"
              rows={[
                ['Nome:', record.name || '-'],
                ['ID:', record.id || '-'],
                ['Categoria:', ITEM_CATEGORIES.find((category) => category.value === record.category)?.label],
                ['Raridade:', rarity.label, { color: rarity.colour }],
                ['Pilha Máxima:', record.maxStackSize],
                ['Durabilidade:', record.maxDamage === 0 ? 'Indestrutível' : record.maxDamage],
              ]}
            />
          </section>
          <CodePreview code={preview} />
          <ExtraWishes
            label="Descreva funcionalidades extras que a IA deve adicionar ao item"
            placeholder="Ex: Adicione uma receita usando diamante e ouro, faça o item brilhar quando segurado, adicione um som especial ao usar..."
            value={extra}
            onChange={setExtra}
          />
          <OutputButtons
            manualLabel="Gerar Código Manual"
            aiLabel={AI_OUTPUT_LABELS.item}
            blocked={blocked}
            manualRefusal={manualRefusal('item', record, loader)?.message}
            onManual={() => onGenerate(record, 'manual')}
            onAi={() => onGenerate(withExtraWishes(record, extra), 'ai')}
          />
        </div>
      )}
    </Wizard>
  );
}
