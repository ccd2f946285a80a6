// The entity builder: type and base class, statistics, AI goals, drops and spawning, then the spawn egg,
// the preview and the summary, in five steps.
import { Heart, Ghost } from 'lucide-react';
import { Button } from '../../ui/Button';
import { Checkbox } from '../../ui/Checkbox';
import { ChipChoice, TextCard } from '../../ui/Choices';
import { ColourInput } from '../../ui/ColourInput';
import { Field } from '../../ui/Field';
import { RangeInput } from '../../ui/RangeInput';
import { builderComponent } from '../frame/BuilderFrame';
import type { BuilderDefinition, StepProps } from '../frame/definition';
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

const BIOME_CHIPS = BIOMES.map((biome) => ({ value: biome.id, label: biome.label }));

const NEW_DROP: EntityDrop = { item: 'minecraft:bone', minCount: 0, maxCount: 2, chance: 1 };

function count(text: string, min: number, max: number): number {
  const value = Math.floor(Number(text));
  return Number.isFinite(value) ? Math.max(min, Math.min(max, value)) : min;
}

type EntityStep = StepProps<MobBuilderConfig>;

function EntityType({ record, merge, change }: EntityStep) {
  return (
    <>
      <div className="entity-cards" role="group" aria-label="Tipo de Entidade">
        {ENTITY_TYPES.map((card) => (
          <TextCard
            key={card.id}
            label={card.label}
            text={card.text}
            active={record.entityType === card.id}
            data-entity-type={card.id}
            onClick={() => change((old) => withEntityType(old, card.id))}
          />
        ))}
      </div>
      <Field label="Classe Base">
        <select value={record.baseClass} onChange={(event) => merge({ baseClass: event.currentTarget.value })}>
          {BASE_CLASSES.map((base) => (
            <option key={base.id} value={base.id}>
              {`${base.label} - ${base.text}`}
            </option>
          ))}
        </select>
      </Field>
    </>
  );
}

function EntityStats({ record, merge }: EntityStep) {
  const hearts = Math.min(10, Math.ceil(record.maxHealth / 2));
  return (
    <>
      <RangeInput
        label="Vida Máxima"
        value={record.maxHealth}
        min={1}
        max={100}
        onChange={(maxHealth) => merge({ maxHealth })}
      />
      <p className="entity-hearts" aria-label={`${hearts} corações`}>
        {Array.from({ length: hearts }, (_, index) => (
          <Heart key={index} size={14} aria-hidden="true" />
        ))}
        {record.maxHealth > 20 && <span>{`+${record.maxHealth - 20}`}</span>}
      </p>
      <RangeInput
        label="Dano de Ataque"
        value={record.attackDamage}
        min={0}
        max={20}
        step={0.5}
        onChange={(attackDamage) => merge({ attackDamage })}
      />
      <RangeInput
        label="Velocidade"
        value={record.movementSpeed}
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
        value={record.followRange}
        min={8}
        max={64}
        shown={`${record.followRange} blocos`}
        onChange={(followRange) => merge({ followRange })}
      />
      <fieldset className="entity-hitbox">
        <legend>Tamanho (hitbox)</legend>
        <RangeInput
          label="Largura"
          value={record.width}
          min={0.1}
          max={5}
          step={0.1}
          onChange={(width) => merge({ width })}
        />
        <RangeInput
          label="Altura"
          value={record.height}
          min={0.1}
          max={10}
          step={0.1}
          onChange={(height) => merge({ height })}
        />
        <RangeInput
          label="Altura dos Olhos"
          value={record.eyeHeight}
          min={0.1}
          max={10}
          step={0.1}
          onChange={(eyeHeight) => merge({ eyeHeight })}
        />
        <p className="entity-note">Jogador: 0.6 x 1.8 | Zumbi: 0.6 x 1.95 | Creeper: 0.6 x 1.7</p>
      </fieldset>
    </>
  );
}

function EntityGoals({ record, merge }: EntityStep) {
  return (
    <>
      <fieldset className="entity-goals">
        <legend>Objetivos de IA</legend>
        {AI_GOALS.map((goal) => (
          <Checkbox
            key={goal.id}
            label={goal.label}
            text={goal.text}
            checked={record.behaviors.includes(goal.id)}
            onChange={() => merge((old) => ({ behaviors: toggled(old.behaviors, goal.id) }))}
          />
        ))}
      </fieldset>
      {record.entityType === 'hostile' && (
        <fieldset className="entity-goals">
          <legend>Hostil a</legend>
          {HOSTILE_TARGETS.map((target) => (
            <Checkbox
              key={target.id}
              label={target.label}
              checked={record.hostileTo.includes(target.id)}
              onChange={() => merge((old) => ({ hostileTo: toggled(old.hostileTo, target.id) }))}
            />
          ))}
        </fieldset>
      )}
      <Checkbox
        label="Domesticável"
        text="Pode ser domado"
        checked={record.tameable}
        onChange={(tameable) => merge({ tameable })}
      />
      <Checkbox
        label="Reproduzível"
        text="Pode ter filhotes"
        checked={record.breedable}
        onChange={(breedable) => merge({ breedable })}
      />
    </>
  );
}

