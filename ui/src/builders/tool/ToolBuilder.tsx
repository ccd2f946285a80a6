// The tool builder (also the weapon tile): type and name, tier, abilities and looks, then recipe and outputs.
import { useEffect, useMemo } from 'react';
import { Hammer } from 'lucide-react';
import { toolTierAvailable, toolTierRequirement } from '../../mod/versions';
import { Button } from '../../ui/Button';
import { Checkbox } from '../../ui/Checkbox';
import { CardChoice } from '../../ui/Choices';
import { ColourInput } from '../../ui/ColourInput';
import { Field } from '../../ui/Field';
import { RangeInput } from '../../ui/RangeInput';
import { SummaryList } from '../../ui/SummaryList';
import { modItemRows } from '../catalogue/catalogue';
import { manualRefusal } from '../output/generate';
import { TOOL_ABILITIES } from '../toolAbilities';
import { defaultToolConfig, type BuilderProps, type ToolBuilderConfig } from '../types';
import { modelBlocksOutput } from '../wizard/modelJson';
import { CodePreview, FireAndGlint, ModelJsonInput, NameField, TextureImport } from '../wizard/widgets';
import { useWizardState, Wizard, type WizardStep } from '../wizard/Wizard';
import { TOOL_TIERS, TOOL_TYPES, tierCorrection, toolPreview, withToolTier, withToolType } from './toolRules';

const STEPS: readonly WizardStep[] = [
  { title: 'Tipo de Ferramenta', subtitle: 'Escolha o tipo e dê um nome' },
  { title: 'Material da Ferramenta', subtitle: 'Escolha o tier base ou customize' },
  { title: 'Habilidades Especiais', subtitle: 'Adicione poderes únicos à sua ferramenta' },
  { title: 'Finalizar', subtitle: 'Receita e preview do código' },
];

const INGREDIENTS = [
  { value: 'minecraft:iron_ingot', label: 'Barra de Ferro' },
  { value: 'minecraft:gold_ingot', label: 'Barra de Ouro' },
  { value: 'minecraft:diamond', label: 'Diamante' },
  { value: 'minecraft:netherite_ingot', label: 'Barra de Netherita' },
  { value: 'minecraft:emerald', label: 'Esmeralda' },
  { value: 'minecraft:amethyst_shard', label: 'Fragmento de Ametista' },
  { value: 'minecraft:copper_ingot', label: 'Barra de Cobre' },
];

const STATS: readonly {
  key: 'durability' | 'miningSpeed' | 'attackDamage' | 'attackSpeed' | 'enchantability';
  label: string;
  max: number;
  min: number;
  step: number;
  decimals?: number;
}[] = [
  { key: 'durability', label: 'Durabilidade', max: 2500, min: 1, step: 1 },
  { key: 'miningSpeed', label: 'Velocidade de Mineração', max: 15, min: 1, step: 0.5 },
  { key: 'attackDamage', label: 'Dano de Ataque', max: 12, min: 0, step: 0.5 },
  { key: 'attackSpeed', label: 'Velocidade de Ataque', max: 2, min: 0.5, step: 0.1, decimals: 1 },
  { key: 'enchantability', label: 'Encantabilidade', max: 25, min: 1, step: 1 },
];

/** The 16 × 16 drawing of a tool by type, in the head and handle colours. */
export function ToolDrawing({ type, head, handle }: { type: string; head: string; handle: string }) {
  let shapes;
  if (type === 'sword') {
    shapes = (
      <>
        <rect x={7} y={10} width={2} height={5} fill={handle} />
        <rect x={6} y={9} width={4} height={2} fill={head} />
        <polygon points="8,1 10,9 6,9" fill={head} />
      </>
    );
  } else if (type === 'shovel') {
    shapes = (
      <>
        <rect x={7} y={6} width={2} height={9} fill={handle} />
        <ellipse cx={8} cy={4} rx={3} ry={4} fill={head} />
      </>
    );
  } else {
    const headRect =
      type === 'axe'
        ? { x: 3, y: 2, width: 7, height: 6 }
        : type === 'pickaxe'
          ? { x: 3, y: 3, width: 10, height: 4 }
          : { x: 3, y: 3, width: 8, height: 3 };
    shapes = (
      <>
        <rect x={7} y={7} width={2} height={8} fill={handle} />
        <rect {...headRect} fill={head} />
      </>
    );
  }
  return (
    <svg viewBox="0 0 16 16" width={64} height={64} shapeRendering="crispEdges" role="img" aria-label="Preview">
      {shapes}
    </svg>
  );
}

