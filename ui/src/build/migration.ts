// The migration assistant's plan: moving a mod to another Minecraft version (recipe folders, the Mojang item
// imports, the Fabric toolchain versions) as actions the user picks, applied on a copy of the mod.
import type { GeneratedModPayload, ModFilePayload } from '../bridge/records';
import { makeLocalId } from '../lib/localId';
import { recipeFolderFor } from '../mod/versions';
import { previewText } from './doctor';
import { hasGradleProperty, setGradleProperty } from './gradleProperties';
import { slashPath } from '../mod/checks/prevalidation';

export type MigrationPatch =
  | { type: 'replace_content'; filePath: string; afterContent: string }
  | { type: 'rename_file'; fromPath: string; toPath: string };

export interface MigrationAction {
  id: string;
  title: string;
  description: string;
  filePath: string;
  canApply: boolean;
  beforePreview: string;
  afterPreview: string;
  patch: MigrationPatch;
}

export interface MigrationPlan {
  fromVersion: string;
  toVersion: string;
  loader: string;
  generatedAt: number;
  actions: MigrationAction[];
}

export interface MigrationToolchain {
  loaderVersion: string;
  fabricApiVersion: string;
  loomVersion: string;
}

const TOOLCHAINS: Record<string, MigrationToolchain> = {
  '1.21.10': { loaderVersion: '0.18.4', fabricApiVersion: '0.138.4+1.21.10', loomVersion: '1.15' },
  '1.21.11': { loaderVersion: '0.18.2', fabricApiVersion: '0.139.4+1.21.11', loomVersion: '1.14' },
};

export function migrationTarget(version: string): MigrationToolchain {
  const known = TOOLCHAINS[version];
  if (known) return { ...known };
  return { loaderVersion: '0.18.2', fabricApiVersion: `0.139.4+${version}`, loomVersion: '1.14' };
}

const isFabric = (loader: string) => String(loader ?? '').toLowerCase() === 'fabric';

function migrateFabricVersions(text: string, toVersion: string): string {
  const target = migrationTarget(toVersion);
  let next = text;
  next = setGradleProperty(next, 'minecraft_version', toVersion);
  next = setGradleProperty(next, 'loader_version', target.loaderVersion);
  next = setGradleProperty(next, 'loom_version', target.loomVersion.replace('-SNAPSHOT', ''));
  for (const key of ['fabric_version', 'fabric_api_version']) {
    if (hasGradleProperty(next, key)) next = setGradleProperty(next, key, target.fabricApiVersion);
  }
  return next;
}

export interface MigrationRequest {
  mod: GeneratedModPayload | null;
  fromVersion: string;
  toVersion: string;
  loader: string;
}

export function planMigration({ mod, fromVersion, toVersion, loader }: MigrationRequest): MigrationPlan {
  const files = mod?.files ?? [];
  const actions: MigrationAction[] = [];
  const fromFolder = recipeFolderFor(fromVersion);
  const toFolder = recipeFolderFor(toVersion);

  if (fromFolder !== toFolder) {
    const needle = `/${fromFolder}/`;
    for (const file of files) {
      const path = slashPath(file.path);
      const lower = path.toLowerCase();
      if (!lower.endsWith('.json') || !lower.includes('/data/') || !lower.includes(needle)) continue;
      const at = lower.indexOf(needle);
      const toPath = `${path.slice(0, at)}/${toFolder}/${path.slice(at + needle.length)}`;
      actions.push({
        id: makeLocalId('migration-recipe-folder'),
        title: 'Migrar pasta de receitas',
        description: `Renomear ${fromFolder}/ para ${toFolder}/ para compatibilidade com ${toVersion}.`,
        filePath: file.path,
        canApply: toPath !== path,
        beforePreview: file.path,
        afterPreview: toPath,
        patch: { type: 'rename_file', fromPath: file.path, toPath },
      });
    }
  }

  if (isFabric(loader)) {
    for (const file of files) {
      if (!file.path.endsWith('.java') || !file.content.includes('net.minecraft.item.')) continue;
      const afterContent = file.content.split('net.minecraft.item.').join('net.minecraft.world.item.');
      actions.push(
        replaceAction(
          'migration-mapping-import',
          file,
          afterContent,
          'Ajustar imports Mojang',
          'Troca net.minecraft.item.* por net.minecraft.world.item.*.',
        ),
      );
    }
    const properties = files.find((file) => slashPath(file.path).toLowerCase() === 'gradle.properties');
    if (properties) {
      const afterContent = migrateFabricVersions(properties.content, toVersion);
      if (afterContent !== properties.content) {
        actions.push(
          replaceAction(
            'migration-gradle-props',
            properties,
            afterContent,
            'Atualizar gradle.properties (Fabric)',
            `Atualiza versões de Minecraft/Loader/Loom/Fabric API para ${toVersion}.`,
          ),
        );
      }
    }
  }
  return { fromVersion, toVersion, loader, generatedAt: Date.now(), actions };
}

function replaceAction(
  prefix: string,
  file: ModFilePayload,
  afterContent: string,
  title: string,
  description: string,
): MigrationAction {
  return {
    id: makeLocalId(prefix),
    title,
    description,
    filePath: file.path,
    canApply: true,
    beforePreview: previewText(file.content),
    afterPreview: previewText(afterContent),
    patch: { type: 'replace_content', filePath: file.path, afterContent },
  };
}

const samePath = (a: string, b: string) => slashPath(a).toLowerCase() === slashPath(b).toLowerCase();

export interface MigrationApplyResult<T extends GeneratedModPayload> {
  mod: T;
  applied: MigrationAction[];
  skipped: MigrationAction[];
}

/**
 * The selected actions in plan order on a copy of the files. An action whose file is gone is skipped, and so is
 * a rename onto a path another file already has, which would leave two files of one path.
 */
export function applyMigrationActions<T extends GeneratedModPayload>(
  mod: T,
  plan: MigrationPlan,
  selectedIds: Iterable<string>,
): MigrationApplyResult<T> {
  const selected = new Set(selectedIds);
  const files = (mod.files ?? []).map((file) => ({ ...file }));
  const applied: MigrationAction[] = [];
  const skipped: MigrationAction[] = [];
  for (const action of plan.actions) {
    if (!selected.has(action.id)) continue;
    const { patch } = action;
    const file = files.find((f) => samePath(f.path, patch.type === 'rename_file' ? patch.fromPath : patch.filePath));
    const taken =
      patch.type === 'rename_file' && files.some((other) => other !== file && samePath(other.path, patch.toPath));
    if (!action.canApply || !file || taken) {
      skipped.push(action);
      continue;
    }
    if (patch.type === 'rename_file') file.path = patch.toPath;
    else file.content = patch.afterContent;
    applied.push(action);
  }
  return { mod: { ...mod, files, timestamp: Date.now() }, applied, skipped };
}
