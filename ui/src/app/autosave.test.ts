import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type {
  DesktopFolderFile,
  DesktopFolderReport,
  DesktopLocalProjectManifest,
  DesktopProjectFolderChangedEvent,
  DesktopProjectFolderChangesPayload,
  DesktopProjectSavePayload,
} from '../bridge/records';
import { folderConflictResolved, folderLoaded } from '../mod/actions';
import { dispatch } from '../lib/store';
import { deferred, type Deferred } from '../bridge/testing/fakeTransport';
import { clearDesktopGlobals, installTestBridge } from '../bridge/testing/globals';
import type { PageMod } from '../projects/types';
import { createAutosave } from './autosave';
import { createShellStore, initialShellState, type ShellStore } from './state';

const mod = (content: string): PageMod => ({
  name: 'Ruby',
  modid: 'ruby',
  description: '',
  files: [{ path: 'src/main/java/ruby/Main.java', content }],
  timestamp: content.length,
});

const manifest = (payload: DesktopProjectSavePayload): DesktopLocalProjectManifest => ({
  projectPath: payload.path,
  name: payload.projectName ?? 'Ruby',
  description: '',
  projectNameMode: 'linked',
  remoteProjectId: null,
  lastBuildStatus: null,
  prompt: payload.prompt ?? null,
  version: payload.version,
  loader: payload.loader,
  mod: payload.mod,
});

/** A project folder that records what each save wrote, answering each save when the test says so. */
function folder() {
  const saves: DesktopProjectSavePayload[] = [];
  const pending: Deferred<DesktopLocalProjectManifest>[] = [];
  let onDisk: DesktopProjectSavePayload | null = null;
  let holdAnswers = false;
  installTestBridge({
    workspace: {
      save: (payload: DesktopProjectSavePayload) => {
        saves.push(payload);
        if (!holdAnswers) {
          onDisk = payload;
          return Promise.resolve(manifest(payload));
        }
        const answer = deferred<DesktopLocalProjectManifest>();
        pending.push(answer);
        return answer.promise.then((value) => {
          onDisk = payload;
          return value;
        });
      },
      listSnapshots: async () => ({ snapshots: [] }),
    },
  });
  return {
    saves,
    onDisk: () => onDisk,
    hold: () => {
      holdAnswers = true;
    },
    answerNext: (payload: DesktopProjectSavePayload) => pending.shift()?.resolve(manifest(payload)),
  };
}

function openProject(store: ShellStore, path = '/w/ruby') {
  store.refs.currentProjectPath = path;
  store.update({
    restored: true,
    project: manifest({
      path,
      version: '1.21.11',
      loader: 'Fabric',
      mod: mod('v0'),
      prompt: '',
      projectName: 'Ruby',
      projectNameMode: 'linked',
    }),
    mod: mod('v0'),
  });
}

