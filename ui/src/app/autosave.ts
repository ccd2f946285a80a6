// The shell's autosave: 1,500 ms after the last change of what it saves (the mod, the generation form and the
// project's interface state), the current project is saved (desktop) or the session written to browser
// storage (web). Saves go out one after another, each with the state of its moment, so the folder always ends
// with the newest edit even when a save is slower than the next change.
import type { DesktopLocalProjectManifest } from '../bridge/records';
import { listLocalSnapshots, saveLocalProject } from '../projects/localProjects';
import { AUTOSAVE_DELAY_MS, autosaveSession, type AutosaveInput } from '../stores/sessionState';
import { dispatch } from '../lib/store';
import { adoptProjectManifest, setSnapshots } from '../projects/actions';
import type { ShellState, ShellStore } from './state';

export interface AutosaveDeps {
  store: ShellStore;
  appendActivity(line: string): void;
  persistProjectUiState(path: string): Promise<void> | void;
  delayMs?: number;
}

export interface AutosaveController {
  /** Starts listening to the shell's changes; answers the function that stops it. */
  start(): () => void;
  /** Runs a waiting save at once and answers when every save asked for so far has answered. */
  flush(): Promise<void>;
  /** Drops the waiting save (the caller saves the current state itself) and waits for those under way. */
  settle(): Promise<void>;
}

// What a save writes: a change of any of these asks for one. The current manifest is not among them (each
// save's answer replaces it), nor are the logs (a failed save writes a line there).
function savedInputs(state: ShellState): unknown[] {
  return [
    state.mod,
    state.prompt,
    state.gameVersion,
    state.loader,
    state.details,
    state.chatMessages,
    state.customKnowledge,
    state.learnedLessons,
    state.sideTab,
    state.mobileView,
    state.selectedFile,
    state.chatOpen,
    state.showHistory,
    state.modHistory,
  ];
}

function sameInputs(a: unknown[], b: unknown[]): boolean {
  return a.length === b.length && a.every((value, index) => Object.is(value, b[index]));
}

export function autosaveInput(state: ShellState): AutosaveInput {
  const project = state.project;
  const { icon: _icon, ...metadata } = state.details;
  return {
    desktop: state.isDesktop,
    project: project
      ? {
          path: project.projectPath,
          name: project.name,
          projectNameMode: project.projectNameMode,
          remoteProjectId: project.remoteProjectId,
        }
      : null,
    mod: state.mod,
    version: state.gameVersion,
    loader: state.loader,
    prompt: state.prompt,
    shared: {
      prompt: state.prompt,
      version: state.gameVersion,
      loader: state.loader,
      metadata,
      generatedMod: state.mod,
      modHistory: state.modHistory,
      chatMessages: state.chatMessages,
      customKnowledge: state.customKnowledge,
      learnedLessons: state.learnedLessons,
    },
  };
}

export function createAutosave({ store, appendActivity, persistProjectUiState, delayMs }: AutosaveDeps) {
  const delay = delayMs ?? AUTOSAVE_DELAY_MS;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let chain: Promise<void> = Promise.resolve();

  const actions = {
    saveLocalProject,
    listLocalSnapshots,
    currentProjectPath: () => store.refs.currentProjectPath,
    adoptProject: (manifest: DesktopLocalProjectManifest) => dispatch(store, adoptProjectManifest, manifest),
    persistProjectUiState: (path: string) => void persistProjectUiState(path),
    setSnapshots: (snapshots: ShellState['snapshots']) => dispatch(store, setSnapshots, snapshots),
    appendActivity,
    counter: store.refs,
  };

  const save = () => {
    timer = null;
    // The state is read when the save's turn comes, not when it was asked for.
    chain = chain
      .then(() => {
        const state = store.getState();
        return state.restored ? autosaveSession(autosaveInput(state), actions) : undefined;
      })
      .catch((error: unknown) => {
        // The save reports its own failures; this keeps one unexpected error from stopping the later ones.
        console.error('Falha ao salvar automaticamente:', error);
      });
    return chain;
  };

  const controller: AutosaveController = {
    start() {
      let last = savedInputs(store.getState());
      let lastPath = store.refs.currentProjectPath;
      const unsubscribe = store.subscribe(() => {
        const state = store.getState();
        const inputs = savedInputs(state);
        if (sameInputs(inputs, last)) return;
        last = inputs;
        const path = store.refs.currentProjectPath;
        if (path !== lastPath) {
          // Another project became current: the flow that opened it saved the previous one, and what it
          // just loaded is what the folder holds.
          lastPath = path;
          if (timer !== null) clearTimeout(timer);
          timer = null;
          return;
        }
        // A project flow loads what the folder holds (its stored interface state included): nothing to save.
        if (!state.restored || state.projectsBusy) return;
        if (timer !== null) clearTimeout(timer);
        timer = setTimeout(save, delay);
      });
      return () => {
        unsubscribe();
        if (timer !== null) clearTimeout(timer);
        timer = null;
      };
    },
    flush() {
      if (timer !== null) {
        clearTimeout(timer);
        return save();
      }
      return chain;
    },
    settle() {
      if (timer !== null) clearTimeout(timer);
      timer = null;
      return chain;
    },
  };
  return controller;
}
