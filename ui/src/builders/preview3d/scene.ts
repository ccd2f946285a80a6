// The preview's three.js scene in a view element: built once for a model file and its textures, changed in
// place by the toolbar (nothing is rebuilt for a toggle), and taken down whole by `dispose` — the render loop,
// the resize listener, the canvas, the renderer and every geometry, material and texture it made.
import {
  AmbientLight,
  AxesHelper,
  Box3,
  BoxGeometry,
  Color,
  DirectionalLight,
  GridHelper,
  HemisphereLight,
  Mesh,
  MeshStandardMaterial,
  NearestFilter,
  PerspectiveCamera,
  Scene,
  SRGBColorSpace,
  TextureLoader,
  WebGLRenderer,
  type Texture,
} from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import {
  FALLBACK_COLOR,
  FALLBACK_METALNESS,
  FALLBACK_ROUGHNESS,
  FIELD_OF_VIEW,
  HOME_POSITION,
  boxSize,
  fitCamera,
  meshMaterial,
  modelStatistics,
  resolveModelTextures,
  textureDataUrl,
  zoomedPosition,
  type PreviewFile,
  type PreviewStatistics,
} from './model';

export const BACKGROUND = 0x1a1a1a;
export const GRID_NAME = 'grid';
export const AXES_NAME = 'axes';

export interface PreviewScene {
  /** Absent when the model did not parse. */
  statistics: PreviewStatistics | null;
  setGrid(shown: boolean): void;
  setAxes(shown: boolean): void;
  setWireframe(on: boolean): void;
  setAutoRotate(on: boolean): void;
  zoom(factor: number): void;
  resetCamera(): void;
  dispose(): void;
}

function viewSize(view: HTMLElement): { width: number; height: number } {
  return { width: Math.max(1, view.clientWidth), height: Math.max(1, view.clientHeight) };
}

/** Builds the scene in `view`. Throws when the WebGL renderer cannot be created (nothing is left behind then). */
export function createPreviewScene(
  view: HTMLElement,
  modelFile: PreviewFile,
  textureFiles: readonly PreviewFile[],
): PreviewScene {
  const { width, height } = viewSize(view);
  const renderer = new WebGLRenderer({ antialias: true });
  renderer.setSize(width, height);
  renderer.setPixelRatio(window.devicePixelRatio);
  view.appendChild(renderer.domElement);

  const scene = new Scene();
  scene.background = new Color(BACKGROUND);
  const camera = new PerspectiveCamera(FIELD_OF_VIEW, width / height, 0.1, 1000);
  camera.position.set(HOME_POSITION.x, HOME_POSITION.y, HOME_POSITION.z);

  const controls = new OrbitControls(camera, renderer.domElement);
  controls.enableDamping = true;
  controls.dampingFactor = 0.05;
  controls.autoRotateSpeed = 2;

  scene.add(new AmbientLight(0xffffff, 0.5));
  const key = new DirectionalLight(0xffffff, 0.8);
  key.position.set(5, 10, 5);
  scene.add(key);
  const fill = new DirectionalLight(0xffffff, 0.3);
  fill.position.set(-5, -10, -5);
  scene.add(fill);
  scene.add(new HemisphereLight(0xffffff, 0x444444, 0.6));

  const grid = new GridHelper(10, 10, 0x444444, 0x222222);
  grid.name = GRID_NAME;
  scene.add(grid);
  const axes = new AxesHelper(2);
  axes.name = AXES_NAME;
  scene.add(axes);

  const textures: Texture[] = [];
  const materials: MeshStandardMaterial[] = [];
  let geometry: BoxGeometry | null = null;
  let statistics: PreviewStatistics | null = null;

  const resolution = resolveModelTextures(modelFile.content, textureFiles);
  if (!resolution.ok) {
    console.error('Error parsing model:', resolution.error);
  } else {
    const loader = new TextureLoader();
    for (const match of resolution.textures) {
      try {
        const texture = loader.load(textureDataUrl(match.file));
        // Block and item textures are pixel art: sharp texels, colours as authored.
        texture.colorSpace = SRGBColorSpace;
        texture.magFilter = NearestFilter;
        texture.minFilter = NearestFilter;
        texture.generateMipmaps = false;
        textures.push(texture);
        // A flat item's sprite is cut out by its transparent texels, as the game draws it.
        const cutOut = resolution.shape === 'flat' ? { transparent: true, alphaTest: 0.1 } : {};
        materials.push(new MeshStandardMaterial({ map: texture, ...cutOut }));
      } catch (error) {
        console.error('Error loading texture:', error);
      }
    }
    // A flat item is its first layer seen from both sides; further layers are tints the preview leaves out.
    if (resolution.shape === 'flat') materials.splice(1).forEach((material) => material.dispose());
    const applied = materials.length;
    if (materials.length === 0) {
      materials.push(
        new MeshStandardMaterial({
          color: FALLBACK_COLOR,
          roughness: FALLBACK_ROUGHNESS,
          metalness: FALLBACK_METALNESS,
        }),
      );
    }
    geometry = new BoxGeometry(...boxSize(resolution.shape));
    const mesh = new Mesh(geometry, meshMaterial(materials));
    scene.add(mesh);
    const fit = fitCamera(new Box3().setFromObject(mesh));
    camera.position.copy(fit.position);
    camera.lookAt(fit.target);
    controls.target.copy(fit.target);
    statistics = modelStatistics(geometry, applied);
  }
  controls.update();

  const onResize = () => {
    const size = viewSize(view);
    camera.aspect = size.width / size.height;
    camera.updateProjectionMatrix();
    renderer.setSize(size.width, size.height);
  };
  window.addEventListener('resize', onResize);

  let frame = 0;
  const draw = () => {
    frame = requestAnimationFrame(draw);
    controls.update();
    renderer.render(scene, camera);
  };
  frame = requestAnimationFrame(draw);

  const show = (name: string, shown: boolean) => {
    const object = scene.getObjectByName(name);
    if (object) object.visible = shown;
  };

  return {
    statistics,
    setGrid: (shown) => show(GRID_NAME, shown),
    setAxes: (shown) => show(AXES_NAME, shown),
    setWireframe(on) {
      for (const material of materials) material.wireframe = on;
    },
    setAutoRotate(on) {
      controls.autoRotate = on;
    },
    zoom(factor) {
      camera.position.copy(zoomedPosition(camera.position, factor));
    },
    resetCamera() {
      camera.position.set(HOME_POSITION.x, HOME_POSITION.y, HOME_POSITION.z);
      controls.target.set(0, 0, 0);
      camera.lookAt(0, 0, 0);
      controls.update();
    },
    dispose() {
      cancelAnimationFrame(frame);
      window.removeEventListener('resize', onResize);
      controls.dispose();
      geometry?.dispose();
      for (const material of materials) material.dispose();
      for (const texture of textures) texture.dispose();
      grid.geometry.dispose();
      grid.material.dispose();
      axes.dispose();
      renderer.dispose();
      // Gives the context back now rather than whenever the engine collects it: the engine keeps only a few.
      renderer.forceContextLoss();
      renderer.domElement.remove();
    },
  };
}