describe('the shell autosave', () => {
  let store: ShellStore;
  let persisted: string[];
  let activity: string[];
  let stop: () => void;
  let autosave: ReturnType<typeof createAutosave>;

  beforeEach(() => {
    vi.useFakeTimers();
    store = createShellStore(initialShellState('desktop'));
    persisted = [];
    activity = [];
    autosave = createAutosave({
      store,
      appendActivity: (line) => {
        activity.push(line);
        store.update((s) => ({ activity: [...s.activity, { id: line, message: line, timestamp: 1 }] }));
      },
      persistProjectUiState: (path) => void persisted.push(path),
    });
    openProject(store);
    stop = autosave.start();
  });

  afterEach(() => {
    stop();
    vi.useRealTimers();
    clearDesktopGlobals();
  });

  it('saves 1,500 ms after the last edit, with the newest state, and its own answer asks for nothing more', async () => {
    const disk = folder();
    store.update({ mod: mod('v1') });
    await vi.advanceTimersByTimeAsync(1_000);
    store.update({ prompt: 'uma espada de rubi' });
    await vi.advanceTimersByTimeAsync(1_499);
    expect(disk.saves).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(disk.saves).toEqual([
      {
        path: '/w/ruby',
        version: '1.21.11',
        loader: 'Fabric',
        prompt: 'uma espada de rubi',
        projectName: 'Ruby',
        projectNameMode: 'linked',
        mod: mod('v1'),
        fileBases: {},
        removedFiles: {},
      },
    ]);
    expect(store.getState().project?.prompt).toBe('uma espada de rubi');
    expect(persisted).toEqual(['/w/ruby']);
    // The answer replaced the manifest and the snapshots: no save follows from that.
    await vi.advanceTimersByTimeAsync(10_000);
    expect(disk.saves).toHaveLength(1);
    // Neither do the logs (a failed save writes there).
    store.update({ activity: [{ id: 'x', message: 'linha', timestamp: 1 }], runtimeLog: ['linha'] });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(disk.saves).toHaveLength(1);
  });

  it('sends one save at a time, so the folder ends with the newest edit when an older save is slow', async () => {
    const disk = folder();
    disk.hold();
    store.update({ mod: mod('v1') });
    await vi.advanceTimersByTimeAsync(1_500);
    store.update({ mod: mod('v2') });
    await vi.advanceTimersByTimeAsync(1_500);
    // The second waits for the first's answer.
    expect(disk.saves.map((save) => save.mod.files[0].content)).toEqual(['v1']);
    disk.answerNext(disk.saves[0]);
    await vi.advanceTimersByTimeAsync(0);
    expect(disk.saves.map((save) => save.mod.files[0].content)).toEqual(['v1', 'v2']);
    disk.answerNext(disk.saves[1]);
    await autosave.flush();
    expect(disk.onDisk()?.mod.files[0].content).toBe('v2');
    expect(store.getState().project?.mod?.files[0].content).toBe('v2');
  });

  it('"flush" writes a waiting edit at once and waits for it; "settle" drops it for the caller to save', async () => {
    const disk = folder();
    store.update({ mod: mod('fechar') });
    await autosave.flush();
    expect(disk.onDisk()?.mod.files[0].content).toBe('fechar');

    store.update({ mod: mod('trocar') });
    await autosave.settle();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(disk.saves).toHaveLength(1);
  });

  it('saves nothing before the shell counts as restored, for what a project flow loads, or without a mod', async () => {
    const disk = folder();
    store.update({ restored: false });
    store.update({ prompt: 'antes da restauração' });
    await vi.advanceTimersByTimeAsync(5_000);

    store.update({ restored: true });
    // Another project opened: its manifest, its mod and its stored interface state come from its folder.
    store.refs.currentProjectPath = '/w/outro';
    store.update({ mod: mod('do outro'), projectsBusy: true });
    store.update({ chatMessages: [{ role: 'user', content: 'oi', timestamp: 1 }] as never });
    store.update({ projectsBusy: false });
    await vi.advanceTimersByTimeAsync(5_000);

    store.update({ mod: null });
    store.update({ prompt: 'sem mod' });
    await vi.advanceTimersByTimeAsync(5_000);
    expect(disk.saves).toHaveLength(0);
  });

  it('reports a failed save in the activity log once, without saving again because of the report', async () => {
    const save = vi.fn(() => Promise.reject(new Error('Path traversal detectado: ../x')));
    installTestBridge({ workspace: { save, listSnapshots: async () => ({ snapshots: [] }) } });
    store.update({ mod: mod('v1') });
    await vi.advanceTimersByTimeAsync(1_500);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(save).toHaveBeenCalledTimes(1);
    expect(activity).toEqual([
      '⚠️ Falha ao salvar projeto local automaticamente: Path traversal detectado: ../x | name=Error',
    ]);
  });
});

const MAIN = 'src/main/java/ruby/Main.java';
const digest = (content: string) => `#${content}`;

/**
 * A project folder behind a native side that saves by bases: a file is written only where the folder still holds
 * the base the page sent (or nothing, for a new one); a file unchanged in the page since its base takes in the
 * folder's version; anything else is a conflict, and nothing is written for it.
 */
