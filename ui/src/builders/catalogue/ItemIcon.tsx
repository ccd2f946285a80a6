import { useState, type MouseEvent } from 'react';
import { Package } from 'lucide-react';
import './catalogue.css';

export const ICON_CREDIT = 'Ícones dos itens: Minecraft Wiki (minecraft.wiki), a wiki pública do jogo.';

function suppress(event: MouseEvent) {
  event.preventDefault();
}

/** The generic item glyph, drawn where an item has no icon or its icon failed to load. */
export function ItemGlyph({ size = 24 }: { size?: number }) {
  return (
    <span className="item-icon item-icon--glyph" style={{ width: size, height: size }} data-testid="item-glyph">
      <Package size={Math.round(size * 0.75)} aria-hidden="true" />
    </span>
  );
}

/** An item's icon: loaded lazily, drawn pixelated, sent without a referrer; the glyph when it has none or fails. */
export function ItemIcon({ src, size = 24 }: { src: string | undefined; size?: number }) {
  const [failedSrc, setFailedSrc] = useState<string | null>(null);
  if (!src || failedSrc === src) return <ItemGlyph size={size} />;
  return (
    <img
      className="item-icon"
      src={src}
      alt=""
      width={size}
      height={size}
      loading="lazy"
      referrerPolicy="no-referrer"
      draggable={false}
      onContextMenu={suppress}
      onError={() => setFailedSrc(src)}
    />
  );
}

export function IconCredit() {
  return <p className="item-icon-credit">{ICON_CREDIT}</p>;
}
