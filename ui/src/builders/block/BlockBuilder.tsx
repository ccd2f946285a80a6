// The block builder: five steps from name and category to the outputs.
import { useState } from 'react';
import { Box } from 'lucide-react';
import { Button } from '../../ui/Button';
import { Checkbox } from '../../ui/Checkbox';
import { CardChoice, ChipChoice } from '../../ui/Choices';
import { ColourInput } from '../../ui/ColourInput';
import { RangeInput } from '../../ui/RangeInput';
import { builderComponent } from '../frame/BuilderFrame';
import type { BuilderDefinition, StepProps } from '../frame/definition';
import { recipeStepFor } from '../recipe/RecipeStep';
import { GAME_TOOL_TIERS } from '../toolTiers';
import { defaultBlockConfig, type BlockBuilderConfig } from '../types';
import { modelBlocksOutput } from '../wizard/modelJson';
import { ModelJsonInput, TextureImport, TextureSquare } from '../wizard/widgets';

const CATEGORIES = [
  { value: 'solid', label: 'Bloco Sólido', text: 'Bloco básico sem propriedades especiais' },
  { value: 'transparent', label: 'Transparente', text: 'Vidro, gelo ou blocos translúcidos' },
  { value: 'plant', label: 'Planta', text: 'Flores, arbustos, cogumelos' },
  { value: 'decorative', label: 'Decorativo', text: 'Blocos para decoração' },
  { value: 'functional', label: 'Funcional', text: 'Blocos com funcionalidade especial' },
  { value: 'ore', label: 'Minério', text: 'Minérios que dropam itens' },
];

export const BLOCK_PRESETS = [
  { name: 'Pedra Comum', hardness: 1.5, resistance: 6, toolType: 'pickaxe', toolLevel: 'wood', luminance: 0 },
  { name: 'Madeira', hardness: 2, resistance: 3, toolType: 'axe', toolLevel: 'wood', luminance: 0 },
  { name: 'Vidro', hardness: 0.3, resistance: 0.3, toolType: 'none', toolLevel: 'wood', luminance: 0 },
  { name: 'Obsidiana', hardness: 50, resistance: 1200, toolType: 'pickaxe', toolLevel: 'diamond', luminance: 0 },
  { name: 'Glowstone', hardness: 0.3, resistance: 0.3, toolType: 'none', toolLevel: 'wood', luminance: 15 },
];

const TOOL_TYPES = [
  { value: 'pickaxe', label: 'Picareta' },
  { value: 'axe', label: 'Machado' },
  { value: 'shovel', label: 'Pá' },
];

/** The block's minimum mining level: every game tier but gold. */
const TOOL_LEVELS = GAME_TOOL_TIERS.filter((tier) => tier.value !== 'gold');

const MODEL_TYPES = [
  { value: 'cube', label: 'Cubo', text: 'Bloco padrão 16x16x16' },
  { value: 'cross', label: 'Cruz', text: 'Modelo de planta/flor' },
  { value: 'slab', label: 'Laje', text: 'Meia altura' },
  { value: 'stairs', label: 'Escada', text: 'Bloco de escada' },
  { value: 'fence', label: 'Cerca', text: 'Modelo de cerca' },
  { value: 'wall', label: 'Muro', text: 'Modelo de muro' },
];

const BLOCK_SWATCHES = [
  '#808080',
  '#8B4513',
  '#228B22',
  '#4169E1',
  '#FFD700',
  '#DC143C',
  '#00CED1',
  '#9932CC',
  '#FF8C00',
  '#2F4F4F',
  '#708090',
  '#B8860B',
];

function BlockPhysics({ record, merge }: StepProps<BlockBuilderConfig>) {
  const [presetsOpen, setPresetsOpen] = useState(false);
  return (
    <>
      <Button variant="ghost" aria-expanded={presetsOpen} onClick={() => setPresetsOpen((open) => !open)}>
        Usar preset de bloco vanilla
      </Button>
      {presetsOpen && (
        <div className="builder-presets">
          {BLOCK_PRESETS.map((preset) => (
            <Button
              key={preset.name}
              variant="item"
              onClick={() => {
                merge({
                  hardness: preset.hardness,
                  resistance: preset.resistance,
                  toolType: preset.toolType,
                  toolLevel: preset.toolLevel,
                  luminance: preset.luminance,
                  requiresTool: preset.toolType !== 'none',
                });
                setPresetsOpen(false);
              }}
            >
              {preset.name} Dureza: {preset.hardness}, Resist: {preset.resistance}
            </Button>
          ))}
        </div>
      )}
      <RangeInput
        label="Dureza"
        value={record.hardness}
        min={0}
        max={50}
        step={0.5}
        withNumber
        note="Pedra: 1.5, Obsidiana: 50"
        onChange={(hardness) => merge({ hardness })}
      />
      <RangeInput
        label="Resistencia a Explosao"
        value={record.resistance}
        min={0}
        max={1200}
        withNumber
        note="Pedra: 6, Obsidiana: 1200"
        onChange={(resistance) => merge({ resistance })}
      />
      <Checkbox
        label="Requer Ferramenta"
        text="Bloco so dropa com ferramenta correta"
        checked={record.requiresTool}
        onChange={(on) => merge({ requiresTool: on })}
      />
      {record.requiresTool && (
        <>
          <ChipChoice
            label="Tipo de Ferramenta"
            options={TOOL_TYPES}
            isChosen={(toolType) => record.toolType === toolType}
            onChoose={(toolType) => merge({ toolType })}
          />
          <ChipChoice
            label="Nivel Minimo"
            options={TOOL_LEVELS}
            isChosen={(toolLevel) => record.toolLevel === toolLevel}
            onChoose={(toolLevel) => merge({ toolLevel })}
          />
        </>
      )}
      <RangeInput
        label="Luminosidade"
        value={record.luminance}
        min={0}
        max={15}
        note="0 = sem luz, 15 = luz maxima (glowstone)"
        onChange={(luminance) => merge({ luminance })}
      />
    </>
  );
}