function basedFolder(initial: Record<string, string>) {
  const disk = new Map(Object.entries(initial));
  const saves: DesktopProjectSavePayload[] = [];
  const looks: DesktopProjectFolderChangesPayload[] = [];
  const listeners: Array<(event: DesktopProjectFolderChangedEvent) => void> = [];
  const watched: string[] = [];
  let release: Promise<void> = Promise.resolve();
  const changeOf = (path: string): DesktopFolderFile => {
    const content = disk.get(path);
    return content === undefined ? { path, content: null, base: null } : { path, content, base: digest(content) };
  };
  installTestBridge({
    workspace: {
      save: async (payload: DesktopProjectSavePayload) => {
        saves.push(payload);
        await release;
        const report: DesktopFolderReport = { bases: {}, changes: [], conflicts: [], unreadable: [] };
        const bases = payload.fileBases ?? {};
        for (const file of payload.mod.files) {
          const onDisk = disk.get(file.path);
          const base = bases[file.path];
          const holdsBase = base === undefined ? onDisk === undefined : onDisk !== undefined && digest(onDisk) === base;
          if (onDisk === file.content || holdsBase) {
            disk.set(file.path, file.content);
            report.bases[file.path] = digest(file.content);
          } else if (base !== undefined && digest(file.content) === base) {
            report.changes.push(changeOf(file.path));
          } else {
            report.conflicts.push(changeOf(file.path));
          }
        }
        for (const [path, base] of Object.entries(payload.removedFiles ?? {})) {
          const onDisk = disk.get(path);
          if (onDisk === undefined || digest(onDisk) === base) disk.delete(path);
          else report.conflicts.push(changeOf(path));
        }
        return { ...manifest(payload), folder: report };
      },
      readFolderChanges: async (payload: DesktopProjectFolderChangesPayload) => {
        looks.push(payload);
        const report: DesktopFolderReport = { bases: {}, changes: [], conflicts: [], unreadable: [] };
        const paths = payload.paths ?? [...new Set([...disk.keys(), ...Object.keys(payload.fileBases)])];
        for (const path of paths) {
          const onDisk = disk.get(path);
          const now = onDisk === undefined ? undefined : digest(onDisk);
          if (now !== payload.fileBases[path]) report.changes.push(changeOf(path));
        }
        return report;
      },
      watchFolder: async (payload: { path: string }) => {
        watched.push(payload.path);
        return true;
      },
      onFolderChanged: (callback: (event: DesktopProjectFolderChangedEvent) => void) => {
        listeners.push(callback);
        return () => listeners.splice(listeners.indexOf(callback), 1);
      },
      listSnapshots: async () => ({ snapshots: [] }),
    },
  });
  return {
    disk,
    saves,
    looks,
    watched,
    /** Someone else writes the folder, and its watch names the paths. */
    writeOutside(files: Record<string, string | null>) {
      for (const [path, content] of Object.entries(files)) {
        if (content === null) disk.delete(path);
        else disk.set(path, content);
      }
      for (const listener of listeners) listener({ path: '/w/ruby', paths: Object.keys(files), overflow: false });
    },
    /** Holds every save's answer until the returned function is called. */
    holdSaves() {
      let open = () => undefined as void;
      release = new Promise<void>((resolve) => {
        open = resolve;
      });
      return open;
    },
  };
}

