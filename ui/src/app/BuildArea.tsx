// The build and runtime areas inside the application shell: the reporting operations and the build action's
// context made from the shell's state, and the Build tab, the runtime panel, the doctor, the update dialog
// and the boot banner bound to them.
import { useMemo } from 'react';
import { dispatch } from '../lib/store';
import * as modActions from '../mod/actions';
import * as actions from './actions';
import * as generationActions from '../generation/actions';
import { useDispatch, useDialogOpen, useShell, useShellServices, type ShellServices } from './context';
import { startRuntimeFlows } from '../runtime/boot';
import {
  downloadJavaRuntime,
  promptAndSelectJava,
  refreshJavaStatus,
  selectJavaFolder,
  startTestClient,
  installUpdate,
} from '../runtime/flows';
import { RuntimePanel } from '../runtime/RuntimePanel';
import { javaStore, useJava, useTestClient } from '../runtime/state';
import { BootStatusBanner, UpdateDialog } from '../runtime/UpdateDialog';
import { useSession } from '../session/SessionGate';
import { useOfflineQueue } from '../stores/hooks';
import { clearOfflineQueue } from '../stores/offlineQueue';
import { ActionAdviceBox, BuildProgressStrip, BuildTab } from '../build/BuildTab';
import { applyDoctorResult } from '../build/buildResults';
import { useSessionState } from '../session/state';
import { BuildDoctorModal } from '../build/DoctorDialog';
import type { ShellReporting } from '../lib/reporting';
import { startJarBuild, type BuildFlowContext } from '../build/startJarBuild';
import { buildAvailability, useBuildReadiness } from './buildReadiness';

type Services = Pick<ShellServices, 'store' | 'ops' | 'openDialog' | 'queueDialog' | 'closeDialog' | 'autosave'>;
type Reporters = Pick<ShellServices, 'store' | 'ops'>;

/** The shell's reporting operations in the form the build and runtime flows call them. */
export function shellReporting({ store, ops }: Reporters): ShellReporting {
  return {
    pushToast: ops.pushToast,
    appendActivity: (text) => ops.appendActivity(text),
    appendRuntimeLine: (text) => ops.appendRuntimeLine(text),
    replaceRuntimeLog: (lines) => dispatch(store, actions.replaceRuntimeLog, lines),
    setActionAdvice: (advice) => ops.setActionAdvice(advice?.message || null, advice?.hints ?? []),
  };
}

/** The build action's view of the shell: the latest state on every call, never a copy from a render. */
export function shellBuildContext(services: Services): BuildFlowContext {
  const { store } = services;
  const state = store.getState;
  return {
    ...shellReporting(services),
    desktop: state().isDesktop,
    mod: () => state().mod,
    replaceMod: (mod) => dispatch(store, modActions.mergeMod, mod),
    keepEarlierMod: (mod) => dispatch(store, modActions.keepEditedMod, mod, Date.now()),
    version: () => state().gameVersion,
    loader: () => state().loader,
    availability: () => buildAvailability(state(), javaStore.getState()),
    openBuildPanel: () => services.queueDialog('buildJavaPanel'),
    hasProject: () => state().project !== null,
    projectFolder: () => state().project?.projectPath ?? null,
    jarBuilt: () => dispatch(store, generationActions.generatedModBuilt),
    saveProject: (request) => services.autosave.save(request),
    openDoctor: (mainCause) => dispatch(store, actions.openDoctor, mainCause),
  };
}

/**
 * Starts the runtime flows once per shell (Java status, test-client events, boot status, update check); their
 * state stays in the runtime's stores, where the shell's parts that show it read it.
 */
export function startShellRuntime(services: Reporters): () => void {
  return startRuntimeFlows(shellReporting(services), {
    offerUpdate: () => dispatch(services.store, actions.queueDialog, 'update'),
  });
}

function useServicesHandles() {
  const services = useShellServices();
  const reporting = useMemo(() => shellReporting(services), [services]);
  const context = useMemo(() => shellBuildContext(services), [services]);
  return { services, reporting, context };
}

