// The Riziz Arudez: diagnoses from the pre-validation and from the last build's main cause, each with a
// patch where one can be made safely, applied on a copy of the mod in report order.
import type { GeneratedModPayload, ModFilePayload } from '../bridge/records';
import { fabricValuesFor, neoforgeValuesFor } from '../mod/templates/projectValues';
import { DEFAULT_GAME_VERSION } from '../mod/versions';
import { modMetadataOf, readBuild } from '../mod/checks/buildReads';
import { neoforgeMetadataFile } from '../mod/versionFacts';
import { dataFolderMove, type GameStartCode } from '../mod/checks/gameStart';
import { parseGradleProperties } from '../mod/gradleProperties';
import {
  GRADLE_WRAPPER_PROPERTIES_PATH,
  compiledSources,
  findRootGradleProperties,
  prevalidateBuild,
  slashPath,
  type IssueSeverity,
  type MappingProfile,
  type PrevalidationIssue,
} from '../mod/checks/prevalidation';

export type DoctorCategory = 'mapping' | 'version' | 'asset/path' | 'gradle' | 'syntax/runtime';

export interface BuildDoctorPatch {
  type: 'replace_content' | 'rename_file';
  filePath: string;
  summary: string;
  beforePreview: string;
  afterPreview: string;
  beforeContent?: string;
  afterContent?: string;
  fromPath?: string;
  toPath?: string;
  /** Further files the same fix rewrites (the game dependency of fabric.mod.json with the version). */
  alsoReplace?: { filePath: string; afterContent: string }[];
}

export interface BuildDoctorDiagnosis {
  id: string;
  code: string;
  severity: IssueSeverity;
  category: DoctorCategory;
  confidence: 'high' | 'medium';
  title: string;
  description?: string;
  suggestedAction: string;
  canAutoFix: boolean;
  patch?: BuildDoctorPatch;
  filePath?: string;
}

export interface BuildDoctorReport {
  generatedAt: number;
  version: string;
  loader: string;
  mappingProfile: MappingProfile | null;
  mainCause: string | null;
  rules: BuildDoctorDiagnosis[];
}

export interface BuildDoctorInput {
  mod: GeneratedModPayload | null | undefined;
  version: string;
  loader: string;
  mainCause?: string | null;
}

export interface BuildDoctorApplyResult<T extends GeneratedModPayload> {
  mod: T;
  applied: BuildDoctorDiagnosis[];
  skipped: BuildDoctorDiagnosis[];
}

const PREVIEW_LINES_WHOLE = 24;
const PREVIEW_EDGE_LINES = 12;

/** A text of at most 24 lines whole; a longer one as its first 12 lines, "..." and its last 12. */
export function previewText(text: string): string {
  const lines = String(text ?? '').split('\n');
  if (lines.length <= PREVIEW_LINES_WHOLE) return lines.join('\n');
  return [...lines.slice(0, PREVIEW_EDGE_LINES), '...', ...lines.slice(-PREVIEW_EDGE_LINES)].join('\n');
}

const BASE36 = '0123456789abcdefghijklmnopqrstuvwxyz';

function randomSuffix(): string {
  let suffix = '';
  for (let i = 0; i < 6; i += 1) suffix += BASE36[Math.floor(Math.random() * BASE36.length)];
  return suffix;
}

function sameFilePath(a: string, b: string): boolean {
  return slashPath(a).toLowerCase() === slashPath(b).toLowerCase();
}

function findFile(files: readonly ModFilePayload[], path: string | null | undefined): ModFilePayload | undefined {
  if (!path) return undefined;
  return files.find((file) => typeof file.path === 'string' && sameFilePath(file.path, path));
}

function categoryOf(code: string): DoctorCategory {
  if (code.includes('MAPPING') || code.includes('IMPORT')) return 'mapping';
  if (code.includes('VERSION')) return 'version';
  if (code.includes('RECIPE') || code.includes('PATH')) return 'asset/path';
  if (code.includes('GRADLE') || code.includes('BUILD')) return 'gradle';
  return 'syntax/runtime';
}

