// What the shell does with the answer of a dialog that changes the mod: the mod is replaced, the file of the
// same path is selected again, and the result is reported with the dialog's own texts.
import type { GenerationArea } from '../generation/area';
import type { CloudVersion } from '../session/cloudHistory';
import type { PageMod } from '../projects/types';
import { dispatch } from '../lib/store';
import * as modActions from '../mod/actions';
import { withModVersion } from '../mod/modVersion';
import * as actions from './actions';
import type { ShellOperations } from './operations';
import type { ShellStore } from './state';

export interface DependenciesResult {
  mod: PageMod;
  added: number;
  removed: number;
  warnings: string[];
}

export interface MigrationResult {
  mod: PageMod;
  targetVersion: string;
  applied: number;
  skipped: number;
}

export interface VersionDiffResult {
  mod: PageMod;
  restored: number;
  removed: number;
}

export function createDialogResults(
  store: ShellStore,
  ops: Pick<ShellOperations, 'appendActivity' | 'pushToast'>,
  generation: Pick<GenerationArea, 'setGameVersion'>,
) {
  const replaceMod = (mod: PageMod) => dispatch(store, modActions.replaceMod, mod);
  const close = (id: 'migration' | 'versionDiff' | 'versions') => dispatch(store, actions.closeDialog, id);

  return {
    dependenciesApplied({ mod, added, removed, warnings }: DependenciesResult) {
      replaceMod(mod);
      const warning = warnings.length > 0 ? ` | aviso: ${warnings[0]}` : '';
      ops.appendActivity(`📦 Dependências atualizadas. +${added} / -${removed}${warning}`);
      ops.pushToast('Dependências aplicadas no projeto.', 'success');
    },
    migrationApplied({ mod, targetVersion, applied, skipped }: MigrationResult) {
      replaceMod(mod);
      // The target version becomes the form's.
      generation.setGameVersion(targetVersion);
      close('migration');
      ops.appendActivity(`🧭 Migração para ${targetVersion}: ${applied} ação(ões) aplicadas, ${skipped} ignoradas.`);
      ops.pushToast(`Migração para ${targetVersion} aplicada.`, applied > 0 ? 'success' : 'info');
    },
    versionDiffApplied({ mod, restored, removed }: VersionDiffResult) {
      replaceMod(mod);
      close('versionDiff');
      ops.appendActivity(`🧬 Version Diff restaurou ${restored} arquivo(s) e removeu ${removed}.`);
      ops.pushToast('Version Diff aplicado no working copy.', 'success');
    },
    /** A version saved in the versions dialog: its number goes where the mod's build reads it. */
    versionSaved(versionNumber: string) {
      const current = store.getState().mod;
      if (!current) return;
      const { mod, written, unwritten } = withModVersion(current, versionNumber);
      if (mod !== current) replaceMod(mod);
      ops.appendActivity(
        unwritten
          ? `⚠️ Versão ${versionNumber.trim()} salva, mas não escrita nos arquivos do mod: ${unwritten}.`
          : `🏷️ Versão ${versionNumber.trim()} escrita em ${written.join(', ')}.`,
      );
    },
    /** The versions dialog loads a cloud version as the current mod. */
    cloudVersionLoaded(version: CloudVersion) {
      const current = store.getState().mod;
      const createdAt = Date.parse(String(version.created_at ?? ''));
      replaceMod({
        name: current?.name ?? '',
        modid: current?.modid ?? '',
        description: current?.description ?? '',
        files: Array.isArray(version.files) ? version.files : [],
        timestamp: Number.isFinite(createdAt) ? createdAt : Date.now(),
      });
      close('versions');
      ops.pushToast(`Versão ${version.version_number ?? ''} carregada!`, 'success');
    },
  };
}

export type DialogResults = ReturnType<typeof createDialogResults>;
