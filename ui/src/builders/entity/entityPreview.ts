// The entity builder's code preview (display only), in the Fabric form or the form the other loaders share,
// in the project's mod id, in the names of its mapping and in the form of its game version.
import { identifierExpression, registryExpression } from '../output/fabricApi';
import { registryKeySetting } from '../output/javaNames';
import type { MappingProfileName } from '../output/ports';
import { previewClassName } from '../previewNames';
import type { PreviewProject } from '../types';
import { isAtLeastVersion } from '../../mod/versions';
import type { MobBuilderConfig } from './entityConfig';

/** The entity API's names in one mapping. */
interface EntityNames {
  spawnGroup: string;
  typeBuilder: string;
  sized: string;
  baseClass: (base: string) => string;
  attributesBuilder: string;
  attribute: (name: string) => string;
  goalsMethod: string;
  add: string;
  goals: Record<'float' | 'panic' | 'tempt' | 'wander' | 'lookAtPlayer' | 'lookAround' | 'hurtBy' | 'nearest', string>;
  itemSettings: string;
}

const YARN_BASE_CLASSES: Record<string, string> = {
  PathfinderMob: 'PathAwareEntity',
  Monster: 'HostileEntity',
  Animal: 'AnimalEntity',
  WaterAnimal: 'WaterCreatureEntity',
  FlyingMob: 'FlyingEntity',
  Villager: 'VillagerEntity',
  Mob: 'MobEntity',
};

/** The flying mobs' base class is gone from 1.21.6: the game's own flyers extend the plain mob since. */
function baseClassFor(base: string, version: string): string {
  return base === 'FlyingMob' && isAtLeastVersion(version, 1, 21, 6) ? 'Mob' : base;
}

const MOJANG_ENTITY: EntityNames = {
  spawnGroup: 'MobCategory',
  typeBuilder: 'EntityType.Builder.of',
  sized: 'sized',
  baseClass: (base) => base,
  attributesBuilder: 'AttributeSupplier.Builder',
  attribute: (name) => `Attributes.${name}`,
  goalsMethod: 'registerGoals',
  add: 'addGoal',
  goals: {
    float: 'new FloatGoal(this)',
    panic: 'new PanicGoal(this, 1.25D)',
    tempt: 'new TemptGoal(this, 1.1D, Ingredient.of(Items.WHEAT), false)',
    wander: 'new WaterAvoidingRandomStrollGoal(this, 1.0D)',
    lookAtPlayer: 'new LookAtPlayerGoal(this, Player.class, 8.0F)',
    lookAround: 'new RandomLookAroundGoal(this)',
    hurtBy: 'new HurtByTargetGoal(this)',
    nearest: 'new NearestAttackableTargetGoal<>(this, Player.class, true)',
  },
  itemSettings: 'new Item.Properties()',
};

/** Yarn's names; its attributes lost the "GENERIC_" prefix in 1.21.2. */
function yarnEntity(version: string): EntityNames {
  const prefix = isAtLeastVersion(version, 1, 21, 2) ? '' : 'GENERIC_';
  return {
    spawnGroup: 'SpawnGroup',
    typeBuilder: 'EntityType.Builder.create',
    sized: 'dimensions',
    baseClass: (base) => YARN_BASE_CLASSES[base] ?? base,
    attributesBuilder: 'DefaultAttributeContainer.Builder',
    attribute: (name) => `EntityAttributes.${prefix}${name}`,
    goalsMethod: 'initGoals',
    add: 'add',
    goals: {
      float: 'new SwimGoal(this)',
      panic: 'new EscapeDangerGoal(this, 1.25D)',
      tempt: 'new TemptGoal(this, 1.1D, Ingredient.ofItems(Items.WHEAT), false)',
      wander: 'new WanderAroundFarGoal(this, 1.0D)',
      lookAtPlayer: 'new LookAtEntityGoal(this, PlayerEntity.class, 8.0F)',
      lookAround: 'new LookAroundGoal(this)',
      hurtBy: 'new RevengeGoal(this)',
      nearest: 'new ActiveTargetGoal<>(this, PlayerEntity.class, true)',
    },
    itemSettings: 'new Item.Settings()',
  };
}

function entityNames(mapping: MappingProfileName, version: string): EntityNames {
  return mapping === 'yarn' ? yarnEntity(version) : MOJANG_ENTITY;
}

function spawnGroup(type: string): string {
  if (type === 'hostile') return 'MONSTER';
  if (type === 'ambient') return 'AMBIENT';
  return 'CREATURE';
}

/**
 * The argument of the entity type builder's `build`: from 1.21.2 the type's registry key, before its id (in
 * both mappings: the vanilla builder's, not the Fabric API's builder, whose `build()` takes nothing).
 */
function buildArgument(mapping: MappingProfileName, version: string, modId: string, id: string): string {
  if (!isAtLeastVersion(version, 1, 21, 2)) return `"${id}"`;
  const location = identifierExpression(mapping, version, modId, id).expr;
  return mapping === 'yarn'
    ? `RegistryKey.of(RegistryKeys.ENTITY_TYPE, ${location})`
    : `ResourceKey.create(Registries.ENTITY_TYPE, ${location})`;
}

