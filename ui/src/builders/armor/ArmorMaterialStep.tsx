// The armour builder's material and statistics.
import type { ArmorMaterial } from '../../mod/versions';
import { Button } from '../../ui/Button';
import { RangeInput } from '../../ui/RangeInput';
import { itemIconUrl } from '../catalogue/catalogue';
import { ItemIcon } from '../catalogue/ItemIcon';
import type { StepProps } from '../frame/definition';
import {
  MATERIALS,
  PIECES,
  materialRefusal,
  totalProtection,
  withMaterial,
  type ArmorBuilderConfig,
} from './armorConfig';
import { Bar } from './armorParts';

export function ArmorMaterialStep({ record, merge, change, context: { version } }: StepProps<ArmorBuilderConfig>) {
  const horse = record.armorTarget === 'horse';
  const custom = record.material === 'custom';
  const total = totalProtection(record);
  return (
    <>
      <div className="armor-materials" role="group" aria-label="Material">
        {MATERIALS.map((material) => {
          const refusal = materialRefusal(material.id, version);
          return (
            <Button
              key={material.id}
              active={record.material === material.id}
              disabled={refusal !== null}
              title={refusal ?? undefined}
              data-material={material.id}
              style={{ background: `color-mix(in srgb, ${material.colour} 20%, transparent)` }}
              onClick={() => change((old) => withMaterial(old, material.id as ArmorMaterial))}
            >
              {material.iconItem ? (
                <ItemIcon src={itemIconUrl(material.iconItem)} size={20} />
              ) : (
                <span className="armor-swatch" style={{ background: material.colour }} />
              )}
              {material.label}
            </Button>
          );
        })}
      </div>
      {horse ? (
        <>
          <RangeInput
            className="armor-range"
            label="Proteção da Armadura de Cavalo"
            value={record.horseProtection}
            min={1}
            max={20}
            onChange={(horseProtection) => merge({ horseProtection })}
          />
          <p className="armor-note">Referência vanilla: ferro 5, ouro 7, diamante 11.</p>
        </>
      ) : (
        <section className="armor-protection">
          <h4>Proteção por Peça</h4>
          {PIECES.filter((piece) => record.pieces.includes(piece.id)).map((piece) => (
            <div key={piece.id} className="armor-protection__row">
              <span>{piece.label}</span>
              <Bar value={record.protection[piece.id]} max={8} />
              {custom ? (
                <input
                  type="number"
                  min={0}
                  max={8}
                  aria-label={`Proteção ${piece.label}`}
                  value={record.protection[piece.id]}
                  onChange={(event) => {
                    const value = Math.max(0, Math.min(8, Number(event.currentTarget.value) || 0));
                    merge((old) => ({ protection: { ...old.protection, [piece.id]: value } }));
                  }}
                />
              ) : (
                <output>{record.protection[piece.id]}</output>
              )}
            </div>
          ))}
          <div className="armor-protection__row">
            <span>Proteção Total</span>
            <Bar value={total} max={20} />
            <output data-testid="armor-total">{`${total} / 20`}</output>
          </div>
        </section>
      )}
      <section className="armor-stats">
        <h4>Resistência</h4>
        <RangeInput
          className="armor-range"
          label="Dureza"
          value={record.toughness}
          min={0}
          max={5}
          step={0.5}
          disabled={!custom}
          onChange={(toughness) => merge({ toughness })}
        />
        <RangeInput
          className="armor-range"
          label="Resist. Knockback"
          value={record.knockbackResistance}
          min={0}
          max={0.3}
          step={0.05}
          disabled={!custom}
          onChange={(knockbackResistance) => merge({ knockbackResistance })}
        />
        <h4>Durabilidade</h4>
        <RangeInput
          className="armor-range"
          label="Multiplicador"
          value={record.durabilityMultiplier}
          min={5}
          max={50}
          shown={`x${record.durabilityMultiplier}`}
          disabled={!custom}
          onChange={(durabilityMultiplier) => merge({ durabilityMultiplier })}
        />
        <RangeInput
          className="armor-range"
          label="Encantabilidade"
          value={record.enchantability}
          min={1}
          max={30}
          disabled={!custom}
          onChange={(enchantability) => merge({ enchantability })}
        />
      </section>
    </>
  );
}
