// The dialog's life around its scene: built once per model and texture set, changed in place by the toolbar,
// taken down on close (StrictMode's second run included); and where WebGL is missing, as in jsdom, the dialog
// says so and stays usable.
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ModelPreviewDialog, WEBGL_UNAVAILABLE } from './ModelPreviewDialog';
import type { PreviewFile } from './model';
import type { PreviewScene } from './scene';

const real = vi.hoisted(() => ({ scene: true }));
const made: Array<{ scene: PreviewScene; view: HTMLElement; model: PreviewFile; textures: readonly PreviewFile[] }> =
  [];

vi.mock('./scene', async (importOriginal) => {
  const original = await importOriginal<typeof import('./scene')>();
  return {
    ...original,
    createPreviewScene: (view: HTMLElement, model: PreviewFile, textures: readonly PreviewFile[]) => {
      if (real.scene) return original.createPreviewScene(view, model, textures);
      const scene: PreviewScene = {
        statistics: { vertices: 24, faces: 12, texturesApplied: 1 },
        setGrid: vi.fn(),
        setAxes: vi.fn(),
        setWireframe: vi.fn(),
        setAutoRotate: vi.fn(),
        zoom: vi.fn(),
        resetCamera: vi.fn(),
        dispose: vi.fn(),
      };
      made.push({ scene, view, model, textures });
      return scene;
    },
  };
});

const MODEL = {
  path: 'src/main/resources/assets/mymod/models/block/ruby.json',
  content: '{"parent":"minecraft:block/cube_all","textures":{"all":"mymod:block/ruby"}}',
};
const RUBY = { path: 'src/main/resources/assets/mymod/textures/block/ruby.png', content: 'UlVCWQ==' };

afterEach(() => {
  cleanup();
  made.length = 0;
  vi.restoreAllMocks();
});

describe('the 3D preview with a scene', () => {
  beforeEach(() => {
    real.scene = false;
  });

  it('changes the scene in place from the toolbar and takes it down on close', () => {
    const onClose = vi.fn();
    const { rerender, unmount } = render(
      <ModelPreviewDialog modelFile={MODEL} textureFiles={[RUBY]} onClose={onClose} />,
    );
    expect(made).toHaveLength(1);
    const [{ scene, model, textures }] = made;
    expect(model).toEqual(MODEL);
    expect(textures).toEqual([RUBY]);
    expect(screen.getByTestId('preview3d-file').textContent).toBe('ruby.json');
    expect(screen.getByRole('dialog', { name: 'Visualizador 3D' })).toBeTruthy();
    // Grid and axes start on, wireframe and auto-rotation off.
    expect(scene.setGrid).toHaveBeenLastCalledWith(true);
    expect(scene.setAxes).toHaveBeenLastCalledWith(true);
    expect(scene.setWireframe).toHaveBeenLastCalledWith(false);
    expect(scene.setAutoRotate).toHaveBeenLastCalledWith(false);

    const toggles: Array<[string, keyof PreviewScene, boolean]> = [
      ['Auto-Rotação', 'setAutoRotate', true],
      ['Wireframe', 'setWireframe', true],
      ['Grade', 'setGrid', false],
      ['Eixos', 'setAxes', false],
    ];
    for (const [name, method, now] of toggles) {
      const button = screen.getByRole('button', { name });
      act(() => fireEvent.click(button));
      expect(scene[method]).toHaveBeenLastCalledWith(now);
      expect(button.getAttribute('aria-pressed')).toBe(String(now));
    }
    act(() => fireEvent.click(screen.getByRole('button', { name: 'Zoom In' })));
    act(() => fireEvent.click(screen.getByRole('button', { name: 'Zoom Out' })));
    expect(vi.mocked(scene.zoom).mock.calls).toEqual([[0.8], [1.2]]);
    act(() => fireEvent.click(screen.getByRole('button', { name: 'Resetar Câmera' })));
    expect(scene.resetCamera).toHaveBeenCalledOnce();

    // A new list with the same files keeps the scene; a changed model builds a new one with the toggles as set.
    rerender(<ModelPreviewDialog modelFile={{ ...MODEL }} textureFiles={[{ ...RUBY }]} onClose={onClose} />);
    expect(made).toHaveLength(1);
    expect(scene.dispose).not.toHaveBeenCalled();
    rerender(
      <ModelPreviewDialog modelFile={{ ...MODEL, content: '{}' }} textureFiles={[{ ...RUBY }]} onClose={onClose} />,
    );
    expect(made).toHaveLength(2);
    expect(scene.dispose).toHaveBeenCalledOnce();
    expect(made[1].scene.setGrid).toHaveBeenLastCalledWith(false);
    expect(made[1].scene.setWireframe).toHaveBeenLastCalledWith(true);

    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Fechar' }));
    expect(onClose).toHaveBeenCalledOnce();
    unmount();
    expect(made[1].scene.dispose).toHaveBeenCalledOnce();
  });

  it("disposes StrictMode's first scene and keeps only the second", () => {
    const { unmount } = render(
      <StrictMode>
        <ModelPreviewDialog modelFile={MODEL} textureFiles={[RUBY]} onClose={() => {}} />
      </StrictMode>,
    );
    expect(made).toHaveLength(2);
    const live = made.filter((entry) => vi.mocked(entry.scene.dispose).mock.calls.length === 0);
    expect(live).toHaveLength(1);
    expect(screen.getByTestId('preview3d-stats').textContent).toBe('Vértices: 24Faces: 12Texturas: 1');
    unmount();
    expect(made.every((entry) => vi.mocked(entry.scene.dispose).mock.calls.length === 1)).toBe(true);
  });
});

describe('the 3D preview without WebGL', () => {
  beforeEach(() => {
    real.scene = true;
  });

  it('says the view cannot start, logs why, and still closes', () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    // No context of any kind, as where WebGL is switched off.
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    const onClose = vi.fn();
    render(<ModelPreviewDialog modelFile={MODEL} textureFiles={[RUBY]} onClose={onClose} />);
    expect(screen.getByRole('alert').textContent).toBe(WEBGL_UNAVAILABLE);
    expect(logged.mock.calls.some(([first]) => first === 'Error creating the 3D renderer:')).toBe(true);
    expect(document.querySelector('canvas')).toBeNull();
    expect(screen.queryByTestId('preview3d-stats')).toBeNull();
    expect((screen.getByRole('button', { name: 'Zoom In' }) as HTMLButtonElement).disabled).toBe(true);
    act(() => {
      fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    });
    expect(onClose).toHaveBeenCalledOnce();
  });
});