/**
 * The spawn egg for the entity type `constant`, built from `settings`: with its two colours before 1.21.5,
 * without from 1.21.5 (the egg's look is its item texture), and from 1.21.9 on a settings call that names
 * the entity type.
 */
function spawnEgg(version: string, constant: string, settings: string, primary: number, secondary: number): string {
  if (isAtLeastVersion(version, 1, 21, 9)) return `new SpawnEggItem(${settings}.spawnEgg(${constant}))`;
  if (isAtLeastVersion(version, 1, 21, 5)) return `new SpawnEggItem(${constant}, ${settings})`;
  return `new SpawnEggItem(${constant}, ${primary}, ${secondary}, ${settings})`;
}

/** "#555555" → 5592405; 0 when the text is not a colour. */
function colourInteger(colour: string): number {
  const value = Number.parseInt(colour.replace(/^#/, ''), 16);
  return Number.isFinite(value) ? value : 0;
}

export function entityPreview(
  config: MobBuilderConfig,
  loader: string,
  version: string,
  project: PreviewProject,
): string {
  const fabric = loader.toLowerCase() === 'fabric';
  // Only a Fabric mod may be written in Yarn's names.
  const mapping = fabric ? project.mapping : 'mojang';
  const names = entityNames(mapping, version);
  const name = previewClassName(config.name);
  const id = config.id || 'custom_entity';
  const constant = id.toUpperCase().replace(/[^A-Z0-9_]/g, '_');
  const has = (goal: string) => config.behaviors.includes(goal);
  const group = `${names.spawnGroup}.${spawnGroup(config.entityType)}`;
  const base = names.baseClass(baseClassFor(config.baseClass, version));
  const lines = [`// ${config.name || 'Custom Entity'} - ${fabric ? 'Fabric' : 'NeoForge/Forge'} ${version}`];
  const build = `.build(${buildArgument(mapping, version, project.modId, id)})`;
  if (fabric) {
    lines.push(
      `public static final EntityType<${name}Entity> ${constant} = Registry.register(`,
      `    ${registryExpression(mapping, version, 'ENTITY_TYPE').expr},`,
      `    ${identifierExpression(mapping, version, project.modId, id).expr},`,
      `    ${names.typeBuilder}(${name}Entity::new, ${group})`,
      `        .${names.sized}(${config.width}f, ${config.height}f)${build}`,
      ');',
      '',
    );
  } else {
    lines.push(
      `public static final DeferredHolder<EntityType<?>, EntityType<${name}Entity>> ${constant} = ENTITY_TYPES.register("${id}",`,
      `    () -> ${names.typeBuilder}(${name}Entity::new, ${group})`,
      `        .${names.sized}(${config.width}f, ${config.height}f)${build});`,
      '',
    );
  }
  const attribute = (key: string, value: number, end = '') =>
    `            .add(${names.attribute(key)}, ${value})${end}`;
  lines.push(
    `public class ${name}Entity extends ${base} {`,
    `    public static ${names.attributesBuilder} createAttributes() {`,
    `        return ${base}.createMobAttributes()`,
    attribute('MAX_HEALTH', config.maxHealth),
    attribute('MOVEMENT_SPEED', config.movementSpeed),
    attribute('ATTACK_DAMAGE', config.attackDamage),
    attribute('FOLLOW_RANGE', config.followRange),
    attribute('ARMOR', config.armor),
    attribute('KNOCKBACK_RESISTANCE', config.knockbackResistance, ';'),
    '    }',
    '',
    '    @Override',
    `    protected void ${names.goalsMethod}() {`,
  );
  let priority = 0;
  const goal = (text: string) => lines.push(`        this.goalSelector.${names.add}(${priority++}, ${text});`);
  const target = (at: number, text: string) => lines.push(`        this.targetSelector.${names.add}(${at}, ${text});`);
  if (has('swim') || has('float')) goal(names.goals.float);
  if (config.entityType === 'hostile' && has('melee_attack')) goal('new MeleeAttackGoal(this, 1.0D, false)');
  if (fabric && has('panic')) goal(names.goals.panic);
  if (fabric && has('tempt')) goal(names.goals.tempt);
  if (has('wander')) goal(names.goals.wander);
  if (has('look_at_player')) goal(names.goals.lookAtPlayer);
  goal(names.goals.lookAround);
  if (config.entityType === 'hostile') {
    if (has('hurt_by_target')) target(1, names.goals.hurtBy);
    if (config.hostileTo.includes('player')) target(2, names.goals.nearest);
  }
  lines.push('    }', '}');
  if (fabric && config.hasSpawnEgg) {
    const egg = `${id}_spawn_egg`;
    const key = registryKeySetting(mapping, version, 'ITEM', project.modId, egg);
    const item = spawnEgg(
      version,
      constant,
      `${names.itemSettings}${key?.call ?? ''}`,
      colourInteger(config.spawnEggPrimaryColor),
      colourInteger(config.spawnEggSecondaryColor),
    );
    lines.push(
      '',
      `public static final Item ${constant}_SPAWN_EGG = Registry.register(`,
      `    ${registryExpression(mapping, version, 'ITEM').expr},`,
      `    ${identifierExpression(mapping, version, project.modId, egg).expr},`,
      `    ${item}`,
      ');',
    );
  }
  return lines.join('\n');
}
