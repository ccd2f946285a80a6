// The page's one road for saving the current project, and for looking at its folder. The autosave (1,500 ms after
// the last change of what a save writes), the flush before a project change or the window's close, generation and
// the build all call `save`; the watch of the folder and the window's focus call `checkFolder`. Each runs in turn on
// one queue, with the state of its moment, so the folder always ends with the newest edit and a look at the folder
// never crosses a save. The web variant's autosave writes the session to browser storage instead.
//
// A save sends each file with its base (mod/folder.ts); its answer settles the bases, takes in what changed in the
// folder alone, and records the files changed in both places as conflicts, which the conflicts dialog shows.
import type { DesktopWrittenProject } from '../bridge/records';
import { desktopBridge } from '../bridge/bridge';
import { listLocalSnapshots, readFolderChanges, saveLocalProject, watchProjectFolder } from '../projects/localProjects';
import { adoptProjectManifest, setSnapshots } from '../projects/actions';
import { folderChangesTaken, folderSaved } from '../mod/actions';
import { basesByPath, savedBases } from '../mod/folder';
import { projectSavePayload } from '../stores/projectSave';
import { AUTOSAVE_DELAY_MS, saveWebSession, sharedSessionOf } from '../stores/sessionState';
import { errorText } from '../lib/errors';
import { dispatch } from '../lib/store';
import { queueDialog } from './actions';
import type { ShellState, ShellStore } from './state';

export interface AutosaveDeps {
  store: ShellStore;
  appendActivity(line: string): void;
  persistProjectUiState(path: string): Promise<void> | void;
  delayMs?: number;
}

/** What a caller adds to a save: the build's status. */
export interface SaveRequest {
  lastBuildStatus?: 'success' | 'failed';
}

export interface AutosaveController {
  /** Starts listening to the shell's changes and to the folder; answers the function that stops it. */
  start(): () => void;
  /**
   * Saves the current project now, after the saves and looks already queued, with the state of its turn. Answers
   * the saved project (null when there was nothing to save); a failure rejects, for the caller to report.
   */
  save(request?: SaveRequest): Promise<DesktopWrittenProject | null>;
  /** Looks at the folder for changes made outside (only `paths` when given), after what is queued. */
  checkFolder(paths?: string[]): Promise<void>;
  /** Runs a waiting autosave at once and answers when everything queued so far has answered. */
  flush(): Promise<void>;
  /**
   * Saves what waits for the autosave with the state as it is now, in its turn, even when the project goes
   * meanwhile (a sign-out closes it at once).
   */
  saveWaiting(): Promise<void>;
  /** Drops the waiting autosave (the caller saves the current state itself) and waits for what is under way. */
  settle(): Promise<void>;
}

// What a save writes: a change of any of these asks for one. The current manifest is not among them (each save's
// answer replaces it), nor are the logs (a failed save writes a line there), nor the folder's bases.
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

function changedInputs(a: unknown[], b: unknown[]): number[] {
  const changed: number[] = [];
  for (let i = 0; i < a.length; i += 1) if (!Object.is(a[i], b[i])) changed.push(i);
  return changed;
}

