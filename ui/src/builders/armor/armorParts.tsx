// The armour builder's small parts: a bar, the figure of the chosen pieces, a textured swatch's style, and the
// model field's placeholder.
import type { ArmorBuilderConfig, ArmorPiece } from './armorConfig';

export const MODEL_PLACEHOLDER =
  'Ex: { "parent": "minecraft:item/handheld", "textures": { "layer0": "mymod:item/meu_item" } }';

export function Bar({ value, max }: { value: number; max: number }) {
  const share = Math.max(0, Math.min(1, value / max));
  return (
    <span className="armor-bar" aria-hidden="true">
      <span className="armor-bar__fill" style={{ width: `${share * 100}%` }} />
    </span>
  );
}

/** The 80 × 120 figure: each chosen piece in the primary colour, the others dark grey. */
export function ArmorFigure({ pieces, colour }: { pieces: readonly ArmorPiece[]; colour: string }) {
  const fill = (piece: ArmorPiece) => (pieces.includes(piece) ? colour : '#333');
  const stroke = (piece: ArmorPiece) => (pieces.includes(piece) ? colour : '#555');
  return (
    <svg width={80} height={120} viewBox="0 0 80 120" role="img" aria-label="Figura da armadura">
      <ellipse cx={40} cy={14} rx={12} ry={12} fill={fill('helmet')} stroke={stroke('helmet')} />
      <rect x={22} y={28} width={36} height={38} rx={3} fill={fill('chestplate')} stroke={stroke('chestplate')} />
      <rect x={24} y={68} width={32} height={32} rx={2} fill={fill('leggings')} stroke={stroke('leggings')} />
      <rect x={20} y={102} width={16} height={14} rx={2} fill={fill('boots')} stroke={stroke('boots')} />
      <rect x={44} y={102} width={16} height={14} rx={2} fill={fill('boots')} stroke={stroke('boots')} />
    </svg>
  );
}

export function texturedStyle(config: ArmorBuilderConfig) {
  return {
    background: config.primaryColor,
    backgroundImage: config.textureBase64 ? `url(data:image/png;base64,${config.textureBase64})` : undefined,
  };
}
