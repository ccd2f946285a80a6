// The item builder's code preview (Fabric only; shown, never written).
import type { ItemBuilderConfig } from '../types';

export function itemPreview(config: ItemBuilderConfig, loader: string, version: string): string {
  if (loader !== 'Fabric') return '';
  const className = `${config.name.replace(/\s+/g, '')}Item`;
  const constant = config.id.toUpperCase();
  if (config.category === 'food' && config.foodProperties) {
    const food = config.foodProperties;
    const effects = food.effects.map(
      (effect) =>
        `        .statusEffect(new StatusEffectInstance(StatusEffects.${effect.effect.toUpperCase()}, ${effect.duration}, ${effect.amplifier}), ${effect.probability}f)`,
    );
    return [
      `// ${config.name} - Food Item - Fabric ${version}`,
      `public class ${className} extends Item {`,
      '    public static final FoodComponent FOOD = new FoodComponent.Builder()',
      `        .nutrition(${food.nutrition})`,
      `        .saturationModifier(${food.saturation}f)`,
      ...(food.canAlwaysEat ? ['        .alwaysEdible()'] : []),
      ...effects,
      '        .build();',
      '',
      `    public static final Item ${constant} = new Item(new Item.Settings()`,
      '        .food(FOOD)',
      `        .maxCount(${config.maxStackSize}));`,
      '}',
    ].join('\n');
  }
  return [
    `// ${config.name} - Fabric ${version}`,
    `public class ${className} extends Item {`,
    `    public static final Item ${constant} = new Item(new Item.Settings()`,
    `        .maxCount(${config.maxStackSize})`,
    ...(config.maxDamage > 0 ? [`        .maxDamage(${config.maxDamage})`] : []),
    ...(config.fireResistant ? ['        .fireproof()'] : []),
    `        .rarity(Rarity.${config.rarity.toUpperCase()})`,
    ...(config.glint ? ['        .component(DataComponentTypes.ENCHANTMENT_GLINT_OVERRIDE, true)'] : []),
    '    );',
    '}',
  ].join('\n');
}
