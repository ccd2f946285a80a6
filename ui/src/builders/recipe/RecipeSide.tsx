// The recipe builder's side column: the JSON preview of the recipe being built (or the last one added), or the
// list of the recipes added so far.
import { Check, Copy, Trash2 } from 'lucide-react';
import { Button } from '../../ui/Button';
import { CodeBlock } from '../../ui/CodeBlock';
import { ItemIcon } from '../catalogue/ItemIcon';
import type { RecipeEntry } from '../output/recipeFiles';

export interface RecipeSideProps {
  preview: boolean;
  copied: boolean;
  entry: RecipeEntry;
  previewed: RecipeEntry | null;
  previewText: string;
  onCopy(): void;
  entries: readonly RecipeEntry[];
  onRemove(index: number): void;
  nameOf(id: string): string;
  iconOf(id: string): string | undefined;
}

export function RecipeSide({
  preview,
  copied,
  entry,
  previewed,
  previewText,
  onCopy: copyPreview,
  entries,
  onRemove,
  nameOf,
  iconOf,
}: RecipeSideProps) {
  return (
    <section className="recipe-builder__side" aria-label={preview ? 'Preview JSON' : 'Receitas Adicionadas'}>
      {preview ? (
        <>
          <div className="recipe-builder__side-head">
            <h3 className="recipe-builder__heading">Preview JSON</h3>
            <Button
              variant="ghost"
              size="sm"
              icon={copied ? <Check size={14} aria-hidden="true" /> : <Copy size={14} aria-hidden="true" />}
              label={copied ? 'Copiado' : 'Copiar JSON'}
              disabled={!previewed}
              onClick={copyPreview}
            />
          </div>
          {previewed === null ? (
            <p className="recipe-builder__none" data-testid="recipe-json-none">
              Coloque um item no resultado para ver o JSON da receita.
            </p>
          ) : (
            <>
              {previewed !== entry && <p className="recipe-builder__none">Última receita adicionada</p>}
              <CodeBlock size="xs" testId="recipe-json">
                {previewText}
              </CodeBlock>
            </>
          )}
        </>
      ) : (
        <>
          <h3 className="recipe-builder__heading">{`Receitas Adicionadas (${entries.length})`}</h3>
          {entries.length === 0 ? (
            <p className="recipe-builder__none">Nenhuma receita adicionada ainda</p>
          ) : (
            <ul className="recipe-builder__added">
              {entries.map((added, index) => (
                <li key={`${added.id}-${index}`} className="recipe-added">
                  <ItemIcon src={iconOf(added.result)} size={24} />
                  <span className="recipe-added__text">
                    <span>{nameOf(added.result)}</span>
                    <span className="recipe-added__meta">{`${added.type} • x${added.resultCount ?? 1}`}</span>
                  </span>
                  <Button
                    variant="ghost-danger"
                    size="xs"
                    className="recipe-added__remove"
                    icon={<Trash2 size={14} aria-hidden="true" />}
                    label="Remover receita"
                    onClick={() => onRemove(index)}
                  />
                </li>
              ))}
            </ul>
          )}
        </>
      )}
    </section>
  );
}