function replacePatch(file: ModFilePayload, afterContent: string, summary: string): BuildDoctorPatch {
  return {
    type: 'replace_content',
    filePath: file.path,
    summary,
    beforePreview: previewText(file.content),
    afterPreview: previewText(afterContent),
    beforeContent: file.content,
    afterContent,
  };
}

function withPatch(diagnosis: BuildDoctorDiagnosis, patch: BuildDoctorPatch | null): BuildDoctorDiagnosis {
  return patch ? { ...diagnosis, patch, canAutoFix: true } : diagnosis;
}

/**
 * gradle.properties moved to another game version: `minecraft_version` and, for the keys the file has, every
 * value that goes with the version in real projects of the loader (Yarn build and Fabric API; NeoForge and its
 * ranges, Parchment). A version without known values changes `minecraft_version` only.
 */
export function propertiesForVersion(content: string, version: string, loader: string | null | undefined): string {
  const values: Record<string, string> = { minecraft_version: version };
  const kind = String(loader ?? '').toLowerCase();
  const fabric = kind === 'neoforge' || kind === 'forge' ? null : fabricValuesFor(version);
  if (fabric) {
    Object.assign(values, {
      yarn_mappings: fabric.yarn,
      fabric_api_version: fabric.fabricApi,
      fabric_version: fabric.fabricApi,
    });
  }
  const neoforge = kind === 'neoforge' ? neoforgeValuesFor(version) : null;
  if (neoforge) {
    Object.assign(values, {
      minecraft_version_range: `[${version}]`,
      neo_version: neoforge.neoforge,
      neo_version_range: `[${neoforge.neoforge},)`,
    });
    if (neoforge.parchment) {
      Object.assign(values, {
        parchment_minecraft_version: neoforge.parchment.minecraft,
        parchment_mappings_version: neoforge.parchment.mappings,
      });
    }
  }
  return content.replace(/^([ \t]*([A-Za-z0-9_.-]+)[ \t]*[=:][ \t]*)(.*)$/gm, (line, key: string, name: string) =>
    name in values ? `${key}${values[name]}` : line,
  );
}

