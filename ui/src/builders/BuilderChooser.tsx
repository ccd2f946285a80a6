// The builder chooser: one tile per builder, gated by the game version; the chosen builder opens in its
// place and hands its record back through `onGenerateFromVisual`.
import { useState, type ReactNode } from 'react';
import { Box, FlaskConical, Hammer, Package, Shield, Sparkles, Sword, Terminal, Users } from 'lucide-react';
import { Button } from '../ui/Button';
import { Dialog } from '../ui/Dialog';
import { builderAvailability } from '../mod/versions';
import { BUILDER_TILES, BUILDERS, type BuilderTile } from './registry';
import type {
  BuilderKind,
  BuilderModItem,
  BuilderOutputKind,
  GenerationMode,
  JavaPreview,
  PreviewProject,
} from './types';
import './builders.css';

const TILE_ICONS: Record<BuilderKind, ReactNode> = {
  item: <Package size={22} />,
  block: <Box size={22} />,
  tool: <Hammer size={22} />,
  weapon: <Sword size={22} />,
  armor: <Shield size={22} />,
  recipe: <FlaskConical size={22} />,
  entity: <Users size={22} />,
  command: <Terminal size={22} />,
};

/**
 * `onGenerateFromVisual(kind, config, mode)` receives every builder's output; `modItems` and `modId` go to
 * the recipe builder only; `onSwitchToPrompt` is the "Criar com Prompt IA" button.
 */
export interface BuilderChooserProps {
  onClose(): void;
  /**
   * Answers (or promises) false when the output was refused or declined: the builder then stays open with
   * what was typed.
   */
  onGenerateFromVisual(
    kind: BuilderOutputKind,
    config: unknown,
    mode: GenerationMode,
  ): boolean | void | Promise<boolean | void>;
  onSwitchToPrompt(): void;
  loader: string;
  version: string;
  modItems?: readonly BuilderModItem[];
  modId?: string;
  javaPreview?: JavaPreview;
  project?: PreviewProject;
}

export function BuilderChooser({
  onClose,
  onGenerateFromVisual,
  onSwitchToPrompt,
  loader,
  version,
  modItems = [],
  modId = 'mymod',
  javaPreview,
  project,
}: BuilderChooserProps) {
  const [open, setOpen] = useState<BuilderTile | null>(null);

  if (open) {
    const Builder = BUILDERS[open.id];
    const props = {
      loader,
      version,
      modItems,
      modId,
      javaPreview,
      project,
      onClose: () => setOpen(null),
      onGenerate: (config: unknown, mode: GenerationMode) => {
        const accepted = onGenerateFromVisual(open.kind, config, mode);
        if (accepted instanceof Promise) {
          void accepted.then((answer) => {
            if (answer !== false) setOpen(null);
          });
        } else if (accepted !== false) {
          setOpen(null);
        }
      },
    };
    // The builder is keyed by its tile so that another tile always starts from the defaults.
    return <Builder key={open.id} {...props} />;
  }

  const subtitle = `Crie mods ${loader} ${version} com interface visual${
    modItems.length > 0 ? ` • ${modItems.length} itens do mod` : ''
  }`;
  return (
    <Dialog
      title="Construtor Visual"
      description={subtitle}
      onClose={onClose}
      width={880}
      testId="builder-chooser"
      className="builder-chooser"
      footer={
        <div className="builder-chooser__footer">
          <span>Modo Visual: Controle total sobre cada propriedade</span>
          <span>Modo IA: Mais rapido, mais criativo</span>
        </div>
      }
    >
      <p className="builder-chooser__guide">
        Guia por versão ativo: opções incompatíveis ficam bloqueadas automaticamente.
      </p>
      <div className="builder-chooser__tiles">
        {BUILDER_TILES.map((tile) => {
          const availability = builderAvailability(tile.id, version);
          return (
            <Button
              key={tile.id}
              variant="item"
              className="builder-chooser__tile"
              disabled={!availability.supported}
              data-testid={`builder-tile-${tile.id}`}
              onClick={() => setOpen(tile)}
            >
              <span
                className="builder-chooser__icon"
                style={{ background: `linear-gradient(135deg, ${tile.gradient[0]}, ${tile.gradient[1]})` }}
              >
                {TILE_ICONS[tile.id]}
              </span>
              <span className="builder-chooser__text">
                <strong>{tile.label}</strong>
                <small>{tile.description}</small>
                {!availability.supported && <em className="builder-chooser__gate">{availability.message}</em>}
              </span>
            </Button>
          );
        })}
      </div>
      <div className="builder-chooser__divider">
        <span>ou</span>
      </div>
      <Button className="builder-chooser__prompt" onClick={onSwitchToPrompt} icon={<Sparkles size={18} />}>
        <strong>Criar com Prompt IA</strong>
        <small>Descreva o que voce quer e a IA cria tudo automaticamente</small>
      </Button>
    </Dialog>
  );
}