function EntityDrops({ record, merge }: EntityStep) {
  const setDrop = (index: number, patch: Partial<EntityDrop>) =>
    merge((old) => ({ drops: old.drops.map((drop, at) => (at === index ? { ...drop, ...patch } : drop)) }));
  return (
    <>
      <section className="entity-drops">
        <h4>Drops ao Morrer</h4>
        {record.drops.map((drop, index) => (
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
          isChosen={(biome) => record.spawnBiomes.includes(biome)}
          onChoose={(biome) => merge((old) => ({ spawnBiomes: toggled(old.spawnBiomes, biome) }))}
        />
        <RangeInput
          label="Peso de Spawn"
          value={record.spawnWeight}
          min={1}
          max={100}
          onChange={(spawnWeight) => merge({ spawnWeight })}
        />
        <RangeInput
          label="Min Grupo"
          value={record.minGroup}
          min={1}
          max={10}
          onChange={(minGroup) => merge({ minGroup })}
        />
        <RangeInput
          label="Max Grupo"
          value={record.maxGroup}
          min={1}
          max={10}
          onChange={(maxGroup) => merge({ maxGroup })}
        />
      </section>
    </>
  );
}

function EntityLooks({ record, merge }: EntityStep) {
  return (
    <>
      <Checkbox
        label="Spawn Egg"
        text="Criar item de spawn egg"
        checked={record.hasSpawnEgg}
        onChange={(hasSpawnEgg) => merge({ hasSpawnEgg })}
      />
      {record.hasSpawnEgg && (
        <div className="entity-egg">
          <ColourInput
            label="Cor primária do ovo"
            value={record.spawnEggPrimaryColor}
            onChange={(spawnEggPrimaryColor) => merge({ spawnEggPrimaryColor })}
          />
          <ColourInput
            label="Cor secundária do ovo"
            value={record.spawnEggSecondaryColor}
            onChange={(spawnEggSecondaryColor) => merge({ spawnEggSecondaryColor })}
          />
        </div>
      )}
      <Checkbox
        label="Olhos Brilhantes"
        text="Olhos que brilham no escuro"
        checked={record.hasGlowingEyes}
        onChange={(hasGlowingEyes) => merge({ hasGlowingEyes })}
      />
    </>
  );
}

const named = (record: MobBuilderConfig) => record.name.trim() !== '';

export const ENTITY_BUILDER: BuilderDefinition<MobBuilderConfig> = {
  icon: <Ghost size={18} aria-hidden="true" />,
  title: 'Criar Entidade',
  testId: 'entity-builder',
  defaults: defaultEntityConfig,
  steps: [
    { title: 'Tipo de Entidade', subtitle: 'Escolha o comportamento base', Body: EntityType },
    { title: 'Estatísticas', subtitle: 'Configure vida, dano e velocidade', Body: EntityStats },
    { title: 'Comportamentos', subtitle: 'Configure a IA da entidade', Body: EntityGoals },
    { title: 'Drops e Spawn', subtitle: 'Configure loot e geração', Body: EntityDrops },
    { title: 'Finalizar', subtitle: 'Aparência e preview', Body: EntityLooks },
  ],
  stepClassName: 'entity-step',
  basics: {
    nameLabel: 'Nome da Entidade',
    namePlaceholder: 'Ex: Golem de Cristal',
    nameNote: (record) => record.id && <p className="entity-note">{`ID: ${record.id}`}</p>,
  },
  canForward: named,
  wizard: { cancelLabel: 'Cancelar' },
  output: {
    kind: 'entity',
    buttons: { place: 'footer' },
    blocked: (record) => !named(record),
    preview: (record, { loader, version, project }) => entityPreview(record, loader, version, project),
    summary: {
      title: 'Resumo',
      className: 'entity-summary',
      listClassName: 'builder-facts',
      testId: 'entity-summary',
      rows: (record) => [
        ['Nome:', record.name || '-'],
        ['Tipo:', ENTITY_TYPES.find((card) => card.id === record.entityType)?.label ?? record.entityType],
        ['Vida:', record.maxHealth],
        ['Dano:', record.attackDamage],
        ['Comportamentos:', record.behaviors.length],
      ],
    },
  },
};

export const EntityBuilder = builderComponent(ENTITY_BUILDER);
