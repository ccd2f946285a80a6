// The mod-building steps that generation borrows from the version rules, templates and visual builders
// (ui/src/mod, ui/src/builders): one import point, so the flows name each step once.
import type { ModFilePayload } from '../bridge/records';
import { projectTemplates } from '../mod/scaffold';
import { visualAssetFiles } from '../mod/visualAssets';
import type { ModFile } from './types';

export { injectModIcon } from '../mod/icon';
export { mergeEditedFiles, mergeGeneratedFiles } from '../mod/merge';
export { applyPlaceholderTextures } from '../mod/placeholders';
export { scaffoldModProject } from '../mod/scaffold';
export { projectAvailability } from '../mod/templates/projectValues';

export type TemplateKind = 'fabric-1.21.1' | 'fabric-1.21.10' | 'neoforge';

const templateIds: Record<TemplateKind, string> = {
  'fabric-1.21.1': 'fabric-1.21.1',
  'fabric-1.21.10': 'fabric-1.21.10',
  neoforge: 'neoforge-1.21',
};

/** The files of one project template, tokens still in place. */
export function projectTemplateFiles(kind: TemplateKind): ModFilePayload[] {
  const template = projectTemplates.find((candidate) => candidate.id === templateIds[kind]);
  if (!template) throw new Error(`Modelo de projeto ausente: ${kind}`);
  return template.files.map((file) => ({ path: file.path, content: file.content }));
}

export interface VisualAssetsResult {
  files: ModFile[];
  preferredFile?: string | null;
  summary: string;
}

/**
 * A visual builder's assets (its texture, model(s) and language entries) for the generation's answer, which
 * the flow then merges over that answer; the preferred file is the model it selects.
 */
export function applyVisualAssets(
  files: ModFile[],
  modid: string,
  type: string,
  settings: unknown,
): VisualAssetsResult {
  return visualAssetFiles(files, modid, type, settings);
}
