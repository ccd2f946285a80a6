// The Build tab's checks before a local build. They judge what the build reads, as the pre-validation
// and the native build do, and give the same answer for each file: the manifest where the build takes it from
// (its resources, or a template it expands), the recipes it packs, the placeholders left in what it reads.
import type { DesktopJavaStatus, GeneratedModPayload } from '../bridge/records';
import { gameStartBuildCheck } from '../mod/checks/gameStart';
import { recipeFolderFor } from '../mod/versions';
import { modMetadataOf, readBuild, recipeFolderIn } from '../mod/checks/buildReads';
import { parseGradleProperties } from '../mod/gradleProperties';
import {
  MIN_GRADLE_FOR_JAVA_21,
  findRootGradleProperties,
  gradleTooOldForJava21,
  normalizeLoaderName,
  placeholderIssues,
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

function manifestCheck(loader: string, metadata: { fabric: unknown[]; neoforge: unknown[] }): Omit<BuildCheck, 'id'> {
  const kind = normalizeLoaderName(loader);
  if (kind === 'NeoForge' || kind === 'Forge') {
    const manifest = kind === 'NeoForge' ? 'neoforge.mods.toml' : 'mods.toml';
    return {
      label: `Manifesto do mod (${manifest})`,
      ok: metadata.neoforge.length > 0,
      hint: `Adicione META-INF/${manifest} em src/main/resources.`,
    };
  }
  return {
    label: 'Manifesto do mod (fabric.mod.json)',
    ok: metadata.fabric.length > 0,
    hint: 'Adicione fabric.mod.json em src/main/resources.',
  };
}

/** The placeholder checks whose fault names a file on the checklist. */
const PLACEHOLDER_CODES = new Set([
  'PREVAL_PLACEHOLDER_UNRESOLVED',
  'PREVAL_TEMPLATE_TOKEN_UNRESOLVED',
  'PREVAL_PROJECT_PLACEHOLDER_UNRESOLVED',
]);

export function computeBuildChecklist(
  mod: GeneratedModPayload | null | undefined,
  javaStatus: DesktopJavaStatus | null | undefined,
  version: string,
  loader: string,
): BuildChecklist {
  const files = (
    Array.isArray(mod?.files) ? mod.files.filter((file) => file && typeof file.path === 'string') : []
  ).map((file) => ({ path: file.path, content: typeof file.content === 'string' ? file.content : '' }));
  const names = new Set(files.map((file) => baseName(file.path)));
  const reads = readBuild(files);
  const recipeFolder = recipeFolderFor(version);
  const recipesOk = files.every((file) => {
    const folder = recipeFolderIn(reads, file.path);
    return folder === null || folder === recipeFolder;
  });
  const properties = parseGradleProperties(findRootGradleProperties(files)?.content ?? '');
  const placeholderFile =
    placeholderIssues(files, reads, properties).find((entry) => PLACEHOLDER_CODES.has(entry.code))?.file ?? null;
  const wrapperVersion = wrapperGradleVersion(files);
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
    { id: 'fabric', ...manifestCheck(loader, modMetadataOf(reads, files)) },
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
