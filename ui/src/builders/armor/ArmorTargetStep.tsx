// The armour builder's first step: a player set (its pieces) or a horse armour.
import { Checkbox } from '../../ui/Checkbox';
import { TextCard } from '../../ui/Choices';
import type { StepProps } from '../frame/definition';
import { PIECES, withTarget, type ArmorBuilderConfig, type ArmorPiece } from './armorConfig';
import { ArmorFigure, texturedStyle } from './armorParts';

export function ArmorTargetStep({ record, merge, change }: StepProps<ArmorBuilderConfig>) {
  const horse = record.armorTarget === 'horse';
  const togglePiece = (piece: ArmorPiece) =>
    merge((old) => ({
      pieces: old.pieces.includes(piece)
        ? old.pieces.filter((candidate) => candidate !== piece)
        : PIECES.map((row) => row.id).filter((id) => id === piece || old.pieces.includes(id)),
    }));
  return (
    <>
      <fieldset className="armor-cards">
        <legend>Tipo de Armadura</legend>
        {(
          [
            ['player', 'Armadura de Jogador', 'Set com capacete, peitoral, calça e botas'],
            ['horse', 'Armadura de Cavalo', 'Peça única para equipar no cavalo'],
          ] as const
        ).map(([target, label, text]) => (
          <TextCard
            key={target}
            label={label}
            text={text}
            active={record.armorTarget === target}
            onClick={() => change((old) => withTarget(old, target))}
          />
        ))}
      </fieldset>
      {horse ? (
        <div className="armor-horse">
          <p>Armadura de cavalo usa item único e não precisa selecionar peças.</p>
          <span className="armor-plate" style={texturedStyle(record)} />
        </div>
      ) : (
        <div className="armor-pieces">
          <fieldset className="armor-pieces__list">
            <legend>Peças do Set</legend>
            {PIECES.map((piece) => (
              <Checkbox
                key={piece.id}
                label={piece.label}
                checked={record.pieces.includes(piece.id)}
                onChange={() => togglePiece(piece.id)}
              />
            ))}
            <p>{`${record.pieces.length} peças selecionadas`}</p>
          </fieldset>
          <ArmorFigure pieces={record.pieces} colour={record.primaryColor} />
        </div>
      )}
    </>
  );
}
