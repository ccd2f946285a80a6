// The shell's side of the visual builders: the chooser while its dialog flag is set, and the port through which
// the builders' output reads the workspace and changes the current mod, the prompt and the pending assets.
import { errorMessage } from '../lib/errors';
import { useMemo } from 'react';
import { effectiveMappingProfile } from '../build/mapping';
import { BuilderChooser } from '../builders/BuilderChooser';
import { generateFromVisualBuilder, manualJavaPreview, previewProject } from '../builders/output/generate';
import type { BuilderOutputPort } from '../builders/output/ports';
import { listModItems } from '../mod/files';
import { dispatch } from '../lib/store';
import { builderResultShown } from '../generation/actions';
import { useDialogOpen, useShell, useShellServices, type ShellServices } from './context';
import { pageQuestions } from './operations';

export function createBuilderOutputPort(services: ShellServices): BuilderOutputPort {
  const { store, ops, generation } = services;
  return {
    get: () => {
      const state = store.getState();
      return { details: state.details, gameVersion: state.gameVersion, loader: state.loader, mod: state.mod };
    },
    closeChooser: () => services.closeDialog('builderChooser'),
    pushToast: ops.pushToast,
    appendActivity: (line) => ops.appendActivity(line),
    mappingProfile: effectiveMappingProfile,
    showManualResult: (mod, selected) => {
      dispatch(store, builderResultShown, mod, selected);
      // Selecting through the generation area also shows the editor on a narrow window.
      if (selected) generation.selectFile(selected);
    },
    setPrompt: (prompt) => generation.setPrompt(prompt),
    confirm: (question) => pageQuestions.confirm(question),
    setPendingAssets: (pending) => generation.holdVisualAssets(pending),
    startGeneration: () => void generation.generate(),
  };
}

export function BuilderHost() {
  // The chooser reads the whole mod (its items, its mapping through the pre-validation): it is made only while
  // it shows, never on every key typed into the editor behind it.
  const open = useDialogOpen('builderChooser');
  return open ? <BuilderChooserOpen /> : null;
}

function BuilderChooserOpen() {
  const services = useShellServices();
  const loader = useShell((s) => s.loader);
  const version = useShell((s) => s.gameVersion);
  const mod = useShell((s) => s.mod);
  const details = useShell((s) => s.details);
  const modItems = useMemo(() => listModItems(mod), [mod]);
  const port = useMemo(() => createBuilderOutputPort(services), [services]);
  const project = useMemo(
    () => previewProject({ details, gameVersion: version, loader, mod }, effectiveMappingProfile),
    [details, version, loader, mod],
  );
  return (
    <BuilderChooser
      loader={loader}
      version={version}
      modItems={modItems}
      modId={mod?.modid || 'mymod'}
      javaPreview={(kind, config) => manualJavaPreview(port, kind, config)}
      project={project}
      onClose={() => services.closeDialog('builderChooser')}
      onSwitchToPrompt={() => services.closeDialog('builderChooser')}
      onGenerateFromVisual={(kind, config, mode) =>
        generateFromVisualBuilder(port, kind, config, mode).catch((error: unknown) => {
          const text = errorMessage(error) || String(error);
          services.ops.pushToast(text, 'error');
          services.ops.appendActivity(`❌ Construtor Visual: ${text}`);
          return false;
        })
      }
    />
  );
}
