// The entity builder: type and base class, statistics, AI goals, drops and spawning, then the spawn egg,
// the preview and the summary, in five steps.
import { useMemo } from 'react';
import { Heart, Ghost } from 'lucide-react';
import { Button } from '../../ui/Button';
import { Checkbox } from '../../ui/Checkbox';
import { ChipChoice, TextCard } from '../../ui/Choices';
import { ColourInput } from '../../ui/ColourInput';
import { Field } from '../../ui/Field';
import { RangeInput } from '../../ui/RangeInput';
import { SummaryList } from '../../ui/SummaryList';
import { manualRefusal } from '../output/generate';
import { PLACEHOLDER_PROJECT, type BuilderProps } from '../types';
import { CodePreview, NameField } from '../wizard/widgets';
import { Wizard, useWizardState, type WizardStep } from '../wizard/Wizard';
import {
  AI_GOALS,
  BASE_CLASSES,
  BIOMES,
  DROP_ITEMS,
  ENTITY_TYPES,
  HOSTILE_TARGETS,
  defaultEntityConfig,
  toggled,
  withEntityType,
  type EntityDrop,
  type MobBuilderConfig,
} from './entityConfig';
import { entityPreview } from './entityPreview';
import './entity.css';

const STEPS: readonly WizardStep[] = [
  { title: 'Tipo de Entidade', subtitle: 'Escolha o comportamento base' },
  { title: 'Estatísticas', subtitle: 'Configure vida, dano e velocidade' },
  { title: 'Comportamentos', subtitle: 'Configure a IA da entidade' },
  { title: 'Drops e Spawn', subtitle: 'Configure loot e geração' },
  { title: 'Finalizar', subtitle: 'Aparência e preview' },
];

const BIOME_CHIPS = BIOMES.map((biome) => ({ value: biome.id, label: biome.label }));

const NEW_DROP: EntityDrop = { item: 'minecraft:bone', minCount: 0, maxCount: 2, chance: 1 };

function count(text: string, min: number, max: number): number {
  const value = Math.floor(Number(text));
  return Number.isFinite(value) ? Math.max(min, Math.min(max, value)) : min;
}

