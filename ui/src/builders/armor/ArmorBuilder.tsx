// The armor builder: a player set of up to four pieces or a single horse armor, in four steps.
import { Shield } from 'lucide-react';
import { builderComponent } from '../frame/BuilderFrame';
import type { BuilderDefinition } from '../frame/definition';
import {
  armorCanForward,
  defaultArmorConfig,
  materialRow,
  totalProtection,
  withAllowedMaterial,
  withName,
  type ArmorBuilderConfig,
} from './armorConfig';
import { ArmorFinishStep } from './ArmorFinishStep';
import { ArmorMaterialStep } from './ArmorMaterialStep';
import { armorPreview } from './armorPreview';
import { ArmorSpecialsStep } from './ArmorSpecialsStep';
import { ArmorTargetStep } from './ArmorTargetStep';
import './armor.css';

export const ARMOR_BUILDER: BuilderDefinition<ArmorBuilderConfig> = {
  icon: <Shield size={18} aria-hidden="true" />,
  title: 'Criar Armadura',
  testId: 'armor-builder',
  defaults: (version) => withAllowedMaterial(defaultArmorConfig(), version),
  // A version change re-runs the material gate.
  correct: (record, version) => {
    const allowed = withAllowedMaterial(record, version);
    return allowed === record ? null : allowed;
  },
  steps: [
    { title: 'Informações Básicas', subtitle: 'Nome do set e quais peças criar', Body: ArmorTargetStep },
    { title: 'Material e Estatísticas', subtitle: 'Escolha o tier ou customize', Body: ArmorMaterialStep },
    { title: 'Propriedades Especiais', subtitle: 'Bonus de set e habilidades', Body: ArmorSpecialsStep },
    { title: 'Finalizar', subtitle: 'Receita e preview do código', Body: ArmorFinishStep },
  ],
  stepClassName: 'armor-step',
  basics: {
    nameLabel: 'Nome do Set',
    namePlaceholder: 'Ex: Armadura de Cristal',
    rename: withName,
    nameNote: (record) => <p className="armor-id" data-testid="armor-id">{`ID base: ${record.id}`}</p>,
  },
  canForward: armorCanForward,
  wizard: { cancelLabel: 'Cancelar' },
  output: {
    kind: 'armor',
    buttons: { place: 'footer' },
    blocked: (record) => !armorCanForward(record),
    // A horse armour's preview is the file the manual road writes (its package and mapping); a player set is
    // written by the AI, so its preview is an outline of that code.
    preview: (record, { loader, version, project, javaPreview }) =>
      javaPreview?.('armor', record) || armorPreview(record, loader, version, project),
    summary: {
      title: 'Resumo do Set',
      className: 'armor-set-summary',
      listClassName: 'armor-summary',
      rowClassName: 'armor-summary__row',
      testId: 'armor-summary',
      rows: (record) => {
        const horse = record.armorTarget === 'horse';
        return [
          ['Nome:', record.name || '-'],
          ['Peças:', horse ? '1 (cavalo)' : String(record.pieces.length)],
          ['Tipo:', horse ? 'Cavalo' : 'Jogador'],
          ['Material:', materialRow(record.material)?.label ?? record.material],
          ['Proteção:', String(horse ? record.horseProtection : totalProtection(record))],
          ['Bonus de Set:', !horse && record.hasSetBonus ? 'Sim' : 'Não'],
          ['Textura PNG:', record.textureBase64 ? 'Importada' : 'Cor base'],
          ['Modelo 3D:', record.use3DModel ? 'Sim' : 'Não'],
        ];
      },
    },
  },
};

export const ArmorBuilder = builderComponent(ARMOR_BUILDER);