export function createAutosave({ store, appendActivity, persistProjectUiState, delayMs }: AutosaveDeps) {
  const delay = delayMs ?? AUTOSAVE_DELAY_MS;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let chain: Promise<unknown> = Promise.resolve();

  /** Runs `work` after everything queued; its failure is the caller's, never the queue's. */
  function queued<T>(work: () => Promise<T>): Promise<T> {
    const run = chain.then(work);
    chain = run.catch(() => undefined);
    return run;
  }

  const isCurrent = (path: string) => store.refs.currentProjectPath === path;

  function showConflicts(): void {
    if (store.getState().folder.conflicts.length > 0) dispatch(store, queueDialog, 'folderConflicts');
  }

  async function saveProjectNow(request: SaveRequest, as?: ShellState): Promise<DesktopWrittenProject | null> {
    const state = as ?? store.getState();
    const project = state.project;
    const mod = state.mod;
    if (!state.isDesktop || !project || !mod) return null;
    const path = project.projectPath;
    const bases = savedBases(mod, state.folder);
    const payload = projectSavePayload(
      { path, name: project.name, projectNameMode: project.projectNameMode, remoteProjectId: project.remoteProjectId },
      {
        version: state.gameVersion,
        loader: state.loader,
        prompt: state.prompt,
        mod,
        ...(request.lastBuildStatus ? { lastBuildStatus: request.lastBuildStatus } : {}),
      },
      bases,
    );
    const saved = await saveLocalProject(payload);
    if (!isCurrent(path)) return saved;
    const { folder, ...manifest } = saved;
    dispatch(store, adoptProjectManifest, manifest);
    if (folder) {
      dispatch(store, folderSaved, mod, bases.removedFiles, folder);
      reportUnreadable(folder.unreadable);
      showConflicts();
    }
    void persistProjectUiState(path);
    const snapshots = await listLocalSnapshots(path).catch(() => null);
    if (snapshots && isCurrent(path)) dispatch(store, setSnapshots, snapshots);
    return saved;
  }

  const reported = new Set<string>();
  function reportUnreadable(files: { path: string; reason: string }[]): void {
    for (const file of files) {
      const line = `⚠️ Arquivo da pasta não lido (não será gravado nem apagado): ${file.path} (${file.reason})`;
      if (reported.has(line)) continue;
      reported.add(line);
      appendActivity(line);
    }
  }

  async function checkFolderNow(paths?: string[]): Promise<void> {
    const state = store.getState();
    const project = state.project;
    if (!state.isDesktop || !project || !state.mod) return;
    const path = project.projectPath;
    const report = await readFolderChanges({
      path,
      fileBases: basesByPath(state.folder),
      ...(paths ? { paths } : {}),
    });
    if (!isCurrent(path) || !report) return;
    reportUnreadable(report.unreadable);
    if (report.changes.length === 0) return;
    dispatch(store, folderChangesTaken, report.changes);
    const taken = report.changes.filter(
      (change) => !store.getState().folder.conflicts.some((conflict) => conflict.path === change.path),
    );
    if (taken.length > 0) {
      const names = taken.map((change) => change.path);
      const shown = names.length > 3 ? `${names.slice(0, 3).join(', ')} e mais ${names.length - 3}` : names.join(', ');
      appendActivity(`🔁 Alterado fora do programa e atualizado aqui: ${shown}`);
    }
    showConflicts();
  }

  function autosave(): Promise<unknown> {
    timer = null;
    // The state is read when the save's turn comes, not when it was asked for.
    return queued(async () => {
      const state = store.getState();
      if (!state.restored) return;
      if (!state.isDesktop) {
        saveWebSession(sharedSessionOf(state));
        return;
      }
      const path = state.project?.projectPath;
      try {
        await saveProjectNow({});
      } catch (error) {
        if (path && isCurrent(path)) {
          appendActivity(`⚠️ Falha ao salvar projeto local automaticamente: ${errorText(error)}`);
        }
      }
    });
  }

  function checkQuietly(paths?: string[]): Promise<void> {
    return queued(() => checkFolderNow(paths)).catch((error: unknown) => {
      console.error('Falha ao verificar a pasta do projeto:', error);
    });
  }

  const controller: AutosaveController = {
    start() {
      let last = savedInputs(store.getState());
      let lastPath = store.refs.currentProjectPath;
      const watch = (path: string | null) => {
        if (!store.getState().isDesktop) return;
        watchProjectFolder(path).catch((error: unknown) => {
          console.error('Falha ao observar a pasta do projeto:', error);
        });
      };
      if (lastPath) watch(lastPath);
      const unsubscribe = store.subscribe(() => {
        const state = store.getState();
        const inputs = savedInputs(state);
        const changed = changedInputs(inputs, last);
        if (changed.length === 0) return;
        last = inputs;
        const path = store.refs.currentProjectPath;
        if (path !== lastPath) {
          // Another project became current: the flow that opened it saved the previous one, and what it just
          // loaded is what the folder holds. Its folder is watched from now on.
          lastPath = path;
          watch(path);
          if (timer !== null) clearTimeout(timer);
          timer = null;
          return;
        }
        // A project flow loads what the folder holds (its stored interface state included): nothing to save.
        if (!state.restored || state.projectsBusy) return;
        // Files taken in from the folder are already there.
        const onlyMod = changed.every((index) => index === 0 || index === 10);
        if (onlyMod && state.mod !== null && state.mod === state.folder.syncedMod) return;
        if (timer !== null) clearTimeout(timer);
        timer = setTimeout(autosave, delay);
      });
      // Changes made outside while the project is open: the folder's watch names them, and the window's focus
      // coming back looks at the whole folder.
      const bridge = desktopBridge();
      const unwatch = bridge?.workspace?.onFolderChanged?.((event) => {
        if (!event || !isCurrent(event.path)) return;
        void checkQuietly(event.overflow ? undefined : event.paths);
      });
      const onFocus = () => {
        if (store.getState().project) void checkQuietly();
      };
      const hasWindow = typeof window !== 'undefined' && typeof window.addEventListener === 'function';
      if (hasWindow) window.addEventListener('focus', onFocus);
      return () => {
        unsubscribe();
        if (lastPath) watch(null);
        if (typeof unwatch === 'function') unwatch();
        if (hasWindow) window.removeEventListener('focus', onFocus);
        if (timer !== null) clearTimeout(timer);
        timer = null;
      };
    },
    save(request = {}) {
      if (timer !== null) clearTimeout(timer);
      timer = null;
      return queued(() => saveProjectNow(request));
    },
    checkFolder(paths) {
      return queued(() => checkFolderNow(paths));
    },
    flush() {
      if (timer !== null) {
        clearTimeout(timer);
        return autosave().then(() => undefined);
      }
      return chain.then(() => undefined);
    },
    saveWaiting() {
      if (timer === null) return chain.then(() => undefined);
      clearTimeout(timer);
      timer = null;
      const state = store.getState();
      const path = state.project?.projectPath;
      return queued(() => saveProjectNow({}, state)).then(
        () => undefined,
        (error: unknown) => {
          appendActivity(`⚠️ Falha ao salvar projeto local${path ? ` (${path})` : ''}: ${errorText(error)}`);
        },
      );
    },
    settle() {
      if (timer !== null) clearTimeout(timer);
      timer = null;
      return chain.then(() => undefined);
    },
  };
  return controller;
}
