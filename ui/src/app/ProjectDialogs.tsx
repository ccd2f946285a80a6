// The project's dialogs bound to the shell: build records, telemetry, health, the test client, the version
// difference, the test report, the versions manager, the migration assistant and the dependency editor.
import { useCallback, useMemo, useSyncExternalStore } from 'react';
import type { ModFilePayload } from '../bridge/records';
import { openLogPath } from '../bridge/logPaths';
import { BuildHistoryModal, ProjectHealthModal, TelemetryModal } from '../build/BuildRecordsDialogs';
import { clearBuildHistoryAction, clearTelemetryAction, copyMainCause } from '../build/buildResults';
import { DependencyEditor, MigrationAssistant } from '../build/ModChangeDialogs';
import { startJarBuild } from '../build/startJarBuild';
import { gameVersions } from '../mod/versions';
import { readLocalSnapshot } from '../projects/localProjects';
import { useCloudVersions, VersionDiffModal } from '../projects/VersionDiffModal';
import type { CloudVersionLike } from '../projects/versionDiff';
import { startTestClient } from '../runtime/flows';
import { useTestClient } from '../runtime/state';
import { TestClientPanel } from '../runtime/TestClientPanel';
import { createProjectVersion, listProjectVersions, saveCertification } from '../session/cloudHistory';
import { buildTelemetryStore } from '../stores/buildTelemetry';
import { useBuildHistory } from '../stores/hooks';
import { lastFinishedBuild, TestReportModal } from '../workspace/TestReportModal';
import { VersionsModal } from '../workspace/VersionsModal';
import { FolderConflictsDialog } from '../workspace/FolderConflictsDialog';
import { folderConflictResolved } from '../mod/actions';
import type { ConflictChoice } from '../mod/folder';
import { errorText } from '../lib/errors';
import { shellBuildContext, shellReporting } from './BuildArea';
import { useBuildReadiness } from './buildReadiness';
import { dispatch } from '../lib/store';
import * as actions from './actions';
import { useDialogOpen, useShell, useShellServices } from './context';

function useReporting() {
  const services = useShellServices();
  return useMemo(() => shellReporting(services), [services]);
}

function ShellBuildHistory() {
  const services = useShellServices();
  const reporting = useReporting();
  const open = useDialogOpen('buildHistory');
  const entries = useBuildHistory();
  return (
    <BuildHistoryModal
      open={open}
      entries={entries}
      onClose={() => services.closeDialog('buildHistory')}
      onClear={() => void clearBuildHistoryAction(reporting)}
      onRebuild={() => {
        services.closeDialog('buildHistory');
        dispatch(services.store, actions.clearDoctorCause);
        void startJarBuild(shellBuildContext(services));
      }}
      onCopyCause={(entry) => void copyMainCause(reporting, entry.mainCause)}
      onOpenLog={(entry) => void openLogPath(reporting, entry.logPath)}
    />
  );
}

function ShellTelemetry() {
  const services = useShellServices();
  const reporting = useReporting();
  const open = useDialogOpen('telemetry');
  const store = useSyncExternalStore(buildTelemetryStore.subscribe, buildTelemetryStore.snapshot);
  const events = useMemo(
    () => [...store.failures].sort((a, b) => (Number(b.timestamp) || 0) - (Number(a.timestamp) || 0)),
    [store],
  );
  return (
    <TelemetryModal
      open={open}
      events={events}
      onClose={() => services.closeDialog('telemetry')}
      // The list is the store's own, which the clear empties.
      onClear={() => void clearTelemetryAction(reporting, () => undefined)}
    />
  );
}

function ShellProjectHealth() {
  const open = useDialogOpen('projectHealth');
  // The report reads the whole mod (the build checklist): it is made only while the dialog shows, never on every
  // key typed into the editor behind it.
  return open ? <ProjectHealthOpen /> : null;
}

function ProjectHealthOpen() {
  const services = useShellServices();
  const { health } = useBuildReadiness();
  return <ProjectHealthModal open report={health} onClose={() => services.closeDialog('projectHealth')} />;
}

function ShellTestClient() {
  const services = useShellServices();
  const reporting = useReporting();
  const asked = useDialogOpen('testClient');
  const mod = useShell((s) => s.mod);
  const loader = useShell((s) => s.loader);
  const run = useTestClient((s) => s);
  return (
    <TestClientPanel
      open={asked}
      running={run.running}
      lines={run.lines}
      logPath={run.logPath}
      onClose={() => services.closeDialog('testClient')}
      onRun={() =>
        void startTestClient(reporting, { mod, version: services.store.getState().gameVersion, loader }, () =>
          services.openDialog('testClient'),
        )
      }
      onOpenLog={(path) => void openLogPath(reporting, path)}
    />
  );
}

const listCloudVersions = (id: string) => listProjectVersions(id) as Promise<CloudVersionLike[]>;

