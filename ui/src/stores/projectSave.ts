// What the page sends to save the current local project: built here only, by the shell's one save road.
import type { DesktopProjectNameMode, DesktopProjectSavePayload, GeneratedModPayload } from '../bridge/records';

/** The project saved into: its folder and the name fields its manifest carries. */
export interface ProjectSaveTarget {
  path: string;
  name: string;
  projectNameMode?: DesktopProjectNameMode | null;
  remoteProjectId?: string | null;
}

export interface ProjectSaveContent {
  version: string;
  loader: string;
  prompt: string;
  mod: GeneratedModPayload;
  /** Set by the save after a build only. */
  lastBuildStatus?: 'success' | 'failed';
}

/**
 * The save payload: the name mode defaults to "linked", the remote project's id goes along only when the project
 * has one, and every file goes with its base (mod/folder.ts).
 */
export function projectSavePayload(
  project: ProjectSaveTarget,
  content: ProjectSaveContent,
  bases: { fileBases: Record<string, string>; removedFiles: Record<string, string> },
): DesktopProjectSavePayload {
  const payload: DesktopProjectSavePayload = {
    path: project.path,
    version: content.version,
    loader: content.loader,
    prompt: content.prompt,
    ...(content.lastBuildStatus ? { lastBuildStatus: content.lastBuildStatus } : {}),
    projectName: project.name,
    projectNameMode: project.projectNameMode || 'linked',
    mod: content.mod,
    fileBases: bases.fileBases,
    removedFiles: bases.removedFiles,
  };
  if (project.remoteProjectId) payload.remoteProjectId = project.remoteProjectId;
  return payload;
}
