import { describe, expect, it } from 'vitest';
import type { DesktopFolderFile } from '../bridge/records';
import { applyFolderChanges, applySaveAnswer, loadedFolder, resolveConflict, savedBases } from './folder';
import type { PageMod } from './types';

const modOf = (files: Record<string, string>): PageMod => ({
  name: 'Ruby',
  modid: 'ruby',
  description: '',
  files: Object.entries(files).map(([path, content]) => ({ path, content })),
});
const filesOf = (mod: PageMod) => Object.fromEntries(mod.files.map((file) => [file.path, file.content]));
const digest = (content: string) => `#${content}`;
const changed = (path: string, content: string | null): DesktopFolderFile =>
  content === null ? { path, content: null, base: null } : { path, content, base: digest(content) };

/** A project opened with `a` and `b`, then `edits` made in the program. */
function opened(edits: Record<string, string | null> = {}) {
  const base = modOf({ a: 'a0', b: 'b0' });
  const folder = loadedFolder(base, { bases: { a: '#a0', b: '#b0' }, changes: [], conflicts: [], unreadable: [] });
  const files = { ...filesOf(base) } as Record<string, string | null>;
  Object.assign(files, edits);
  const mod = modOf(Object.fromEntries(Object.entries(files).filter(([, c]) => c !== null)) as Record<string, string>);
  return { mod: Object.keys(edits).length === 0 ? base : mod, folder };
}

describe('a look at the folder taken in', () => {
  it.each([
    ['changed outside, unchanged here: the folder wins', {}, changed('a', 'a1'), { a: 'a1', b: 'b0' }, []],
    ['added outside', {}, changed('c', 'c0'), { a: 'a0', b: 'b0', c: 'c0' }, []],
    ['removed outside, unchanged here: it leaves', {}, changed('a', null), { b: 'b0' }, []],
    ['the same change in both places: no conflict', { a: 'a1' }, changed('a', 'a1'), { a: 'a1', b: 'b0' }, []],
    [
      'changed in both places: a conflict, the page keeps its own',
      { a: 'mine' },
      changed('a', 'a1'),
      { a: 'mine', b: 'b0' },
      ['a'],
    ],
    ['removed outside, changed here: a conflict', { a: 'mine' }, changed('a', null), { a: 'mine', b: 'b0' }, ['a']],
    ['removed here, changed outside: a conflict', { a: null }, changed('a', 'a1'), { b: 'b0' }, ['a']],
    ['removed in both places: nothing left to say', { a: null }, changed('a', null), { b: 'b0' }, []],
  ])('%s', (_name, edits, change, files, conflicts) => {
    const { mod, folder } = opened(edits);
    const applied = applyFolderChanges(mod, folder, [change]);
    expect(filesOf(applied.mod)).toEqual(files);
    expect(applied.folder.conflicts.map((conflict) => conflict.path)).toEqual(conflicts);
    // A file taken in has the folder's digest for its base; a conflict keeps the old one, so a save writes nothing.
    if (conflicts.length === 0 && change.base !== null)
      expect(applied.folder.bases.get(change.path)?.digest).toBe(change.base);
    if (conflicts.length > 0 && folder.bases.has(change.path))
      expect(applied.folder.bases.get(change.path)).toEqual(folder.bases.get(change.path));
  });

  it("taken in while nothing changed here, the mod stays the folder's, so nothing asks for a save", () => {
    const { mod, folder } = opened();
    const applied = applyFolderChanges(mod, folder, [changed('a', 'a1')]);
    expect(applied.folder.syncedMod).toBe(applied.mod);
    const edited = opened({ b: 'b1' });
    expect(applyFolderChanges(edited.mod, edited.folder, [changed('a', 'a1')]).folder.syncedMod).not.toBe(edited.mod);
  });
});

describe("a save's answer", () => {
  it('moves the bases of what it settled to the sent content, and not where the user typed meanwhile', () => {
    const { mod, folder } = opened({ a: 'a1', b: 'b1' });
    const typed = { ...mod, files: mod.files.map((f) => (f.path === 'b' ? { ...f, content: 'b2' } : f)) };
    const report = {
      bases: { a: '#a1', b: '#b1' },
      changes: [],
      conflicts: [],
      unreadable: [],
    };
    const applied = applySaveAnswer(typed, folder, mod, {}, report);
    expect(applied.folder.bases.get('a')).toEqual({ digest: '#a1', content: 'a1' });
    // The base is what was sent; the page's newer text is an edit still to save.
    expect(applied.folder.bases.get('b')).toEqual({ digest: '#b1', content: 'b1' });
    expect(filesOf(applied.mod)).toEqual({ a: 'a1', b: 'b2' });
    expect(applied.folder.syncedMod).not.toBe(applied.mod);
  });

  it('a change it names is taken in only where the page still has what it sent', () => {
    const { mod, folder } = opened();
    const typed = { ...mod, files: mod.files.map((f) => (f.path === 'b' ? { ...f, content: 'b-typed' } : f)) };
    const report = {
      bases: {},
      changes: [changed('a', 'a-outside'), changed('b', 'b-outside')],
      conflicts: [],
      unreadable: [],
    };
    const applied = applySaveAnswer(typed, folder, mod, {}, report);
    expect(filesOf(applied.mod)).toEqual({ a: 'a-outside', b: 'b-typed' });
    expect(applied.folder.conflicts.map((conflict) => conflict.path)).toEqual(['b']);
  });

  it('a removal the folder took loses its base; one it refused stays a conflict', () => {
    const { mod, folder } = opened({ a: null, b: null });
    const removed = savedBases(mod, folder).removedFiles;
    expect(removed).toEqual({ a: '#a0', b: '#b0' });
    const report = { bases: {}, changes: [], conflicts: [changed('b', 'b-outside')], unreadable: [] };
    const applied = applySaveAnswer(mod, folder, mod, removed, report);
    expect([...applied.folder.bases.keys()]).toEqual(['b']);
    expect(applied.folder.conflicts.map((conflict) => conflict.path)).toEqual(['b']);
  });
});

describe('a conflict resolved', () => {
  const conflicted = () => {
    const { mod, folder } = opened({ a: 'mine' });
    return applyFolderChanges(mod, folder, [changed('a', 'theirs'), changed('b', null)]);
  };

  it("keeping the folder's version takes it in with its base", () => {
    const { mod, folder } = conflicted();
    const applied = resolveConflict(mod, folder, 'a', 'folder');
    expect(filesOf(applied.mod)).toEqual({ a: 'theirs' });
    expect(applied.folder.bases.get('a')?.digest).toBe('#theirs');
    expect(applied.folder.conflicts).toEqual([]);
  });

  it("keeping the program's moves the base to the folder's, so the next save writes over it", () => {
    const { mod, folder } = conflicted();
    const applied = resolveConflict(mod, folder, 'a', 'program');
    expect(filesOf(applied.mod)).toEqual({ a: 'mine' });
    expect(savedBases(applied.mod, applied.folder).fileBases).toEqual({ a: '#theirs' });
    expect(applied.folder.syncedMod).toBeNull();
  });
});
