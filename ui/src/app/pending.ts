// The shell's seams for the areas that arrive with their own work: each answers with a clear failure (never
// a made-up result) until its module is wired in here.

export const NOT_AVAILABLE_YET = 'ainda não está disponível nesta versão.';

/** Whether the knowledge library has official documentation for a loader and version (mod/knowledge/). */
export function hasOfficialDocumentation(_loader: string, _version: string): boolean | null {
  return null;
}
