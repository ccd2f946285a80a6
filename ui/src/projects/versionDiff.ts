// Comparing two file sets of a mod (the working copy, a local snapshot, a cloud version) and restoring chosen
// files of one of them into the working copy.
import { structuredPatch } from 'diff';
import type { ModFilePayload } from '../bridge/records';
import { binaryContentSize, isBinaryFile } from '../mod/binaryTypes';
import type { PageMod } from '../mod/types';

export type DiffSourceType = 'working' | 'local_snapshot' | 'cloud_version';

export interface DiffSource {
  id: string;
  type: DiffSourceType;
  label: string;
  createdAt: number;
  /** Null while a local snapshot's content has not been read yet. */
  files: ModFilePayload[] | null;
}

export type FileChange = 'added' | 'removed' | 'modified';

export interface FileDiffEntry {
  path: string;
  changeType: FileChange;
  /** Bytes: a binary file's decoded ones, a text's in UTF-8; 0 for an absent side. */
  leftSize: number;
  rightSize: number;
  leftContent: string;
  rightContent: string;
  /** Whether a side holds its file as Base64 bytes. */
  binary: boolean;
}

export interface FileSetDiff {
  entries: FileDiffEntry[];
  added: number;
  removed: number;
  modified: number;
  total: number;
}

export const diffPath = (path: string) => String(path ?? '').replace(/\\/g, '/');

function byPath(files: readonly ModFilePayload[]): Map<string, ModFilePayload> {
  const map = new Map<string, ModFilePayload>();
  for (const file of files) map.set(diffPath(file.path), file);
  return map;
}

export function diffFileSets(left: readonly ModFilePayload[], right: readonly ModFilePayload[]): FileSetDiff {
  const leftFiles = byPath(left);
  const rightFiles = byPath(right);
  const paths = [...new Set([...leftFiles.keys(), ...rightFiles.keys()])].sort((a, b) => a.localeCompare(b));
  const entries: FileDiffEntry[] = [];
  for (const path of paths) {
    const l = leftFiles.get(path);
    const r = rightFiles.get(path);
    const leftContent = l ? String(l.content ?? '') : '';
    const rightContent = r ? String(r.content ?? '') : '';
    let changeType: FileChange;
    if (!l) changeType = 'added';
    else if (!r) changeType = 'removed';
    else if (leftContent !== rightContent) changeType = 'modified';
    else continue;
    const binary = [l, r].some((file) => file && isBinaryFile(file));
    entries.push({
      path,
      changeType,
      leftSize: l ? sizeOf(l, binary) : 0,
      rightSize: r ? sizeOf(r, binary) : 0,
      leftContent,
      rightContent,
      binary,
    });
  }
  const count = (kind: FileChange) => entries.filter((entry) => entry.changeType === kind).length;
  return {
    entries,
    added: count('added'),
    removed: count('removed'),
    modified: count('modified'),
    total: entries.length,
  };
}

const utf8 = new TextEncoder();

function sizeOf(file: ModFilePayload, binary: boolean): number {
  const content = String(file.content ?? '');
  return binary ? binaryContentSize(content) : utf8.encode(content).length;
}

/**
 * What the two panes show of an entry: a changed text's difference (each side's changed lines, marked "-" or
 * "+", with three lines of context, the hunks apart by "..."), a whole added or removed text as
 * `shortenPreview` has it, and a binary file's size.
 */
export function previewSides(entry: FileDiffEntry): { left: string; right: string } {
  const absent = '(arquivo ausente)';
  if (entry.binary) {
    const bytes = (size: number) => `(arquivo binário de ${size} bytes)`;
    return {
      left: entry.changeType === 'added' ? absent : bytes(entry.leftSize),
      right: entry.changeType === 'removed' ? absent : bytes(entry.rightSize),
    };
  }
  if (entry.changeType !== 'modified') {
    return {
      left: entry.changeType === 'added' ? absent : shortenPreview(entry.leftContent),
      right: entry.changeType === 'removed' ? absent : shortenPreview(entry.rightContent),
    };
  }
  const eol = (text: string) => text.replace(/\r\n/g, '\n');
  const { hunks } = structuredPatch('', '', eol(entry.leftContent), eol(entry.rightContent), '', '', { context: 3 });
  const side = (dropped: '+' | '-') =>
    hunks
      .map((hunk) => hunk.lines.filter((line) => !line.startsWith(dropped) && !line.startsWith('\\')).join('\n'))
      .join('\n...\n');
  // Texts that differ only in their line ends have no hunk of lines.
  if (hunks.length === 0)
    return { left: '(só as quebras de linha mudaram)', right: '(só as quebras de linha mudaram)' };
  return { left: side('+'), right: side('-') };
}