/** The game dependency of a fabric.mod.json moved to the version ("~1.21.4"); the text itself otherwise. */
export function fabricMetadataForVersion(content: string, version: string): string {
  const depends = /"depends"\s*:\s*\{/.exec(content);
  if (!depends) return content;
  const start = depends.index + depends[0].length;
  const close = content.indexOf('}', start);
  const block = content.slice(start, close < 0 ? content.length : close);
  const moved = block.replace(/("minecraft"\s*:\s*)"[^"]*"/, (_match, key: string) => `${key}"~${version}"`);
  return content.slice(0, start) + moved + content.slice(start + block.length);
}

/** One pre-validation issue as a diagnosis, with its patch for the codes that have one. */
export function diagnosisFromIssue(
  issue: PrevalidationIssue,
  files: readonly ModFilePayload[],
  version: string,
  loader: string | null = null,
): BuildDoctorDiagnosis {
  const base: BuildDoctorDiagnosis = {
    id: `rule-${issue.code}-${issue.file ?? 'global'}-${randomSuffix()}`,
    code: issue.code,
    severity: issue.severity,
    category: categoryOf(issue.code),
    confidence: issue.severity === 'error' ? 'high' : 'medium',
    title: issue.code,
    description: issue.message,
    suggestedAction: 'Revise o diagnóstico e ajuste manualmente.',
    canAutoFix: false,
    ...(issue.file ? { filePath: issue.file } : {}),
  };

  switch (issue.code) {
    case 'PREVAL_FABRIC_MAPPING_MISMATCH': {
      const diagnosis: BuildDoctorDiagnosis = {
        ...base,
        category: 'mapping',
        confidence: 'high',
        title: 'Mismatch de Mapeamento Fabric',
        suggestedAction: 'Troque imports incompatíveis para o namespace correto do mapeamento.',
      };
      const [wrong, suggested] = [...issue.message.matchAll(/'([^']*)'/g)].map((match) => match[1]);
      const file = findFile(files, issue.file);
      if (!wrong || suggested === undefined || !file || !file.content.includes(wrong)) return diagnosis;
      const after = file.content.split(wrong).join(suggested);
      return withPatch(diagnosis, replacePatch(file, after, `Substituir '${wrong}' por '${suggested}'.`));
    }
    case 'PREVAL_RECIPE_FOLDER_INCOMPATIBLE': {
      const diagnosis: BuildDoctorDiagnosis = {
        ...base,
        category: 'asset/path',
        confidence: 'high',
        title: 'Pasta de Receita Incompatível',
        suggestedAction: 'Renomeie o caminho recipe/recipes para o padrão da versão alvo.',
      };
      const file = findFile(files, issue.file);
      if (!file) return diagnosis;
      const fromPath = slashPath(file.path);
      // Only the folder right under the data namespace moves: data/{ns}/recipes/… ↔ data/{ns}/recipe/….
      const toPath = fromPath.replace(
        /(^|\/)(data\/[^/]+\/)(recipes?)\//,
        (_match, lead: string, data: string, folder: string) =>
          `${lead}${data}${folder === 'recipes' ? 'recipe' : 'recipes'}/`,
      );
      if (toPath === fromPath) return diagnosis;
      return withPatch(diagnosis, {
        type: 'rename_file',
        filePath: file.path,
        summary: `Renomear arquivo para compatibilidade de ${version}.`,
        beforePreview: fromPath,
        afterPreview: toPath,
        fromPath,
        toPath,
      });
    }
    case 'PREVAL_VERSION_MISMATCH': {
      const diagnosis: BuildDoctorDiagnosis = {
        ...base,
        category: 'version',
        confidence: 'high',
        title: 'Versão Divergente no Gradle',
        suggestedAction: 'Atualize minecraft_version no gradle.properties.',
      };
      const file = findRootGradleProperties(files);
      if (!file) return diagnosis;
      const after = propertiesForVersion(file.content, version, loader);
      if (after === file.content) return diagnosis;
      const patch = replacePatch(file, after, `Atualizar minecraft_version para ${version}.`);
      // The metadata the build puts into the jar moves with the version.
      const [metadata] = modMetadataOf(readBuild(files), files).fabric;
      const movedMetadata = metadata ? fabricMetadataForVersion(metadata.content, version) : null;
      if (metadata && movedMetadata !== null && movedMetadata !== metadata.content) {
        patch.alsoReplace = [{ filePath: metadata.path, afterContent: movedMetadata }];
      }
      return withPatch(diagnosis, patch);
    }
    case 'PREVAL_PLACEHOLDER_UNRESOLVED':
    case 'PREVAL_TEMPLATE_TOKEN_UNRESOLVED':
      return {
        ...base,
        category: 'syntax/runtime',
        confidence: 'medium',
        title: 'Placeholder Não Resolvido',
        suggestedAction: 'Adicione a propriedade ausente no gradle.properties ou remova o placeholder residual.',
      };
    case 'PREVAL_GRADLE_WRAPPER_TOO_OLD':
      return wrapperDiagnosis(base, files);
    case 'PREVAL_MOD_ID_INVALID':
    case 'PREVAL_MOD_ID_ENTRYPOINT_MISMATCH':
    case 'PREVAL_MOD_ID_PROJECT_MISMATCH':
    case 'PREVAL_GAME_DEPENDENCY_MISMATCH':
    case 'PREVAL_MIXIN_CONFIG_MISSING':
    case 'PREVAL_MIXIN_CLASS_MISSING':
    case 'PREVAL_MIXIN_PACKAGE_MISMATCH':
    case 'PREVAL_METADATA_FIELD_MISSING':
    case 'PREVAL_METADATA_FILE_OF_OTHER_VERSION':
    case 'PREVAL_DATA_FOLDER_OF_OTHER_VERSION':
    case 'PREVAL_YARN_OF_OTHER_VERSION':
    case 'PREVAL_JAVA_PACKAGE_MISMATCH':
    case 'PREVAL_JAVA_SYNTAX':
      return gameStartDiagnosis(issue.code, base, files, version);
    case 'PREVAL_REQUIRED_BUILD_FILE':
      return {
        ...base,
        category: 'gradle',
        confidence: 'high',
        title: 'Arquivo Gradle Ausente',
        suggestedAction: 'Regere o template base do projeto ou recrie os arquivos Gradle obrigatórios.',
      };
    default:
      return base;
  }
}

const GAME_START_DIAGNOSES: Record<GameStartCode, { title: string; action: string; category: DoctorCategory }> = {
  PREVAL_MOD_ID_INVALID: {
    title: 'Id do Mod Recusado pelo Loader',
    action:
      "Use um id de 2 a 64 caracteres que comece por letra minúscula, só com a-z, 0-9 e '_' (o Fabric aceita também '-').",
    category: 'syntax/runtime',
  },
  PREVAL_MOD_ID_ENTRYPOINT_MISMATCH: {
    title: '@Mod Diferente do modId',
    action: 'Use em @Mod o mesmo id de uma tabela [[mods]] dos metadados.',
    category: 'syntax/runtime',
  },
  PREVAL_MOD_ID_PROJECT_MISMATCH: {
    title: 'Id dos Metadados Diferente do Projeto',
    action: 'Use nos metadados o mod_id do gradle.properties, ou mude o mod_id para o id dos metadados.',
    category: 'syntax/runtime',
  },
  PREVAL_GAME_DEPENDENCY_MISMATCH: {
    title: 'Dependência de Outra Versão do Jogo',
    action: 'Ajuste a dependência de minecraft dos metadados para aceitar a versão do projeto.',
    category: 'version',
  },
  PREVAL_MIXIN_CONFIG_MISSING: {
    title: 'Configuração de Mixin Ausente',
    action: 'Crie o arquivo de configuração de mixin listado nos metadados, ou retire-o da lista.',
    category: 'asset/path',
  },
  PREVAL_MIXIN_CLASS_MISSING: {
    title: 'Classe de Mixin Ausente',
    action: 'Crie a classe no pacote da configuração de mixin, ou retire-a da lista.',
    category: 'syntax/runtime',
  },
  PREVAL_MIXIN_PACKAGE_MISMATCH: {
    title: 'Pacote da Configuração de Mixin Errado',
    action: "Corrija 'package' da configuração de mixin para o pacote onde as classes estão.",
    category: 'syntax/runtime',
  },
  PREVAL_METADATA_FIELD_MISSING: {
    title: 'Campo Obrigatório Ausente nos Metadados',
    action: 'Escreva modLoader="javafml" no topo do arquivo e modId em cada tabela [[mods]].',
    category: 'syntax/runtime',
  },
  PREVAL_METADATA_FILE_OF_OTHER_VERSION: {
    title: 'Arquivo de Metadados de Outra Versão',
    action: 'Renomeie o arquivo de metadados para o nome que o loader desta versão lê.',
    category: 'version',
  },
  PREVAL_DATA_FOLDER_OF_OTHER_VERSION: {
    title: 'Pasta de Dados de Outra Versão',
    action: 'Mova o arquivo para a pasta de dados com o nome desta versão.',
    category: 'asset/path',
  },
  PREVAL_YARN_OF_OTHER_VERSION: {
    title: 'Yarn de Outra Versão do Jogo',
    action: 'Use os mapeamentos Yarn da versão do projeto.',
    category: 'mapping',
  },
  PREVAL_JAVA_PACKAGE_MISMATCH: {
    title: 'Pacote Java Diferente da Pasta',
    action: "Mova o arquivo para a pasta do pacote, ou corrija a linha 'package'.",
    category: 'syntax/runtime',
  },
  PREVAL_JAVA_SYNTAX: {
    title: 'Erro de Sintaxe Java',
    action: "Feche cada '{', '(' e '[' e termine cada instrução com ';'.",
    category: 'syntax/runtime',
  },
};

function renamePatch(file: ModFilePayload, toPath: string, summary: string): BuildDoctorPatch {
  const fromPath = slashPath(file.path);
  return {
    type: 'rename_file',
    filePath: file.path,
    summary,
    beforePreview: fromPath,
    afterPreview: toPath,
    fromPath,
    toPath,
  };
}

/** A game-start issue as a diagnosis; the folder and file names of another version, and Yarn's, can move. */
function gameStartDiagnosis(
  code: GameStartCode,
  base: BuildDoctorDiagnosis,
  files: readonly ModFilePayload[],
  version: string,
): BuildDoctorDiagnosis {
  const known = GAME_START_DIAGNOSES[code];
  const diagnosis: BuildDoctorDiagnosis = {
    ...base,
    category: known.category,
    title: known.title,
    suggestedAction: known.action,
  };
  const file = findFile(files, base.filePath);
  if (!file) return diagnosis;
  if (code === 'PREVAL_DATA_FOLDER_OF_OTHER_VERSION') {
    const toPath = dataFolderMove(file.path, version);
    return toPath
      ? withPatch(diagnosis, renamePatch(file, toPath, `Mover para a pasta de dados de ${version}.`))
      : diagnosis;
  }
  if (code === 'PREVAL_METADATA_FILE_OF_OTHER_VERSION') {
    const fromPath = slashPath(file.path);
    const toPath = fromPath.replace(/(?:neoforge\.)?mods\.toml$/, neoforgeMetadataFile(version));
    return toPath !== fromPath
      ? withPatch(diagnosis, renamePatch(file, toPath, `Renomear para ${neoforgeMetadataFile(version)}.`))
      : diagnosis;
  }
  if (code === 'PREVAL_YARN_OF_OTHER_VERSION') {
    const yarn = fabricValuesFor(version)?.yarn;
    if (!yarn) return diagnosis;
    const after = file.content.replace(/^([ \t]*yarn_mappings[ \t]*[=:][ \t]*).*$/m, `$1${yarn}`);
    return after !== file.content ? withPatch(diagnosis, replacePatch(file, after, `Usar Yarn ${yarn}.`)) : diagnosis;
  }
  return diagnosis;
}

/**
 * The Gradle a wrapper too old for Java 21 moves to: the newest Gradle 8, which runs on Java 21 and keeps the
 * Gradle 8 API that the older Loom 1.x and ModDevGradle lines were written against (Gradle 9, the program's own
 * wrapper, removed parts of it).
 */
export const WRAPPER_UPGRADE_GRADLE = '8.14.3';

/** The build plugin that decides whether the wrapper can move: Loom 1.x and ModDevGradle can, others cannot. */
export function wrapperPlugin(files: readonly ModFilePayload[]): { name: string; movable: boolean } | null {
  const build = files
    .filter((file) => /(?:^|\/)(?:build|settings)\.gradle(?:\.kts)?$/i.test(slashPath(file.path)))
    .map((file) => file.content)
    .join('\n');
  const properties = parseGradleProperties(findRootGradleProperties(files)?.content ?? '');
  if (/net\.neoforged\.moddev/.test(build)) return { name: 'ModDevGradle', movable: true };
  const loom = /["']fabric-loom["']\s*\)?\s*version\s*\(?\s*["']([^"']+)["']/.exec(build);
  // `id 'fabric-loom' version '1.6-SNAPSHOT'`, its property, or the older `classpath 'net.fabricmc:fabric-loom:0.5-…'`.
  const classpath = /net\.fabricmc:fabric-loom:([^"'\s]+)/.exec(build)?.[1];
  const named = loom?.[1] ?? classpath;
  const loomVersion = !named || named.startsWith('${') ? properties.loom_version : named;
  if (loom || /fabric-loom/.test(build)) {
    const version = String(loomVersion ?? '').trim();
    return { name: version ? `Loom ${version}` : 'Loom', movable: /^1\./.test(version) };
  }
  if (/net\.minecraftforge\.gradle|ForgeGradle/.test(build)) return { name: 'ForgeGradle', movable: false };
  if (/net\.neoforged\.gradle/.test(build)) return { name: 'NeoGradle', movable: false };
  return null;
}

/** The wrapper moved to WRAPPER_UPGRADE_GRADLE; its checksum line goes, since it named the old archive. */
export function wrapperPropertiesMoved(content: string): string {
  return content
    .split('\n')
    .filter((line) => !/^\s*distributionSha256Sum\s*[=:]/.test(line))
    .join('\n')
    .replace(
      /^(\s*distributionUrl\s*[=:]\s*.*?gradle-)[^/]*?(-(?:bin|all)\.zip)\s*$/m,
      (_line, head: string, tail: string) => `${head}${WRAPPER_UPGRADE_GRADLE}${tail}`,
    );
}

function wrapperDiagnosis(base: BuildDoctorDiagnosis, files: readonly ModFilePayload[]): BuildDoctorDiagnosis {
  const plugin = wrapperPlugin(files);
  const diagnosis: BuildDoctorDiagnosis = {
    ...base,
    category: 'gradle',
    confidence: 'high',
    title: 'Gradle do wrapper antigo demais para o Java 21',
  };
  if (!plugin?.movable) {
    return {
      ...diagnosis,
      suggestedAction: plugin
        ? `O plugin ${plugin.name} deste projeto não roda num Gradle que suporte o Java 21, então o wrapper não pode ser trocado automaticamente: atualize o plugin (e o wrapper) para uma versão atual.`
        : 'Não reconheci o plugin de build deste projeto, então o wrapper não é trocado automaticamente: atualize distributionUrl para Gradle 8.5 ou mais novo, se o plugin suportar.',
    };
  }
  const file = findFile(files, GRADLE_WRAPPER_PROPERTIES_PATH);
  const after = file ? wrapperPropertiesMoved(file.content) : null;
  const ready = {
    ...diagnosis,
    suggestedAction: `Atualize o wrapper para Gradle ${WRAPPER_UPGRADE_GRADLE} (${plugin.name} suporta).`,
  };
  if (!file || after === null || after === file.content) return ready;
  return withPatch(ready, replacePatch(file, after, `Trocar o wrapper para Gradle ${WRAPPER_UPGRADE_GRADLE}.`));
}

/**
 * A Yarn item import named by the build's main cause, rewritten to Mojang names in the first file using it;
 * only for a mod that compiles against Mojang names (in a Yarn mod those imports are the right ones).
 */
export function mainCauseDiagnosis(
  files: readonly ModFilePayload[],
  mainCause: string | null | undefined,
  profile: MappingProfile | null = 'mojang',
): BuildDoctorDiagnosis | null {
  if (profile === 'yarn') return null;
  if (!mainCause || !mainCause.toLowerCase().includes('net.minecraft.item')) return null;
  const file = compiledSources(readBuild(files), files).find((entry) => entry.content.includes('net.minecraft.item.'));
  if (!file) return null;
  const after = file.content.split('net.minecraft.item.').join('net.minecraft.world.item.');
  if (after === file.content) return null;
  return {
    id: `rule-maincause-${randomSuffix()}`,
    code: 'MAINCAUSE_MAPPING_IMPORT',
    severity: 'error',
    category: 'mapping',
    confidence: 'medium',
    title: 'Import Java incompatível (Mojang/Yarn)',
    description: 'Falha típica de mapeamento Fabric detectada no código Java.',
    suggestedAction: 'Troque net.minecraft.item.* para net.minecraft.world.item.* no perfil Mojang.',
    canAutoFix: true,
    filePath: file.path,
    patch: replacePatch(file, after, 'Atualizar imports para namespace Mojang.'),
  };
}

/** A main cause that none of the rules came from: the report has nothing to say about it. */
export function unmatchedMainCause(report: Pick<BuildDoctorReport, 'mainCause' | 'rules'>): string | null {
  if (!report.mainCause) return null;
  return report.rules.some((rule) => rule.code === 'MAINCAUSE_MAPPING_IMPORT') ? null : report.mainCause;
}

function textFiles(mod: GeneratedModPayload | null | undefined): ModFilePayload[] {
  return (Array.isArray(mod?.files) ? mod.files : [])
    .filter((file) => file && typeof file.path === 'string')
    .map((file) => ({ path: file.path, content: typeof file.content === 'string' ? file.content : '' }));
}

export function buildDoctorReport({ mod, version, loader, mainCause }: BuildDoctorInput): BuildDoctorReport {
  const result = prevalidateBuild({ mod, requestedVersion: version, requestedLoader: loader });
  const usedVersion = String(version ?? '').trim() || DEFAULT_GAME_VERSION;
  const files = textFiles(mod);
  const rules = result.issues.map((entry) => diagnosisFromIssue(entry, files, usedVersion, result.effectiveLoader));
  const cause = typeof mainCause === 'string' && mainCause.trim() ? mainCause : null;
  const fromCause = cause ? mainCauseDiagnosis(files, cause, result.mappingProfile) : null;
  if (fromCause) rules.push(fromCause);
  return {
    generatedAt: Date.now(),
    version: usedVersion,
    loader: result.effectiveLoader,
    mappingProfile: result.mappingProfile,
    mainCause: cause,
    rules,
  };
}

/**
 * Applies the selected diagnoses' patches one after another on a copy of the files, in report order. A patch
 * whose file is gone, or a rename onto a path another file already has, is skipped.
 */
export function applyBuildDoctorPatches<T extends GeneratedModPayload>(
  mod: T,
  report: BuildDoctorReport,
  selectedIds: Iterable<string>,
): BuildDoctorApplyResult<T> {
  const selected = new Set(selectedIds);
  const files: ModFilePayload[] = (mod.files ?? []).map((file) => ({ ...file }));
  const applied: BuildDoctorDiagnosis[] = [];
  const skipped: BuildDoctorDiagnosis[] = [];
  for (const rule of report.rules) {
    if (!selected.has(rule.id)) continue;
    const patch = rule.patch;
    if (!rule.canAutoFix || !patch) {
      skipped.push(rule);
      continue;
    }
    if (patch.type === 'replace_content') {
      const file = findFile(files, patch.filePath);
      if (!file || typeof patch.afterContent !== 'string') {
        skipped.push(rule);
        continue;
      }
      file.content = patch.afterContent;
      for (const other of patch.alsoReplace ?? []) {
        const target = findFile(files, other.filePath);
        if (target) target.content = other.afterContent;
      }
      applied.push(rule);
    } else {
      const file = findFile(files, patch.fromPath ?? patch.filePath);
      const target = patch.toPath;
      const taken = target ? files.some((other) => other !== file && sameFilePath(other.path, target)) : false;
      if (!file || !target || taken) {
        skipped.push(rule);
        continue;
      }
      file.path = target;
      applied.push(rule);
    }
  }
  return { mod: { ...mod, files, timestamp: Date.now() }, applied, skipped };
}
