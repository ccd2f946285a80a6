// The shell's seams for the areas that arrive with their own work: each answers with a clear failure (never
// a made-up result) until its module is wired in here.
import type { PageMod, ProjectMetadata } from '../projects/types';

export const NOT_AVAILABLE_YET = 'ainda não está disponível nesta versão.';

export class NotAvailableError extends Error {
  constructor(what: string) {
    super(`${what} ${NOT_AVAILABLE_YET}`);
    this.name = 'NotAvailableError';
  }
}

/** Project templates and scaffolding (mod/). */
export function scaffoldModProject(_details: ProjectMetadata, _version: string, _loader: string): PageMod {
  throw new NotAvailableError('Modelos de projeto');
}

/** Whether the knowledge library has official documentation for a loader and version (mod/knowledge/). */
export function hasOfficialDocumentation(_loader: string, _version: string): boolean | null {
  return null;
}