/** A text of at most 16 lines stays whole; a longer one keeps its first 8 lines, "..." and its last 7. */
export function shortenPreview(text: string): string {
  const lines = String(text ?? '').split(/\r?\n/);
  if (lines.length <= 16) return text;
  return [...lines.slice(0, 8), '...', ...lines.slice(-7)].join('\n');
}

export interface RestoreResult {
  mod: PageMod;
  restored: number;
  removed: number;
}

/** The selected paths of the working copy made equal to the right source: replaced, removed or added. */
export function restoreFromSource(
  working: PageMod,
  rightFiles: readonly ModFilePayload[],
  selectedPaths: readonly string[],
): RestoreResult {
  if (selectedPaths.length === 0) return { mod: working, restored: 0, removed: 0 };
  const selected = new Set(selectedPaths.map(diffPath));
  const right = byPath(rightFiles);
  let restored = 0;
  let removed = 0;
  const files: ModFilePayload[] = [];
  for (const file of working.files) {
    const path = diffPath(file.path);
    if (!selected.has(path)) {
      files.push(file);
      continue;
    }
    const replacement = right.get(path);
    if (replacement) {
      files.push({ ...replacement });
      restored += 1;
    } else {
      removed += 1;
    }
  }
  for (const path of selectedPaths.map(diffPath)) {
    if (files.some((file) => diffPath(file.path) === path)) continue;
    const addition = right.get(path);
    if (addition) {
      files.push({ ...addition });
      restored += 1;
    }
  }
  return { mod: { ...working, files, timestamp: Date.now() }, restored, removed };
}

export interface SnapshotSummary {
  id: string;
  createdAt: number;
  source: string;
}

export interface CloudVersionLike {
  id?: unknown;
  version_number?: unknown;
  created_at?: unknown;
  files?: unknown;
}

export function cloudTime(value: unknown): number {
  if (typeof value === 'number' && Number.isFinite(value)) return value;
  const parsed = Date.parse(String(value ?? ''));
  return Number.isFinite(parsed) ? parsed : 0;
}

const localTime = (ms: number) => new Date(ms).toLocaleString();

/** The sources in the chooser's order: the working copy, the local snapshots, the cloud versions, newest first. */
export function diffSources(
  working: PageMod | null,
  snapshots: readonly SnapshotSummary[],
  snapshotFiles: ReadonlyMap<string, ModFilePayload[]>,
  cloudVersions: readonly CloudVersionLike[],
  now = Date.now(),
): DiffSource[] {
  const sources: DiffSource[] = [];
  if (working) {
    sources.push({
      id: 'working',
      type: 'working',
      label: `Working copy (${working.modid})`,
      createdAt: typeof working.timestamp === 'number' ? working.timestamp : now,
      files: working.files,
    });
  }
  for (const snapshot of [...snapshots].sort((a, b) => b.createdAt - a.createdAt)) {
    sources.push({
      id: `local:${snapshot.id}`,
      type: 'local_snapshot',
      label: `Local ${localTime(snapshot.createdAt)} (${snapshot.source})`,
      createdAt: snapshot.createdAt,
      files: snapshotFiles.get(snapshot.id) ?? null,
    });
  }
  const cloud = [...cloudVersions].sort((a, b) => cloudTime(b.created_at) - cloudTime(a.created_at));
  for (const version of cloud) {
    const createdAt = cloudTime(version.created_at);
    sources.push({
      id: `cloud:${String(version.id ?? '')}`,
      type: 'cloud_version',
      label: `Cloud ${String(version.version_number ?? '')} (${localTime(createdAt)})`,
      createdAt,
      files: Array.isArray(version.files) ? (version.files as ModFilePayload[]) : [],
    });
  }
  return sources;
}
