// The shell's actions, each alone: the fields it answers from a given state, and the store after a dispatch.
import { describe, expect, it } from 'vitest';
import type { ModFilePayload } from '../bridge/records';
import type { PageMod } from '../mod/types';
import { dispatch } from '../lib/store';
import * as modActions from '../mod/actions';
import * as actions from './actions';
import { createShellStore, initialShellState, type ShellState } from './state';

const fileA: ModFilePayload = { path: 'a.txt', content: 'A' };
const fileB: ModFilePayload = { path: 'b.txt', content: 'B' };
const mod: PageMod = { name: 'Ruby', modid: 'ruby', description: '', files: [fileA, fileB], timestamp: 1 };

const state = (patch: Partial<ShellState> = {}): ShellState => ({ ...initialShellState('desktop'), ...patch });

describe('the shell actions', () => {
  it.each<[string, () => Partial<ShellState>, Partial<ShellState>]>([
    ['selectTab', () => actions.selectTab.perform(state(), 'build'), { desktopTab: 'build' }],
    [
      'setNarrowLayout, narrow',
      () => actions.setNarrowLayout.perform(state(), true),
      { narrow: true, sidebarOpen: false },
    ],
    [
      'setNarrowLayout, wide',
      () => actions.setNarrowLayout.perform(state({ mobileView: 'editor' }), false),
      { narrow: false, sidebarOpen: true, mobileView: 'files' },
    ],
    ['showSideTab, chat', () => actions.showSideTab.perform(state(), 'chat'), { sideTab: 'chat', chatOpen: true }],
    ['showSideTab, logs', () => actions.showSideTab.perform(state({ chatOpen: true }), 'logs'), { sideTab: 'logs' }],
    [
      'toggleConsole',
      () => actions.toggleConsole.perform(state({ consoleExpanded: true })),
      { consoleExpanded: false },
    ],
    ['toggleChat', () => actions.toggleChat.perform(state()), { chatOpen: true }],
    [
      'openContextMenu',
      () => actions.openContextMenu.perform(state({ showHistory: true }), 3, 4, fileA),
      { contextMenu: { x: 3, y: 4, file: fileA }, showHistory: false },
    ],
    [
      'signedOut',
      () => actions.signedOut.perform(state({ projectsHomeShown: false, modHistory: [mod] })),
      { project: null, snapshots: [], projectsHomeShown: true, modHistory: [], chatSessions: [] },
    ],
  ])('%s', (_name, perform, expected) => {
    expect(perform()).toMatchObject(expected);
  });

  it('opens dialogs through the host, and a reset closes them all with the advice', () => {
    const opened = actions.queueDialog.perform(state(), 'doctor');
    expect(opened.dialogs).toEqual({ current: 'doctor', queue: [] });
    const both = state({
      dialogs: { current: 'doctor', queue: ['feedback'] },
      actionMessage: 'm',
      actionHints: ['h'],
    });
    expect(actions.closeDialog.perform(both, 'doctor').dialogs).toEqual({ current: 'feedback', queue: [] });
    expect(actions.showDialog.perform(both, 'telemetry').dialogs).toEqual({
      current: 'telemetry',
      queue: ['feedback'],
    });
    expect(actions.previewModel.perform(both, fileA)).toEqual({
      previewModelFile: fileA,
      dialogs: { current: 'preview3d', queue: ['feedback'] },
    });
    const reset = actions.resetBuildAndDialogs.perform(both);
    expect(reset).toMatchObject({ actionMessage: null, actionHints: [], dialogs: { current: null, queue: [] } });
  });

  it('a project change closes its dialogs, the file menu and the runtime log', () => {
    const left = actions.leaveProjectScope.perform(
      state({ dialogs: { current: 'telemetry', queue: ['buildJavaPanel', 'doctor'] }, runtimeLog: ['x'] }),
    );
    expect(left).toEqual({ dialogs: { current: 'buildJavaPanel', queue: [] }, contextMenu: null, runtimeLog: [] });
  });

  it.each(['update', 'signIn'] as const)('a project change keeps the %s dialog and closes the rest', (id) => {
    const left = actions.leaveProjectScope.perform(state({ dialogs: { current: id, queue: ['doctor', 'telemetry'] } }));
    expect(left.dialogs).toEqual({ current: id, queue: [] });
  });

  it('changes the store through dispatch and tells its listeners only of a real change', () => {
    const store = createShellStore(initialShellState('desktop'));
    let heard = 0;
    store.subscribe(() => (heard += 1));
    dispatch(store, actions.openDoctor, 'cannot find symbol');
    expect(store.getState()).toMatchObject({ doctorMainCause: 'cannot find symbol' });
    expect(store.getState().dialogs.current).toBe('doctor');
    dispatch(store, actions.selectTab, 'project');
    expect(heard).toBe(1);
  });

  it('names each action after its export, so a search for the name finds its one definition', () => {
    const named = Object.entries(actions).filter(([, value]) => typeof value === 'object' && 'perform' in value);
    expect(named.length).toBeGreaterThan(10);
    for (const [key, value] of named) expect((value as { name: string }).name).toBe(key);
  });
});

describe('the open file follows the mod', () => {
  const changed: PageMod = { ...mod, files: [fileA, { path: 'b.txt', content: 'B from the AI' }], timestamp: 2 };

  it.each<[string, Partial<ShellState>, Partial<ShellState>]>([
    ['a new mod selects its file of the same path', { mod: changed }, { selectedFile: changed.files[1] }],
    [
      'a new mod without that path selects its first file',
      { mod: { ...changed, files: [fileA] } },
      { selectedFile: fileA },
    ],
    ['no mod, no file', { mod: null }, { selectedFile: null }],
    ['a selection given with the mod is kept', { mod: changed, selectedFile: fileA }, { selectedFile: fileA }],
  ])('%s', (_name, patch, expected) => {
    const store = createShellStore(state({ mod, selectedFile: fileB }));
    store.update(patch);
    expect(store.getState()).toMatchObject(expected);
  });

  it('selects nothing when nothing was open', () => {
    const store = createShellStore(state({ mod, selectedFile: null }));
    store.update(() => ({ mod: changed }));
    expect(store.getState().selectedFile).toBeNull();
  });

  it('an edit after an AI change applies to the changed text', () => {
    const store = createShellStore(state({ mod, selectedFile: fileB }));
    store.update({ mod: changed });
    dispatch(store, modActions.editFile, 'b.txt', `${store.getState().selectedFile?.content}!`);
    expect(store.getState().mod?.files[1].content).toBe('B from the AI!');
  });
});