export function ShellBuildTab() {
  const { services, reporting, context } = useServicesHandles();
  const dispatchAction = useDispatch();
  const mod = useShell((s) => s.mod);
  const version = useShell((s) => s.gameVersion);
  const loader = useShell((s) => s.loader);
  const runtimeLog = useShell((s) => s.runtimeLog);
  const message = useShell((s) => s.actionMessage);
  const hints = useShell((s) => s.actionHints);
  const java = useJava((s) => s);
  const testClientRunning = useTestClient((s) => s.running);
  const account = useSessionState(services.session, (s) => s.user?.id ?? null);
  const offline = useOfflineQueue(account);
  const advice = useMemo(
    () => (message || hints.length > 0 ? { message: message ?? '', hints } : null),
    [message, hints],
  );
  const { availability, checklist, health } = useBuildReadiness();
  const { openDialog } = services;
  return (
    <BuildTab
      mod={mod}
      java={java}
      testClientRunning={testClientRunning}
      version={version}
      loader={loader}
      availability={availability}
      checklist={checklist}
      healthScore={health.score}
      runtimeLog={runtimeLog}
      actionAdvice={advice}
      offlinePending={offline.pendingCount}
      tools={{
        // The button shows the main cause held from the last failure.
        openDoctor: () => openDialog('doctor'),
        openHistory: () => openDialog('buildHistory'),
        openDependencies: () => openDialog('dependencies'),
        openTelemetry: () => openDialog('telemetry'),
        openVersionDiff: () => openDialog('versionDiff'),
        openProjectHealth: () => openDialog('projectHealth'),
        openMigration: () => openDialog('migration'),
        // "Reenviar fila": the shell's one flusher, so it never runs beside a timed flush.
        resendOfflineQueue: () => void services.offline.flushNow(),
        clearOfflineQueue: () => void clearOfflineQueue(account),
      }}
      onBuild={() => {
        dispatchAction(actions.clearDoctorCause);
        void startJarBuild(context);
      }}
      onOpenRuntime={() => openDialog('buildJavaPanel')}
      onDownloadJava={() => void downloadJavaRuntime(reporting)}
      onSelectJava={() =>
        void promptAndSelectJava(reporting, (question, defaultValue) => window.prompt(question, defaultValue))
      }
      onRunTestClient={() =>
        void startTestClient(reporting, { mod, version: services.store.getState().gameVersion, loader }, () =>
          openDialog('testClient'),
        )
      }
    />
  );
}

export function ShellRuntimePanel() {
  const { services, reporting } = useServicesHandles();
  const open = useDialogOpen('buildJavaPanel');
  const isDesktop = useShell((s) => s.isDesktop);
  const runtimeLog = useShell((s) => s.runtimeLog);
  const message = useShell((s) => s.actionMessage);
  const hints = useShell((s) => s.actionHints);
  const advice = useMemo(
    () => (message || hints.length > 0 ? { message: message ?? '', hints } : null),
    [message, hints],
  );
  if (!open) return null;
  return (
    <RuntimePanel
      open
      desktop={isDesktop}
      initialTab="java"
      runtimeLog={runtimeLog}
      advice={<ActionAdviceBox advice={advice} />}
      buildProgress={<BuildProgressStrip withQueue={false} />}
      onClose={() => services.closeDialog('buildJavaPanel')}
      onRefreshJava={() => void refreshJavaStatus()}
      onDownloadJava={() => void downloadJavaRuntime(reporting)}
      onSelectJava={(path) => void selectJavaFolder(reporting, path)}
    />
  );
}

export function ShellDoctor() {
  const { services, reporting } = useServicesHandles();
  const open = useDialogOpen('doctor');
  const mod = useShell((s) => s.mod);
  const version = useShell((s) => s.gameVersion);
  const loader = useShell((s) => s.loader);
  const mainCause = useShell((s) => s.doctorMainCause);
  return (
    <BuildDoctorModal
      open={open}
      mod={mod}
      version={version}
      loader={loader}
      mainCause={mainCause}
      onClose={() => services.closeDialog('doctor')}
      onApply={(next, counts) =>
        applyDoctorResult(
          {
            ...reporting,
            replaceMod: (changed) => dispatch(services.store, modActions.mergeMod, changed),
            closeDoctor: () => services.closeDialog('doctor'),
          },
          next,
          counts,
        )
      }
    />
  );
}

/** The update offer waits while the sign-in dialog is up (or may still come), so one dialog shows at a time. */
export function ShellUpdateDialog() {
  const { services, reporting } = useServicesHandles();
  const open = useDialogOpen('update');
  const signInPending = useSession()?.signInPending ?? false;
  if (!open || signInPending) return null;
  return (
    <UpdateDialog onInstall={() => void installUpdate(reporting)} onClose={() => services.closeDialog('update')} />
  );
}

export { BootStatusBanner };
