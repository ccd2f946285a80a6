// The tool builder's special abilities, as it offers them and as the output names them.
export interface ToolAbility {
  value: string;
  label: string;
  text: string;
}

export const TOOL_ABILITIES: readonly ToolAbility[] = [
  { value: 'auto_smelt', label: 'Auto Fundição', text: 'Funde minérios automaticamente' },
  { value: 'vein_miner', label: 'Mineração em Veio', text: 'Minera veios inteiros de uma vez' },
  { value: 'silk_touch_default', label: 'Toque Suave Nativo', text: 'Sempre tem toque suave' },
  { value: 'fortune_boost', label: 'Fortuna Aumentada', text: '+1 nível de fortuna' },
  { value: 'unbreakable', label: 'Indestrutível', text: 'Não perde durabilidade' },
  { value: 'area_mining', label: 'Mineração 3x3', text: 'Minera área 3x3' },
  { value: 'magnetic', label: 'Magnético', text: 'Atrai drops automaticamente' },
  { value: 'torch_placer', label: 'Colocar Tochas', text: 'Coloca tochas com clique direito' },
];

/** The labels of a record's abilities, in the builder's order; an unknown value is shown as it is. */
export function abilityLabels(abilities: unknown): string[] {
  const chosen = Array.isArray(abilities)
    ? abilities.filter((value): value is string => typeof value === 'string')
    : [];
  const known = TOOL_ABILITIES.filter((ability) => chosen.includes(ability.value)).map((ability) => ability.label);
  const unknown = chosen.filter((value) => !TOOL_ABILITIES.some((ability) => ability.value === value));
  return [...known, ...unknown];
}
