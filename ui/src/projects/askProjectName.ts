import type { DesktopProjectNameMode } from '../bridge/records';
import type { PageQuestions } from '../lib/questions';

export interface ProjectNameChoice {
  projectName: string;
  projectNameMode: DesktopProjectNameMode;
  modName: string;
}

export const MIRROR_QUESTION =
  'Deseja espelhar o nome do mod com o nome do projeto?\n\nOK = espelhar\nCancelar = nome do mod separado';

/** Asks for the project's name and whether the mod carries the same one; null when the user gives up. */
export async function askProjectName(
  questions: PageQuestions,
  onError: (message: string) => void,
  defaultName: string,
  defaultModName: string,
): Promise<ProjectNameChoice | null> {
  const suggested = (defaultName || defaultModName || 'Novo Projeto').trim();
  const answer = await questions.prompt('Nome do projeto:', suggested);
  if (answer === null || answer === undefined) return null;
  const projectName = String(answer).trim();
  if (!projectName) {
    onError('Nome do projeto é obrigatório.');
    return null;
  }
  if (await questions.confirm(MIRROR_QUESTION)) {
    return { projectName, projectNameMode: 'linked', modName: projectName };
  }
  const modAnswer = await questions.prompt('Nome do mod (separado do projeto):', defaultModName || projectName);
  if (modAnswer === null || modAnswer === undefined) return null;
  const modName = String(modAnswer).trim();
  if (!modName) {
    onError('Nome do mod é obrigatório.');
    return null;
  }
  return { projectName, projectNameMode: 'independent', modName };
}
