// The armour builder's set bonus, glint and colours.
import { Button } from '../../ui/Button';
import { Checkbox } from '../../ui/Checkbox';
import { ColourInput } from '../../ui/ColourInput';
import { Field } from '../../ui/Field';
import type { StepProps } from '../frame/definition';
import { FireAndGlint } from '../wizard/widgets';
import { SET_BONUS_EFFECTS, type ArmorBuilderConfig } from './armorConfig';

export function ArmorSpecialsStep({ record, merge }: StepProps<ArmorBuilderConfig>) {
  const horse = record.armorTarget === 'horse';
  return (
    <>
      <FireAndGlint value={record} glintText="Efeito visual" onChange={(patch) => merge(patch)} />
      {!horse && (
        <section className="armor-bonus">
          <Checkbox
            label="Bonus de Set Completo"
            text="Efeito ao usar múltiplas peças"
            checked={record.hasSetBonus}
            onChange={(hasSetBonus) => merge({ hasSetBonus })}
          />
          {record.hasSetBonus && (
            <>
              <Field label="Efeito">
                <select
                  value={record.setBonus.effect}
                  onChange={(event) => {
                    const effect = event.currentTarget.value;
                    merge((old) => ({ setBonus: { ...old.setBonus, effect } }));
                  }}
                >
                  {SET_BONUS_EFFECTS.map((effect) => (
                    <option key={effect.id} value={effect.id}>
                      {effect.label}
                    </option>
                  ))}
                </select>
              </Field>
              <Field label="Nível (0-4)">
                <input
                  type="number"
                  min={0}
                  max={4}
                  value={record.setBonus.amplifier}
                  onChange={(event) => {
                    const amplifier = Math.max(0, Math.min(4, Math.floor(Number(event.currentTarget.value) || 0)));
                    merge((old) => ({ setBonus: { ...old.setBonus, amplifier } }));
                  }}
                />
              </Field>
              <div className="armor-min-pieces" role="group" aria-label="Peças Mínimas">
                <span>Peças Mínimas</span>
                {[2, 3, 4].map((minPieces) => (
                  <Button
                    key={minPieces}
                    size="sm"
                    active={record.setBonus.minPieces === minPieces}
                    onClick={() => merge((old) => ({ setBonus: { ...old.setBonus, minPieces } }))}
                  >
                    {`${minPieces} peças`}
                  </Button>
                ))}
              </div>
            </>
          )}
        </section>
      )}
      <section className="armor-look">
        <h4>Aparência</h4>
        <ColourInput
          label="Cor Primária"
          value={record.primaryColor}
          onChange={(primaryColor) => merge({ primaryColor })}
        />
        <ColourInput
          label="Cor Secundária"
          value={record.secondaryColor}
          onChange={(secondaryColor) => merge({ secondaryColor })}
        />
      </section>
    </>
  );
}