function BlockAppearance({ record, merge }: StepProps<BlockBuilderConfig>) {
  const glow =
    record.luminance > 0
      ? `0 0 ${3 * record.luminance}px ${record.luminance}px rgba(255, 255, 200, ${record.luminance / 15})`
      : undefined;
  return (
    <>
      <CardChoice
        label="Tipo de Modelo"
        caption
        options={MODEL_TYPES}
        value={record.modelType}
        onChoose={(modelType) => merge({ modelType })}
      />
      <ColourInput
        label="Cor Principal da Textura"
        value={record.textureColor}
        onChange={(textureColor) => merge({ textureColor })}
        swatches={BLOCK_SWATCHES}
        swatchesLabel="Cores Rapidas"
      />
      <section className="builder-panel">
        <h4>Preview do Bloco</h4>
        <TextureSquare
          size={128}
          colour={record.textureColor}
          base64={record.textureBase64}
          glow={glow}
          caption={record.modelType === 'cube' ? 'Cubo 16x16x16' : `Modelo: ${record.modelType}`}
        />
      </section>
      <TextureImport value={record} onChange={(patch) => merge(patch)} />
      <ModelJsonInput
        use3DModel={record.use3DModel}
        customModelJson={record.customModelJson}
        subject="para o bloco"
        placeholder='Cole aqui o model JSON 3D do bloco (ex: {"parent":"block/block","elements":[...]})'
        rows={6}
        onChange={(patch) => merge(patch)}
      />
      <Checkbox label="Gravidade" checked={record.hasGravity} onChange={(on) => merge({ hasGravity: on })} />
      <Checkbox label="Inflamavel" checked={record.isFlammable} onChange={(on) => merge({ isFlammable: on })} />
      <Checkbox
        label="Waterloggable"
        checked={record.isWaterloggable}
        onChange={(on) => merge({ isWaterloggable: on })}
      />
      <Checkbox label="Transparente" checked={record.isTransparent} onChange={(on) => merge({ isTransparent: on })} />
    </>
  );
}

const BlockRecipe = recipeStepFor<BlockBuilderConfig>({
  offText: 'Quando desligado, o bloco será criado sem recipe JSON.',
  smeltingLabel: 'Ingrediente (ex: minecraft:cobblestone)',
  smeltingPlaceholder: 'minecraft:cobblestone',
});

export const BLOCK_BUILDER: BuilderDefinition<BlockBuilderConfig> = {
  icon: <Box size={18} />,
  title: 'Criar Novo Bloco',
  testId: 'block-builder',
  defaults: defaultBlockConfig,
  steps: [
    { title: 'Informacoes Basicas', subtitle: 'Defina o nome e categoria do bloco' },
    { title: 'Propriedades Fisicas', subtitle: 'Configure dureza, resistencia e ferramentas', Body: BlockPhysics },
    { title: 'Aparencia e Modelo', subtitle: 'Configure textura e tipo de modelo', Body: BlockAppearance },
    {
      title: 'Receita de Craft',
      subtitle: 'Defina a receita do bloco ou pule esta etapa',
      Body: BlockRecipe,
      bare: true,
    },
    { title: 'Finalizar', subtitle: 'Revise e escolha como gerar o codigo' },
  ],
  stepClassName: 'builder-grid',
  basics: {
    nameLabel: 'Nome do Bloco',
    namePlaceholder: 'Ex: Pedra Magica',
    idInHint: true,
    description: { label: 'Descricao (opcional)', placeholder: 'Uma breve descricao do bloco...', multiline: true },
    category: {
      label: 'Categoria',
      caption: true,
      options: CATEGORIES,
      value: (record) => record.category,
      choose: (record, category) => ({ ...record, category }),
    },
  },
  canForward: (record, step) => step !== 1 || record.name.trim() !== '',
  wizard: { forwardLabel: 'Proximo' },
  output: {
    kind: 'block',
    buttons: {
      place: 'step',
      manualLabel: 'Gerar Codigo Manual',
      extraWishes: {
        label: 'Descreva funcionalidades extras que a IA deve adicionar ao bloco',
        placeholder: 'Ex: Adicione particulas quando quebrado, faca o bloco dropar XP, adicione variantes de cor...',
      },
    },
    blocked: (record) => modelBlocksOutput(record.use3DModel, record.customModelJson),
    preview: (record, { javaPreview }) => javaPreview?.('block', record) ?? '',
    previewTitle: 'Preview do Codigo',
    previewPlaceholder: '// Codigo sera gerado...',
    summary: {
      title: 'Resumo do Bloco',
      className: 'builder-panel',
      listClassName: 'builder-summary',
      rows: (record) => [
        ['Nome:', record.name || '-'],
        ['ID:', record.id || '-'],
        ['Categoria:', CATEGORIES.find((category) => category.value === record.category)?.label],
        ['Dureza:', record.hardness],
        ['Resistencia:', record.resistance],
        ['Luminosidade:', record.luminance],
        ['Modelo:', record.modelType],
      ],
    },
  },
};

export const BlockBuilder = builderComponent(BLOCK_BUILDER);
