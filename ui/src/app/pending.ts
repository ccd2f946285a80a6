// The shell's seams for the areas that arrive with their own work: each answers with a clear failure (never
// a made-up result) until its module is wired in.

export const NOT_AVAILABLE_YET = 'ainda não está disponível nesta versão.';