function ShellVersionDiff() {
  const services = useShellServices();
  const open = useDialogOpen('versionDiff');
  const mod = useShell((s) => s.mod);
  const project = useShell((s) => s.project);
  const snapshots = useShell((s) => s.snapshots);
  const cloud = useCloudVersions(open, project?.remoteProjectId, listCloudVersions);
  const projectPath = project?.projectPath ?? null;
  const readSnapshot = useCallback(
    async (id: string): Promise<ModFilePayload[] | null> => {
      if (!projectPath) return null;
      const snapshot = await readLocalSnapshot(projectPath, id);
      return Array.isArray(snapshot?.mod?.files) ? snapshot.mod.files : null;
    },
    [projectPath],
  );
  return (
    <VersionDiffModal
      open={open}
      mod={mod}
      snapshots={snapshots}
      readSnapshot={readSnapshot}
      cloudVersions={cloud.versions}
      cloudLoading={cloud.loading}
      onClose={() => services.closeDialog('versionDiff')}
      onApply={(restoredMod, restored, removed) =>
        services.results.versionDiffApplied({ mod: restoredMod, restored, removed })
      }
    />
  );
}

function ShellTestReport() {
  const services = useShellServices();
  const open = useDialogOpen('testReport');
  const mod = useShell((s) => s.mod);
  const version = useShell((s) => s.gameVersion);
  const loader = useShell((s) => s.loader);
  const builds = useBuildHistory();
  if (!open || !mod) return null;
  return (
    <TestReportModal
      mod={mod}
      version={version}
      loader={loader}
      lastBuild={lastFinishedBuild(builds, mod.modid)}
      onClose={() => services.closeDialog('testReport')}
    />
  );
}

function ShellVersions() {
  const services = useShellServices();
  const open = useDialogOpen('versions');
  const mod = useShell((s) => s.mod);
  if (!open || !mod) return null;
  return (
    <VersionsModal
      mod={mod}
      onClose={() => services.closeDialog('versions')}
      createVersion={createProjectVersion}
      listVersions={listProjectVersions}
      loadVersion={(version) => services.results.cloudVersionLoaded(version)}
      onVersionSaved={(versionNumber) => services.results.versionSaved(versionNumber)}
      certify={(modid, versionId, certification) => void saveCertification(modid, versionId, certification)}
    />
  );
}

function ShellMigration() {
  const services = useShellServices();
  const open = useDialogOpen('migration');
  const mod = useShell((s) => s.mod);
  const version = useShell((s) => s.gameVersion);
  const loader = useShell((s) => s.loader);
  const target = useShell((s) => s.migrationTarget);
  return (
    <MigrationAssistant
      open={open}
      mod={mod}
      currentVersion={version}
      initialTarget={target}
      loader={loader}
      versions={gameVersions}
      onClose={() => services.closeDialog('migration')}
      onApply={(next, counts) =>
        services.results.migrationApplied({
          mod: next,
          targetVersion: counts.toVersion,
          applied: counts.applied,
          skipped: counts.skipped,
        })
      }
    />
  );
}

function ShellDependencies() {
  const services = useShellServices();
  const open = useDialogOpen('dependencies');
  const mod = useShell((s) => s.mod);
  const version = useShell((s) => s.gameVersion);
  const loader = useShell((s) => s.loader);
  return (
    <DependencyEditor
      open={open}
      mod={mod}
      loader={loader}
      version={version}
      onClose={() => services.closeDialog('dependencies')}
      onApply={(next, result) =>
        services.results.dependenciesApplied({
          mod: next,
          added: result.added.length,
          removed: result.removed.length,
          warnings: result.warnings,
        })
      }
    />
  );
}

/** The files changed in both places: each waits for the user's choice, and a choice is saved at once. */
function ShellFolderConflicts() {
  const services = useShellServices();
  const open = useDialogOpen('folderConflicts');
  const conflicts = useShell((s) => s.folder.conflicts);
  const files = useShell((s) => s.mod?.files ?? NO_FILES);
  if (!open || conflicts.length === 0) return null;
  const choose = (path: string, choice: ConflictChoice) => {
    dispatch(services.store, folderConflictResolved, path, choice);
    if (services.store.getState().folder.conflicts.length === 0) services.closeDialog('folderConflicts');
    services.autosave.save().catch((error: unknown) => {
      services.ops.appendActivity(`⚠️ Falha ao salvar projeto local: ${errorText(error)}`);
    });
  };
  return (
    <FolderConflictsDialog
      conflicts={conflicts}
      files={files}
      onChoose={choose}
      onClose={() => services.closeDialog('folderConflicts')}
    />
  );
}

const NO_FILES: ModFilePayload[] = [];

export function ShellProjectDialogs() {
  return (
    <>
      <ShellFolderConflicts />
      <ShellVersions />
      <ShellTestReport />
      <ShellTestClient />
      <ShellBuildHistory />
      <ShellDependencies />
      <ShellVersionDiff />
      <ShellTelemetry />
      <ShellMigration />
      <ShellProjectHealth />
    </>
  );
}
