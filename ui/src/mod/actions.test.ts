// The mod's actions, each alone: the fields it answers from a given state.
import { describe, expect, it } from 'vitest';
import * as actions from './actions';
import type { ModState } from './actions';
import type { ModFile, PageMod } from './types';

const fileA: ModFile = { path: 'a.txt', content: 'A' };
const fileB: ModFile = { path: 'b.txt', content: 'B' };
const mod: PageMod = { name: 'Ruby', modid: 'ruby', description: '', files: [fileA, fileB], timestamp: 1 };
const older: PageMod = { ...mod, name: 'Older', files: [fileB], timestamp: 0 };
const untimed: PageMod = { name: 'Scaffold', modid: 'ruby', description: '', files: [fileA] };

const state = (patch: Partial<ModState> = {}): ModState => ({
  mod,
  selectedFile: fileB,
  previousMod: null,
  modHistory: [],
  ...patch,
});

describe('the mod actions', () => {
  it.each<[string, () => Partial<ModState>, Partial<ModState>]>([
    ['setMod leaves the selection to the store', () => actions.setMod.perform(state(), older), { mod: older }],
    [
      'replaceMod, the same path selected again',
      () => actions.replaceMod.perform(state(), older),
      { mod: older, selectedFile: older.files[0] },
    ],
    [
      'mergeMod, the keys it lacks kept',
      () => actions.mergeMod.perform(state({ mod: { ...mod, extra: 1 } as PageMod }), { ...mod, description: 'd' }),
      { mod: { ...mod, extra: 1, description: 'd' } as PageMod, selectedFile: fileB },
    ],
    ['editFile without a mod', () => actions.editFile.perform(state({ mod: null }), 'a.txt', 'x'), {}],
    [
      'replaceFileContent keeps the time',
      () => actions.replaceFileContent.perform(state(), 'a.txt', 'x'),
      { mod: { ...mod, files: [{ path: 'a.txt', content: 'x' }, fileB] } },
    ],
    [
      'deleteFile of the open file',
      () => actions.deleteFile.perform(state(), 'b.txt'),
      { mod: expect.objectContaining({ files: [fileA] }), selectedFile: null },
    ],
    [
      'deleteFile of another file keeps the selection',
      () => actions.deleteFile.perform(state(), 'a.txt'),
      { mod: expect.objectContaining({ files: [fileB] }), selectedFile: fileB },
    ],
    ['deleteFile without a mod', () => actions.deleteFile.perform(state({ mod: null }), 'a.txt'), {}],
    [
      'fileRenamed moves the selection of the old path',
      () => actions.fileRenamed.perform(state(), 'b.txt', older, { path: 'c.txt', content: 'B' }),
      { mod: older, selectedFile: { path: 'c.txt', content: 'B' } },
    ],
    [
      'keepEditedMod heads the earlier mods, ten at most',
      () => actions.keepEditedMod.perform(state({ modHistory: Array(10).fill(older) }), mod, 50),
      { modHistory: [mod, ...Array(9).fill(older)], previousMod: mod },
    ],
    [
      'keepEditedMod gives a mod without a time of its own the time it was kept at',
      () => actions.keepEditedMod.perform(state(), untimed, 50),
      { modHistory: [{ ...untimed, timestamp: 50 }], previousMod: untimed },
    ],
    [
      "restoreMod puts the current mod in the entry's place and opens the first file",
      () => actions.restoreMod.perform(state({ modHistory: [mod, older, untimed] }), older, 50),
      { mod: older, previousMod: mod, modHistory: [mod, mod, untimed], selectedFile: fileB },
    ],
    [
      'restoreMod over a mod without a time, ten entries at most',
      () => actions.restoreMod.perform(state({ mod: untimed, modHistory: [older, ...Array(10).fill(mod)] }), older, 50),
      {
        mod: older,
        previousMod: untimed,
        modHistory: [{ ...untimed, timestamp: 50 }, ...Array(9).fill(mod)],
        selectedFile: fileB,
      },
    ],
    [
      'loadMod opens the first file, nothing to go back to',
      () => actions.loadMod.perform(state({ previousMod: older }), older),
      { mod: older, previousMod: null, selectedFile: fileB },
    ],
    [
      'loadMod of no mod',
      () => actions.loadMod.perform(state(), null),
      { mod: null, previousMod: null, selectedFile: null },
    ],
    [
      'clearMod',
      () => actions.clearMod.perform(state({ previousMod: older, modHistory: [older] })),
      { mod: null, previousMod: null, modHistory: [] },
    ],
  ])('%s', (_name, perform, expected) => {
    expect(perform()).toEqual(expected);
  });

  it('a restore of a mod without files leaves the selection to the store', () => {
    expect(actions.restoreMod.perform(state(), { ...older, files: [] }, 50)).not.toHaveProperty('selectedFile');
  });

  it('names each action after its export', () => {
    for (const [key, value] of Object.entries(actions)) {
      if (typeof value === 'object' && 'perform' in value) expect(value.name).toBe(key);
    }
  });
});
