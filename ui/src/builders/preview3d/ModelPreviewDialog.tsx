// "Visualizador 3D": a model file of the mod on a unit cube dressed in the textures it names, with an orbit
// camera, a grid and axes. The scene is built when the dialog opens and again only when the model file or the
// set of texture files changes; the toolbar changes the scene in place. Closing takes everything down, so the
// next opening starts from the defaults again.
import { useCallback, useEffect, useMemo, useState, type ReactNode } from 'react';
import { Axis3d, Box, Grid3x3, Layers, RotateCcw, RotateCw, ZoomIn, ZoomOut } from 'lucide-react';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { ZOOM_IN, ZOOM_OUT, fileNameOf, textureSetKey, type PreviewFile } from './model';
import { createPreviewScene, type PreviewScene } from './scene';
import './preview3d.css';

export const PREVIEW_TITLE = 'Visualizador 3D';
export const WEBGL_UNAVAILABLE =
  'Não foi possível iniciar a visualização 3D: o WebGL não está disponível neste computador.';

export interface ModelPreviewDialogProps {
  modelFile: PreviewFile;
  /** The mod's texture files (`modTextureFiles`), in the mod's order. */
  textureFiles: readonly PreviewFile[];
  onClose(): void;
}

type Tone = 'cyan' | 'purple' | 'green' | 'orange';

function Toggle({
  on,
  tone,
  icon,
  onToggle,
  children,
}: {
  on: boolean;
  tone: Tone;
  icon: ReactNode;
  onToggle(): void;
  children: ReactNode;
}) {
  return (
    <Button
      size="sm"
      variant="ghost"
      className="preview3d__toggle"
      data-tone={tone}
      aria-pressed={on}
      icon={icon}
      onClick={onToggle}
    >
      {children}
    </Button>
  );
}

export function ModelPreviewDialog({ modelFile, textureFiles, onClose }: ModelPreviewDialogProps) {
  const [built, setBuilt] = useState<{ scene: PreviewScene | null; failed: boolean }>({ scene: null, failed: false });
  const [grid, setGrid] = useState(true);
  const [axes, setAxes] = useState(true);
  const [wireframe, setWireframe] = useState(false);
  const [autoRotate, setAutoRotate] = useState(false);

  // The same files in a new list keep the scene.
  const texturesKey = textureSetKey(textureFiles);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const textures = useMemo(() => textureFiles, [texturesKey]);
  const { path, content } = modelFile;

  // The scene lives with its view element and its inputs: React runs the cleanup when either goes (StrictMode's
  // trial mount included), then builds the next one.
  const attachScene = useCallback(
    (view: HTMLDivElement | null) => {
      if (!view) return undefined;
      let scene: PreviewScene;
      try {
        scene = createPreviewScene(view, { path, content }, textures);
      } catch (error) {
        console.error('Error creating the 3D renderer:', error);
        setBuilt({ scene: null, failed: true });
        return undefined;
      }
      setBuilt({ scene, failed: false });
      return () => {
        scene.dispose();
        setBuilt({ scene: null, failed: false });
      };
    },
    [path, content, textures],
  );

  const { scene, failed } = built;
  useEffect(() => scene?.setGrid(grid), [scene, grid]);
  useEffect(() => scene?.setAxes(axes), [scene, axes]);
  useEffect(() => scene?.setWireframe(wireframe), [scene, wireframe]);
  useEffect(() => scene?.setAutoRotate(autoRotate), [scene, autoRotate]);

  const statistics = scene?.statistics ?? null;

  return (
    <Dialog
      title={
        <span className="preview3d__title">
          <Box size={16} aria-hidden="true" />
          {PREVIEW_TITLE}
        </span>
      }
      description={<span data-testid="preview3d-file">{fileNameOf(path)}</span>}
      onClose={onClose}
      width="72rem"
      className="preview3d"
      bodyClassName="preview3d__body"
      testId="dialog-preview3d"
    >
      <div className="preview3d__toolbar" data-testid="preview3d-toolbar">
        <div className="preview3d__group">
          <Toggle
            on={autoRotate}
            tone="cyan"
            icon={<RotateCw size={14} aria-hidden="true" />}
            onToggle={() => setAutoRotate(!autoRotate)}
          >
            Auto-Rotação
          </Toggle>
          <Toggle
            on={wireframe}
            tone="purple"
            icon={<Layers size={14} aria-hidden="true" />}
            onToggle={() => setWireframe(!wireframe)}
          >
            Wireframe
          </Toggle>
          <Toggle
            on={grid}
            tone="green"
            icon={<Grid3x3 size={14} aria-hidden="true" />}
            onToggle={() => setGrid(!grid)}
          >
            Grade
          </Toggle>
          <Toggle
            on={axes}
            tone="orange"
            icon={<Axis3d size={14} aria-hidden="true" />}
            onToggle={() => setAxes(!axes)}
          >
            Eixos
          </Toggle>
        </div>
        <div className="preview3d__group">
          <Button
            size="sm"
            variant="ghost"
            label="Zoom In"
            icon={<ZoomIn size={14} aria-hidden="true" />}
            disabled={!scene}
            onClick={() => scene?.zoom(ZOOM_IN)}
          />
          <Button
            size="sm"
            variant="ghost"
            label="Zoom Out"
            icon={<ZoomOut size={14} aria-hidden="true" />}
            disabled={!scene}
            onClick={() => scene?.zoom(ZOOM_OUT)}
          />
          <Button
            size="sm"
            variant="ghost"
            icon={<RotateCcw size={14} aria-hidden="true" />}
            disabled={!scene}
            onClick={() => scene?.resetCamera()}
          >
            Resetar Câmera
          </Button>
        </div>
      </div>
      <div className="preview3d__view" data-testid="preview3d-view">
        {/* The scene's canvas goes here, in an element React leaves alone. */}
        <div className="preview3d__canvas" ref={attachScene} />
        {failed && (
          <p className="preview3d__failure" role="alert" data-testid="preview3d-failure">
            {WEBGL_UNAVAILABLE}
          </p>
        )}
        {statistics && (
          <div className="preview3d__stats" data-testid="preview3d-stats">
            <span>Vértices: {statistics.vertices}</span>
            <span>Faces: {statistics.faces}</span>
            <span>Texturas: {statistics.texturesApplied}</span>
          </div>
        )}
        <div className="preview3d__help" data-testid="preview3d-help">
          <p>
            <strong>Clique e arraste:</strong> Rotacionar
          </p>
          <p>
            <strong>Botão direito:</strong> Pan
          </p>
          <p>
            <strong>Scroll:</strong> Zoom
          </p>
        </div>
      </div>
    </Dialog>
  );
}
