// The shell's seams for the areas that arrive with their own work: each answers with a clear failure (never
// a made-up result) until its module is wired in here.

export const NOT_AVAILABLE_YET = 'ainda não está disponível nesta versão.';

/**
 * Whether the knowledge library has official documentation for a version and loader (mod/knowledge/'s
 * function of the same name and arguments); null while that library is not part of the page.
 */
export function hasOfficialDocumentation(_version: string, _loader: string): boolean | null {
  return null;
}
