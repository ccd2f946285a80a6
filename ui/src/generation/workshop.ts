// The mod-building steps that generation borrows from the version rules, templates and visual builders
// (ui/src/mod, ui/src/builders): one import point, so the flows name each step once.
import type { ModFilePayload } from '../bridge/records';
import { projectTemplates } from '../mod/scaffold';
import type { ModFile } from './types';

export { injectModIcon } from '../mod/icon';
export { mergeGeneratedFiles } from '../mod/merge';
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
 * The visual builders' assets for the next generation. The builders' output step lives in ui/src/builders;
 * until it is part of the page a pending output fails the generation with this text instead of being lost.
 */
export function applyVisualAssets(
  _files: ModFile[],
  _modid: string,
  _type: string,
  _settings: unknown,
): VisualAssetsResult {
  throw new Error('A saída dos construtores visuais ainda não está disponível nesta versão da página.');
}