/** The sword's record as the weapon tile starts it: the tool defaults with the sword chosen. */
function defaultWeaponConfig(): ToolBuilderConfig {
  return withToolType(defaultToolConfig(), 'sword');
}

/** The weapon tile: the tool builder, started on the sword. */
export function WeaponBuilder(props: BuilderProps<ToolBuilderConfig>) {
  return <ToolBuilder {...props} weapon />;
}

export function ToolBuilder({
  onGenerate,
  onClose,
  loader,
  version,
  javaPreview,
  modItems = [],
  modId = 'mymod',
  weapon = false,
}: BuilderProps<ToolBuilderConfig> & { weapon?: boolean }) {
  const { record, setRecord, merge, step, setStep } = useWizardState(weapon ? defaultWeaponConfig : defaultToolConfig);
  // The mod's own gem or ingot can be the tool's material too.
  const modIngredients = useMemo(() => modItemRows(modItems, modId), [modItems, modId]);
  const preview = useMemo(
    () => (loader === 'Fabric' ? (javaPreview?.('tool', record) ?? '') : toolPreview(record)),
    [javaPreview, loader, record],
  );
  const blocked = modelBlocksOutput(record.use3DModel, record.customModelJson);
  const nameGiven = record.name.trim() !== '';

  // A tier the version does not allow is replaced as if the first allowed one were clicked.
  useEffect(() => {
    const replacement = tierCorrection(record.tier, version);
    if (replacement !== null) setRecord((current) => withToolTier(current, replacement));
  }, [record.tier, version, setRecord]);

  const typeLabel = TOOL_TYPES.find((type) => type.value === record.toolType)?.label ?? record.toolType;
  const tierLabel = TOOL_TIERS.find((tier) => tier.value === record.tier)?.label ?? record.tier;

  return (
    <Wizard
      icon={<Hammer size={18} />}
      title={weapon ? 'Criar Arma' : 'Criar Ferramenta'}
      loader={loader}
      version={version}
      steps={STEPS}
      step={step}
      onStep={setStep}
      canForward={nameGiven}
      cancelLabel="Cancelar"
      onClose={onClose}
      testId="tool-builder"
      footerOutputs={{
        blocked,
        manualRefusal: manualRefusal('tool', record, loader)?.message,
        onOutput: (mode) => onGenerate(record, mode),
      }}
    >
      {step === 1 && (
        <div className="builder-grid">
          <CardChoice
            label="Tipo de Ferramenta"
            options={TOOL_TYPES}
            value={record.toolType}
            onChoose={(toolType) => setRecord((current) => withToolType(current, toolType))}
          />
          <NameField
            label="Nome da Ferramenta"
            placeholder="Ex: Picareta de Rubi"
            name={record.name}
            id={record.id}
            onChange={(patch) => merge(patch)}
          />
        </div>
      )}

      {step === 2 && (
        <div className="builder-grid">
          <div className="ui-choice-cards" role="group" aria-label="Tier">
            {TOOL_TIERS.map((tier) => {
              const allowed = toolTierAvailable(tier.value, version);
              return (
                <Button
                  key={tier.value}
                  variant="item"
                  className="ui-choice-card"
                  disabled={!allowed}
                  title={allowed ? undefined : (toolTierRequirement(tier.value, version) ?? undefined)}
                  active={record.tier === tier.value}
                  aria-pressed={record.tier === tier.value}
                  onClick={() => setRecord((current) => withToolTier(current, tier.value))}
                >
                  <span className="ui-swatch" style={{ background: tier.colour }} />
                  <strong>{tier.label}</strong>
                </Button>
              );
            })}
          </div>
          <p className="builder-note">
            Materiais incompatíveis com a versão selecionada ficam bloqueados automaticamente.
          </p>
          <section className="builder-panel" data-testid="tool-stats">
            <h4>Estatísticas</h4>
            {STATS.map((stat) => {
              const value = record[stat.key];
              return record.tier === 'custom' ? (
                <RangeInput
                  key={stat.key}
                  label={stat.label}
                  value={value}
                  min={stat.min}
                  max={stat.max}
                  step={stat.step}
                  decimals={stat.decimals}
                  onChange={(next) => merge({ [stat.key]: next })}
                />
              ) : (
                <div key={stat.key} className="builder-stat" data-stat={stat.key}>
                  <span>{stat.label}</span>
                  <output>{stat.decimals === undefined ? value : value.toFixed(stat.decimals)}</output>
                  <span className="builder-stat__bar">
                    <span style={{ width: `${Math.min(100, (value / stat.max) * 100)}%` }} />
                  </span>
                </div>
              );
            })}
            <p className="builder-note">Comparação: Ferro tem 250 durabilidade, Diamante tem 1561</p>
          </section>
        </div>
      )}

      {step === 3 && (
        <div className="builder-grid">
          <FireAndGlint value={record} glintText="Efeito visual sempre ativo" onChange={(patch) => merge(patch)} />
          <section className="builder-panel">
            <h4>Habilidades (requer código extra)</h4>
            {TOOL_ABILITIES.map((ability) => (
              <Checkbox
                key={ability.value}
                label={ability.label}
                text={ability.text}
                checked={record.abilities.includes(ability.value)}
                onChange={(on) =>
                  merge((current) => ({
                    abilities: on
                      ? [...current.abilities, ability.value]
                      : current.abilities.filter((entry) => entry !== ability.value),
                  }))
                }
              />
            ))}
          </section>
          <section className="builder-panel">
            <h4>Aparência</h4>
            <ColourInput
              label="Cor da Cabeça"
              value={record.textureColor}
              onChange={(textureColor) => merge({ textureColor })}
            />
            <ColourInput
              label="Cor do Cabo"
              value={record.handleColor}
              onChange={(handleColor) => merge({ handleColor })}
            />
            <TextureImport value={record} onChange={(patch) => merge(patch)} />
            <ModelJsonInput
              use3DModel={record.use3DModel}
              customModelJson={record.customModelJson}
              subject="para a ferramenta"
              placeholder="Cole aqui o model JSON 3D da ferramenta"
              rows={5}
              onChange={(patch) => merge(patch)}
            />
            <div className={record.glint ? 'builder-tool-preview builder-tool-preview--glint' : 'builder-tool-preview'}>
              {record.textureBase64 ? (
                <img src={`data:image/png;base64,${record.textureBase64}`} alt="" width={64} height={64} />
              ) : (
                <ToolDrawing type={record.toolType} head={record.textureColor} handle={record.handleColor} />
              )}
            </div>
          </section>
        </div>
      )}

      {step === 4 && (
        <div className="builder-grid">
          <Checkbox
            label="Incluir Receita"
            text="Gerar receita de crafting padrão"
            checked={record.hasRecipe}
            onChange={(on) => merge({ hasRecipe: on })}
          />
          {record.hasRecipe && (
            <Field label="Ingrediente Principal">
              <select
                value={record.recipeIngredient}
                onChange={(event) => merge({ recipeIngredient: event.currentTarget.value })}
              >
                {INGREDIENTS.map((ingredient) => (
                  <option key={ingredient.value} value={ingredient.value}>
                    {ingredient.label}
                  </option>
                ))}
                {modIngredients.length > 0 && (
                  <optgroup label="Itens do Mod">
                    {modIngredients.map((item) => (
                      <option key={item.id} value={item.id}>
                        {item.name}
                      </option>
                    ))}
                  </optgroup>
                )}
              </select>
            </Field>
          )}
          <CodePreview code={preview} />
          <section className="builder-panel">
            <h4>Resumo</h4>
            <SummaryList
              className="builder-summary"
              rows={[
                ['Nome:', record.name || '-'],
                ['Tipo:', typeLabel],
                ['Tier:', tierLabel],
                ['Durabilidade:', record.durability],
                ['Habilidades:', record.abilities.length > 0 ? record.abilities.length : 'Nenhuma'],
              ]}
            />
          </section>
        </div>
      )}
    </Wizard>
  );
}