describe('the save road against the folder', () => {
  let store: ShellStore;
  let activity: string[];
  let stop: () => void;
  let autosave: ReturnType<typeof createAutosave>;

  /** The project opened as the folder holds it: its mod and each file's base. */
  function open(files: Record<string, string>) {
    const folder = basedFolder(files);
    store = createShellStore(initialShellState('desktop'));
    activity = [];
    autosave = createAutosave({
      store,
      appendActivity: (line) => void activity.push(line),
      persistProjectUiState: () => undefined,
    });
    const opened: PageMod = {
      ...mod(''),
      files: Object.entries(files).map(([path, content]) => ({ path, content })),
    };
    openProject(store);
    store.update({ mod: opened });
    const bases = Object.fromEntries(Object.entries(files).map(([path, content]) => [path, digest(content)]));
    dispatch(store, folderLoaded, opened, { bases, changes: [], conflicts: [], unreadable: [] });
    stop = autosave.start();
    return folder;
  }

  const edit = (path: string, content: string | null) => {
    const current = store.getState().mod!;
    const files =
      content === null
        ? current.files.filter((file) => file.path !== path)
        : current.files.some((file) => file.path === path)
          ? current.files.map((file) => (file.path === path ? { ...file, content } : file))
          : [...current.files, { path, content }];
    store.update({ mod: { ...current, files } });
  };
  const contentOf = (path: string) => store.getState().mod?.files.find((file) => file.path === path)?.content;

  beforeEach(() => {
    vi.useFakeTimers();
  });

  afterEach(() => {
    stop();
    vi.useRealTimers();
    clearDesktopGlobals();
  });

  it('sends each file with its base, writes only what changed here, and moves the bases to what it wrote', async () => {
    const folder = open({ [MAIN]: 'v0', 'README.md': 'leia', 'old.txt': 'velho' });
    expect(folder.watched).toEqual(['/w/ruby']);
    edit(MAIN, 'v1');
    edit('old.txt', null);
    edit('novo.txt', 'novo');
    await vi.advanceTimersByTimeAsync(1_500);
    expect(folder.saves[0].fileBases).toEqual({ [MAIN]: '#v0', 'README.md': '#leia' });
    expect(folder.saves[0].removedFiles).toEqual({ 'old.txt': '#velho' });
    expect(Object.fromEntries(folder.disk)).toEqual({ [MAIN]: 'v1', 'README.md': 'leia', 'novo.txt': 'novo' });

    edit(MAIN, 'v2');
    await vi.advanceTimersByTimeAsync(1_500);
    expect(folder.saves[1].fileBases).toEqual({ [MAIN]: '#v1', 'README.md': '#leia', 'novo.txt': '#novo' });
    expect(folder.saves[1].removedFiles).toEqual({});
  });

  it('takes in a change made outside while typing elsewhere, and no save writes over it', async () => {
    const folder = open({ [MAIN]: 'v0', 'README.md': 'leia' });
    edit('README.md', 'leia mais');
    await vi.advanceTimersByTimeAsync(500);
    // The IDE saves the class while the edit of the README waits for its autosave.
    folder.writeOutside({ [MAIN]: 'class Main { /* IDE */ }', 'Extra.java': 'class Extra {}' });
    await vi.advanceTimersByTimeAsync(0);
    expect(folder.looks.map((look) => look.paths)).toEqual([[MAIN, 'Extra.java']]);
    expect(contentOf(MAIN)).toBe('class Main { /* IDE */ }');
    expect(contentOf('Extra.java')).toBe('class Extra {}');
    expect(activity).toContain(`🔁 Alterado fora do programa e atualizado aqui: ${MAIN}, Extra.java`);

    await vi.advanceTimersByTimeAsync(1_500);
    expect(folder.disk.get(MAIN)).toBe('class Main { /* IDE */ }');
    expect(folder.disk.get('README.md')).toBe('leia mais');
    // Taking the folder's files in asks for no save of its own.
    const saves = folder.saves.length;
    folder.writeOutside({ 'Extra.java': 'class Extra { int x; }' });
    await vi.advanceTimersByTimeAsync(10_000);
    expect(folder.saves).toHaveLength(saves);
    expect(contentOf('Extra.java')).toBe('class Extra { int x; }');
    // A file removed outside, unchanged here, leaves the mod.
    folder.writeOutside({ 'Extra.java': null });
    await vi.advanceTimersByTimeAsync(0);
    expect(contentOf('Extra.java')).toBeUndefined();
  });

  it('a file changed in both places is written nowhere until the user chooses, then as chosen', async () => {
    const folder = open({ [MAIN]: 'v0', 'README.md': 'leia' });
    edit(MAIN, 'minha versão');
    edit('README.md', 'leia mais');
    folder.disk.set(MAIN, 'versão da IDE');
    await vi.advanceTimersByTimeAsync(1_500);
    expect(folder.disk.get(MAIN)).toBe('versão da IDE');
    expect(folder.disk.get('README.md')).toBe('leia mais');
    expect(store.getState().folder.conflicts).toEqual([
      { path: MAIN, folder: { content: 'versão da IDE', digest: '#versão da IDE' } },
    ]);
    expect(store.getState().dialogs.current).toBe('folderConflicts');
    expect(contentOf(MAIN)).toBe('minha versão');

    // More typing saves again, and still leaves the folder's version alone.
    edit(MAIN, 'minha versão 2');
    await vi.advanceTimersByTimeAsync(1_500);
    expect(folder.disk.get(MAIN)).toBe('versão da IDE');

    dispatch(store, folderConflictResolved, MAIN, 'program');
    await autosave.save();
    expect(folder.disk.get(MAIN)).toBe('minha versão 2');
    expect(store.getState().folder.conflicts).toEqual([]);
  });

  it("keeping the folder's version replaces the page's file and asks for no write", async () => {
    const folder = open({ [MAIN]: 'v0' });
    edit(MAIN, 'minha versão');
    folder.disk.set(MAIN, 'versão da IDE');
    await vi.advanceTimersByTimeAsync(1_500);
    const saves = folder.saves.length;
    dispatch(store, folderConflictResolved, MAIN, 'folder');
    expect(contentOf(MAIN)).toBe('versão da IDE');
    await autosave.save();
    expect(folder.saves[saves].fileBases).toEqual({ [MAIN]: '#versão da IDE' });
    expect(folder.disk.get(MAIN)).toBe('versão da IDE');
  });

  it('an edit still waiting when the project closes at once (a sign-out) is saved into its folder', async () => {
    const folder = open({ [MAIN]: 'v0' });
    edit(MAIN, 'antes de sair');
    const saved = autosave.saveWaiting();
    store.refs.currentProjectPath = null;
    store.update({ project: null, mod: null });
    await saved;
    expect(folder.disk.get(MAIN)).toBe('antes de sair');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(folder.saves).toHaveLength(1);
  });

  it("a build's save waits for the autosave under way and sends the newest state with the build's status", async () => {
    const folder = open({ [MAIN]: 'v0' });
    const answer = folder.holdSaves();
    edit(MAIN, 'v1');
    await vi.advanceTimersByTimeAsync(1_500);
    edit(MAIN, 'v2');
    const built = autosave.save({ lastBuildStatus: 'success' });
    await vi.advanceTimersByTimeAsync(0);
    expect(folder.saves).toHaveLength(1);
    answer();
    await built;
    expect(folder.saves.map((save) => [save.mod.files[0].content, save.lastBuildStatus])).toEqual([
      ['v1', undefined],
      ['v2', 'success'],
    ]);
    // The second went with the base the first left.
    expect(folder.saves[1].fileBases).toEqual({ [MAIN]: '#v1' });
    expect(folder.disk.get(MAIN)).toBe('v2');
    // And the edit's own autosave was dropped: the build's save wrote it.
    await vi.advanceTimersByTimeAsync(10_000);
    expect(folder.saves).toHaveLength(2);
  });
});
