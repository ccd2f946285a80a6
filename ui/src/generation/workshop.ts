// The mod-building steps that generation borrows from the version rules, templates and visual builders
// (ui/src/mod, ui/src/builders): one import point, so the flows name each step once.
import type { GeneratedMod, ModDetails, ModFile } from './types';

export type TemplateKind = 'fabric-1.21.1' | 'fabric-1.21.10' | 'neoforge';

export interface VisualAssetsResult {
  files: ModFile[];
  preferredFile?: string | null;
  summary: string;
}

function missing(step: string): never {
  throw new Error(`${step} não está disponível nesta versão da página.`);
}

/** The files of one project template, tokens still in place. */
export function projectTemplateFiles(_kind: TemplateKind): ModFile[] {
  return missing('projectTemplates');
}

export function scaffoldModProject(_details: ModDetails, _version: string, _loader: string): GeneratedMod {
  return missing('scaffoldModProject');
}

export function mergeGeneratedFiles(_base: GeneratedMod, _files: ModFile[]): GeneratedMod {
  return missing('mergeGeneratedFiles');
}

export function applyPlaceholderTextures(_files: ModFile[]): void {
  missing('applyPlaceholderTextures');
}

export async function injectModIcon(_mod: GeneratedMod, _icon: ModDetails['icon']): Promise<GeneratedMod> {
  return missing('injectModIcon');
}

export function applyVisualAssets(
  _files: ModFile[],
  _modid: string,
  _type: string,
  _settings: unknown,
): VisualAssetsResult {
  return missing('applyVisualAssets');
}
