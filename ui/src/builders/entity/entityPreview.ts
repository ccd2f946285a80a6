// The entity builder's code preview (display only), in the Fabric form or the form the other loaders share.
import { previewClassName } from '../previewNames';
import type { MobBuilderConfig } from './entityConfig';

function spawnGroup(type: string): string {
  if (type === 'hostile') return 'MONSTER';
  if (type === 'ambient') return 'AMBIENT';
  return 'CREATURE';
}

/** "#555555" → 5592405; 0 when the text is not a colour. */
function colourInteger(colour: string): number {
  const value = Number.parseInt(colour.replace(/^#/, ''), 16);
  return Number.isFinite(value) ? value : 0;
}

export function entityPreview(config: MobBuilderConfig, loader: string, version: string): string {
  const fabric = loader.toLowerCase() === 'fabric';
  const name = previewClassName(config.name);
  const id = config.id || 'custom_entity';
  const constant = id.toUpperCase().replace(/[^A-Z0-9_]/g, '_');
  const has = (goal: string) => config.behaviors.includes(goal);
  const lines = [`// ${config.name || 'Custom Entity'} - ${fabric ? 'Fabric' : 'NeoForge/Forge'} ${version}`];
  if (fabric) {
    lines.push(
      `public static final EntityType<${name}Entity> ${constant} = Registry.register(`,
      '    Registries.ENTITY_TYPE,',
      `    Identifier.of("mymod", "${id}"),`,
      `    EntityType.Builder.create(${name}Entity::new, SpawnGroup.${spawnGroup(config.entityType)})`,
      `        .dimensions(${config.width}f, ${config.height}f).build()`,
      ');',
      '',
    );
  } else {
    lines.push(
      `public static final DeferredHolder<EntityType<?>, EntityType<${name}Entity>> ${constant} = ENTITY_TYPES.register("${id}",`,
      `    () -> EntityType.Builder.of(${name}Entity::new, MobCategory.${spawnGroup(config.entityType)})`,
      `        .sized(${config.width}f, ${config.height}f).build("${id}"));`,
      '',
    );
  }
  lines.push(
    `public class ${name}Entity extends ${config.baseClass} {`,
    '    public static AttributeSupplier.Builder createAttributes() {',
    `        return ${config.baseClass}.createMobAttributes()`,
    `            .add(Attributes.MAX_HEALTH, ${config.maxHealth})`,
    `            .add(Attributes.MOVEMENT_SPEED, ${config.movementSpeed})`,
    `            .add(Attributes.ATTACK_DAMAGE, ${config.attackDamage})`,
    `            .add(Attributes.FOLLOW_RANGE, ${config.followRange})`,
    `            .add(Attributes.ARMOR, ${config.armor})`,
    `            .add(Attributes.KNOCKBACK_RESISTANCE, ${config.knockbackResistance});`,
    '    }',
    '',
    '    @Override',
    '    protected void registerGoals() {',
  );
  let priority = 0;
  const goal = (text: string) => lines.push(`        this.goalSelector.addGoal(${priority++}, ${text});`);
  if (has('swim') || has('float')) goal('new FloatGoal(this)');
  if (config.entityType === 'hostile' && has('melee_attack')) goal('new MeleeAttackGoal(this, 1.0D, false)');
  if (fabric && has('panic')) goal('new PanicGoal(this, 1.25D)');
  if (fabric && has('tempt')) goal('new TemptGoal(this, 1.1D, Ingredient.of(Items.WHEAT), false)');
  if (has('wander')) goal('new WaterAvoidingRandomStrollGoal(this, 1.0D)');
  if (has('look_at_player')) goal('new LookAtPlayerGoal(this, Player.class, 8.0F)');
  goal('new RandomLookAroundGoal(this)');
  if (config.entityType === 'hostile') {
    if (has('hurt_by_target')) lines.push('        this.targetSelector.addGoal(1, new HurtByTargetGoal(this));');
    if (config.hostileTo.includes('player')) {
      lines.push(
        '        this.targetSelector.addGoal(2, new NearestAttackableTargetGoal<>(this, Player.class, true));',
      );
    }
  }
  lines.push('    }', '}');
  if (fabric && config.hasSpawnEgg) {
    lines.push(
      '',
      `public static final Item ${constant}_SPAWN_EGG = new SpawnEggItem(${constant}, ${colourInteger(
        config.spawnEggPrimaryColor,
      )}, ${colourInteger(config.spawnEggSecondaryColor)}, new Item.Settings());`,
    );
  }
  return lines.join('\n');
}
