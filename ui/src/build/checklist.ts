// The Build tab's checks before a local build. The manifest check follows the mod's loader, as the
// native build does, so a NeoForge or Forge mod with its own manifest can pass.
import type { DesktopJavaStatus, GeneratedModPayload } from '../bridge/records';
import { isBinaryFile } from '../mod/binaryTypes';
import { gameStartBuildCheck } from '../mod/checks/gameStart';
import { recipeFolderFor } from '../mod/versions';
import {
  MIN_GRADLE_FOR_JAVA_21,
  NEOFORGE_METADATA,
  buildScriptAssignedNames,
  findRootGradleProperties,
  gradleTooOldForJava21,
  hasTemplatePlaceholder,
  isUnresolvedProjectReference,
  normalizeLoaderName,
  normalizePrevalidationPath,
  parseGradleProperties,
  recipeFolderOfPath,
  slashPath,
  wrapperGradleVersion,
} from '../mod/checks/prevalidation';

export type BuildCheckId =
  'project' | 'java' | 'gradle' | 'wrapper' | 'fabric' | 'recipes' | 'placeholders' | 'gameStart';

export interface BuildCheck {
  id: BuildCheckId;
  label: string;
  ok: boolean;
  hint: string;
}

export interface BuildChecklist {
  checks: BuildCheck[];
  placeholderFile: string | null;
  recipeFolder: 'recipe' | 'recipes';
}

function baseName(path: string): string {
  const slashed = slashPath(path);
  return slashed.slice(slashed.lastIndexOf('/') + 1).toLowerCase();
}

const PROJECT_REFERENCE = /\$\{(project\.[A-Za-z0-9_.-]+)\}/g;

/**
 * An unresolved placeholder of a text file: a template token; in a Gradle script a `${project.…}` that
 * neither gradle.properties nor Gradle itself provides; in any other file every `${project.…}` (resource
 * expansion knows no `project`). Binary files hold Base64 and are never searched.
 */
function hasPlaceholder(
  path: string,
  content: string,
  properties: Record<string, string>,
  assigned: ReadonlySet<string>,
): boolean {
  if (isBinaryFile({ path, content })) return false;
  if (hasTemplatePlaceholder(content)) return true;
  if (!content.includes('${project.')) return false;
  const name = baseName(path);
  if (!name.endsWith('.gradle') && !name.endsWith('.gradle.kts')) return true;
  return [...content.matchAll(PROJECT_REFERENCE)].some((match) =>
    isUnresolvedProjectReference(match[1], properties, assigned),
  );
}

function manifestCheck(loader: string, names: Set<string>, paths: string[]): Omit<BuildCheck, 'id'> {
  const kind = normalizeLoaderName(loader);
  if (kind === 'NeoForge' || kind === 'Forge') {
    const ok = paths.some((path) => NEOFORGE_METADATA.includes(normalizePrevalidationPath(path)));
    const manifest = kind === 'NeoForge' ? 'neoforge.mods.toml' : 'mods.toml';
    return {
      label: `Manifesto do mod (${manifest})`,
      ok,
      hint: `Adicione META-INF/${manifest} em src/main/resources.`,
    };
  }
  return {
    label: 'Manifesto do mod (fabric.mod.json)',
    ok: names.has('fabric.mod.json'),
    hint: 'Adicione fabric.mod.json em src/main/resources.',
  };
}

export function computeBuildChecklist(
  mod: GeneratedModPayload | null | undefined,
  javaStatus: DesktopJavaStatus | null | undefined,
  version: string,
  loader: string,
): BuildChecklist {
  const files = Array.isArray(mod?.files) ? mod.files.filter((file) => file && typeof file.path === 'string') : [];
  const names = new Set(files.map((file) => baseName(file.path)));
  const paths = files.map((file) => slashPath(file.path).toLowerCase());
  const recipeFolder = recipeFolderFor(version);
  const recipesOk = files.every((file) => {
    const folder = recipeFolderOfPath(file.path);
    return folder === null || folder === recipeFolder;
  });
  const propertiesFile = findRootGradleProperties(files);
  const properties = parseGradleProperties(typeof propertiesFile?.content === 'string' ? propertiesFile.content : '');
  const textOf = (content: unknown) => (typeof content === 'string' ? content : '');
  const assigned = buildScriptAssignedNames(
    files
      .filter((file) => /(?:^|\/)build\.gradle(?:\.kts)?$/i.test(slashPath(file.path)))
      .map((file) => ({ path: file.path, content: textOf(file.content) })),
  );
  const placeholderFile =
    files.find((file) => hasPlaceholder(file.path, textOf(file.content), properties, assigned))?.path ?? null;
  const wrapperVersion = wrapperGradleVersion(
    files.map((file) => ({ path: file.path, content: textOf(file.content) })),
  );
  const wrapperTooOld = wrapperVersion !== null && gradleTooOldForJava21(wrapperVersion);
  const modid = mod?.modid || 'modid';
  const checks: BuildCheck[] = [
    {
      id: 'project',
      label: 'Projeto gerado com arquivos',
      ok: files.length > 0,
      hint: 'Gere o mod na aba Projeto antes de compilar.',
    },
    {
      id: 'java',
      label: 'Java 21 x64 válido',
      ok: javaStatus?.status === 'ready',
      hint: 'Abra Runtime Java e instale/selecione um Java 21 x64 válido.',
    },
    {
      id: 'gradle',
      label: 'Arquivos Gradle obrigatórios',
      ok:
        (names.has('build.gradle') || names.has('build.gradle.kts')) &&
        (names.has('settings.gradle') || names.has('settings.gradle.kts')) &&
        names.has('gradle.properties'),
      hint: 'Garanta build.gradle, settings.gradle e gradle.properties.',
    },
    {
      id: 'wrapper',
      label: 'Gradle do wrapper roda no Java 21',
      ok: !wrapperTooOld,
      hint: wrapperTooOld
        ? `O wrapper usa Gradle ${wrapperVersion}; o Java 21 precisa de Gradle ${MIN_GRADLE_FOR_JAVA_21.join('.')} ou mais novo. Abra o Riziz Arudez para atualizar o wrapper.`
        : 'O wrapper do projeto (ou o do programa) roda no Java 21.',
    },
    { id: 'fabric', ...manifestCheck(loader, names, paths) },
    {
      id: 'recipes',
      label: `Pasta de receita compatível (${recipeFolder}/)`,
      ok: recipesOk,
      hint:
        recipeFolder === 'recipe'
          ? `Para 1.21+, use data/${modid}/recipe/.`
          : `Para versões anteriores, use data/${modid}/recipes/.`,
    },
    {
      id: 'placeholders',
      label: 'Sem placeholders não resolvidos',
      ok: placeholderFile === null,
      hint: placeholderFile ? `Corrija placeholders em ${placeholderFile}.` : 'Verificação de placeholders concluída.',
    },
    { id: 'gameStart', ...gameStartBuildCheck(files, version, loader) },
  ];
  return { checks, placeholderFile, recipeFolder };
}

export function checklistPasses(checklist: BuildChecklist): boolean {
  return checklist.checks.every((check) => check.ok);
}