export function EntityBuilder({
  onGenerate,
  onClose,
  loader,
  version,
  project = PLACEHOLDER_PROJECT,
}: BuilderProps<MobBuilderConfig>) {
  const { record: config, setRecord, merge, step, setStep } = useWizardState(defaultEntityConfig);
  const preview = useMemo(() => entityPreview(config, loader, version, project), [config, loader, version, project]);
  const canForward = config.name.trim() !== '';
  const hearts = Math.min(10, Math.ceil(config.maxHealth / 2));
  const setDrop = (index: number, patch: Partial<EntityDrop>) =>
    merge((old) => ({ drops: old.drops.map((drop, at) => (at === index ? { ...drop, ...patch } : drop)) }));
  const typeLabel = ENTITY_TYPES.find((card) => card.id === config.entityType)?.label ?? config.entityType;

  const bodies = [
    <div key="type" className="entity-step">
      <NameField
        label="Nome da Entidade"
        placeholder="Ex: Golem de Cristal"
        name={config.name}
        onChange={(patch) => merge(patch)}
      />
      {config.id && <p className="entity-note">{`ID: ${config.id}`}</p>}
      <div className="entity-cards" role="group" aria-label="Tipo de Entidade">
        {ENTITY_TYPES.map((card) => (
          <TextCard
            key={card.id}
            label={card.label}
            text={card.text}
            active={config.entityType === card.id}
            data-entity-type={card.id}
            onClick={() => setRecord((old) => withEntityType(old, card.id))}
          />
        ))}
      </div>
      <Field label="Classe Base">
        <select value={config.baseClass} onChange={(event) => merge({ baseClass: event.currentTarget.value })}>
          {BASE_CLASSES.map((base) => (
            <option key={base.id} value={base.id}>
              {`${base.label} - ${base.text}`}
            </option>
          ))}
        </select>
      </Field>
    </div>,

    <div key="stats" className="entity-step">
      <RangeInput
        label="Vida Máxima"
        value={config.maxHealth}
        min={1}
        max={100}
        onChange={(maxHealth) => merge({ maxHealth })}
      />
      <p className="entity-hearts" aria-label={`${hearts} corações`}>
        {Array.from({ length: hearts }, (_, index) => (
          <Heart key={index} size={14} aria-hidden="true" />
        ))}
        {config.maxHealth > 20 && <span>{`+${config.maxHealth - 20}`}</span>}
      </p>
      <RangeInput
        label="Dano de Ataque"
        value={config.attackDamage}
        min={0}
        max={20}
        step={0.5}
        onChange={(attackDamage) => merge({ attackDamage })}
      />
      <RangeInput
        label="Velocidade"
        value={config.movementSpeed}
        min={0.1}
        max={0.8}
        step={0.05}
        decimals={2}
        note="Jogador: 0.10 | Zumbi: 0.23 | Lobo: 0.30"
        onChange={(movementSpeed) => merge({ movementSpeed })}
      />
      <RangeInput
        className="entity-range"
        label="Alcance de Detecção"
        value={config.followRange}
        min={8}
        max={64}
        shown={`${config.followRange} blocos`}
        onChange={(followRange) => merge({ followRange })}
      />
      <fieldset className="entity-hitbox">
        <legend>Tamanho (hitbox)</legend>
        <RangeInput
          label="Largura"
          value={config.width}
          min={0.1}
          max={5}
          step={0.1}
          onChange={(width) => merge({ width })}
        />
        <RangeInput
          label="Altura"
          value={config.height}
          min={0.1}
          max={10}
          step={0.1}
          onChange={(height) => merge({ height })}
        />
        <RangeInput
          label="Altura dos Olhos"
          value={config.eyeHeight}
          min={0.1}
          max={10}
          step={0.1}
          onChange={(eyeHeight) => merge({ eyeHeight })}
        />
        <p className="entity-note">Jogador: 0.6 x 1.8 | Zumbi: 0.6 x 1.95 | Creeper: 0.6 x 1.7</p>
      </fieldset>
    </div>,

    <div key="goals" className="entity-step">
      <fieldset className="entity-goals">
        <legend>Objetivos de IA</legend>
        {AI_GOALS.map((goal) => (
          <Checkbox
            key={goal.id}
            label={goal.label}
            text={goal.text}
            checked={config.behaviors.includes(goal.id)}
            onChange={() => merge((old) => ({ behaviors: toggled(old.behaviors, goal.id) }))}
          />
        ))}
      </fieldset>
      {config.entityType === 'hostile' && (
        <fieldset className="entity-goals">
          <legend>Hostil a</legend>
          {HOSTILE_TARGETS.map((target) => (
            <Checkbox
              key={target.id}
              label={target.label}
              checked={config.hostileTo.includes(target.id)}
              onChange={() => merge((old) => ({ hostileTo: toggled(old.hostileTo, target.id) }))}
            />
          ))}
        </fieldset>
      )}
      <Checkbox
        label="Domesticável"
        text="Pode ser domado"
        checked={config.tameable}
        onChange={(tameable) => merge({ tameable })}
      />
      <Checkbox
        label="Reproduzível"
        text="Pode ter filhotes"
        checked={config.breedable}
        onChange={(breedable) => merge({ breedable })}
      />
    </div>,

    <div key="drops" className="entity-step">
      <section className="entity-drops">
        <h4>Drops ao Morrer</h4>
        {config.drops.map((drop, index) => (
          <div key={index} className="entity-drop" data-testid="entity-drop">
            <Field label={`Item ${index + 1}`}>
              <select value={drop.item} onChange={(event) => setDrop(index, { item: event.currentTarget.value })}>
                {DROP_ITEMS.map((item) => (
                  <option key={item.id} value={item.id}>
                    {item.label}
                  </option>
                ))}
              </select>
            </Field>
            <Field label="Min">
              <input
                type="number"
                min={0}
                max={64}
                value={drop.minCount}
                onChange={(event) => setDrop(index, { minCount: count(event.currentTarget.value, 0, 64) })}
              />
            </Field>
            <Field label="Max">
              <input
                type="number"
                min={0}
                max={64}
                value={drop.maxCount}
                onChange={(event) => setDrop(index, { maxCount: count(event.currentTarget.value, 0, 64) })}
              />
            </Field>
            <Button
              variant="ghost-danger"
              size="sm"
              aria-label={`Remover drop ${index + 1}`}
              onClick={() => merge((old) => ({ drops: old.drops.filter((_, at) => at !== index) }))}
            >
              X
            </Button>
          </div>
        ))}
        <Button size="sm" onClick={() => merge((old) => ({ drops: [...old.drops, { ...NEW_DROP }] }))}>
          + Adicionar Drop
        </Button>
      </section>
      <section className="entity-spawn">
        <h4>Spawn Natural</h4>
        <ChipChoice
          className="entity-biomes"
          label="Biomas"
          options={BIOME_CHIPS}
          isChosen={(biome) => config.spawnBiomes.includes(biome)}
          onChoose={(biome) => merge((old) => ({ spawnBiomes: toggled(old.spawnBiomes, biome) }))}
        />
        <RangeInput
          label="Peso de Spawn"
          value={config.spawnWeight}
          min={1}
          max={100}
          onChange={(spawnWeight) => merge({ spawnWeight })}
        />
        <RangeInput
          label="Min Grupo"
          value={config.minGroup}
          min={1}
          max={10}
          onChange={(minGroup) => merge({ minGroup })}
        />
        <RangeInput
          label="Max Grupo"
          value={config.maxGroup}
          min={1}
          max={10}
          onChange={(maxGroup) => merge({ maxGroup })}
        />
      </section>
    </div>,

    <div key="finish" className="entity-step">
      <Checkbox
        label="Spawn Egg"
        text="Criar item de spawn egg"
        checked={config.hasSpawnEgg}
        onChange={(hasSpawnEgg) => merge({ hasSpawnEgg })}
      />
      {config.hasSpawnEgg && (
        <div className="entity-egg">
          <ColourInput
            label="Cor primária do ovo"
            value={config.spawnEggPrimaryColor}
            onChange={(spawnEggPrimaryColor) => merge({ spawnEggPrimaryColor })}
          />
          <ColourInput
            label="Cor secundária do ovo"
            value={config.spawnEggSecondaryColor}
            onChange={(spawnEggSecondaryColor) => merge({ spawnEggSecondaryColor })}
          />
        </div>
      )}
      <Checkbox
        label="Olhos Brilhantes"
        text="Olhos que brilham no escuro"
        checked={config.hasGlowingEyes}
        onChange={(hasGlowingEyes) => merge({ hasGlowingEyes })}
      />
      <CodePreview code={preview} />
      <section className="entity-summary" data-testid="entity-summary">
        <h4>Resumo</h4>
        <SummaryList
          className="builder-facts"
          rows={[
            ['Nome:', config.name || '-'],
            ['Tipo:', typeLabel],
            ['Vida:', config.maxHealth],
            ['Dano:', config.attackDamage],
            ['Comportamentos:', config.behaviors.length],
          ]}
        />
      </section>
    </div>,
  ];

  return (
    <Wizard
      icon={<Ghost size={18} aria-hidden="true" />}
      title="Criar Entidade"
      loader={loader}
      version={version}
      steps={STEPS}
      step={step}
      onStep={setStep}
      canForward={canForward}
      onClose={onClose}
      cancelLabel="Cancelar"
      testId="entity-builder"
      footerOutputs={{
        blocked: !canForward,
        manualRefusal: manualRefusal('entity', config, loader)?.message,
        onOutput: (mode) => onGenerate(config, mode),
      }}
    >
      {bodies[step - 1]}
    </Wizard>
  );
}
