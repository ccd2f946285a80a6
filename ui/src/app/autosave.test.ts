import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DesktopLocalProjectManifest, DesktopProjectSavePayload } from '../bridge/records';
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
