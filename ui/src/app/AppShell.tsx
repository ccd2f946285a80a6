// The root of the page: the shell's state and services, the boot sequence, and one of the two screens with
// the overlays above it.
import { useEffect, useMemo, useState } from 'react';
import { isDesktopRuntime } from '../bridge/detection';
import { desktopBridge } from '../bridge/bridge';
import { createProjectFlows } from '../projects/flows';
import { ProjectsHome } from '../projects/ProjectsHome';
import type { DialogId } from './dialogHost';
import { createGenerationArea, offlineAwareRecorder } from '../generation/area';
import { adoptChatSession } from '../generation/actions';
import { showSettledLists } from '../projects/actions';
import { createFileActions } from '../workspace/fileActions';
import { freshModDetails } from '../mod/types';
import {
  SessionGate,
  SessionProvider,
  createSessionState,
  type SessionNotice,
  type SessionProviderProps,
} from '../session/SessionGate';
import { createOfflineFlusher, isCloudOnline } from '../session/cloudSync';
import { createAutosave, type AutosaveController } from './autosave';
import {
  followSessionGate,
  loadBuildCapability,
  loadCloudLists,
  restoreWebSession,
  settledReadyLists,
  startStores,
} from './boot';
import { startModIconEffect } from '../mod/iconEffect';
import { startModSessionEffect } from '../session/modSession';
import { githubTokenStore } from '../github/tokenStore';
import { accessOf, dispatch, dispatcherOf } from '../lib/store';
import * as actions from './actions';
import { BootStatusBanner, ShellBuildTab } from './BuildArea';
import { createDialogResults } from './dialogResults';
import { ShellProvider, useDialogOpen, useShell, useShellServices, type ShellServices } from './context';
import { createShellOperations, pageQuestions } from './operations';
import { Overlays } from './Overlays';
import { scaffoldModProject } from '../mod/scaffold';
import { ProjectTab } from './ProjectTab';
import { WebHeader } from './WebHeader';
import { createShellStore, initialShellState, type RuntimeVariant, type ShellStore } from './state';
import { IntegrationsTab, LearnTab } from './Tabs';
import { TitleBar } from './TitleBar';
import './AppShell.css';

export type { RuntimeVariant } from './state';

export const NARROW_LAYOUT_QUERY = '(max-width: 1024px)';

/** The shell's services; whether they are the desktop program's is read once, here, from the bridge layer. */
export function createShellServices(): ShellServices {
  const variant: RuntimeVariant = isDesktopRuntime() ? 'desktop' : 'web';
  const desktop = variant === 'desktop';
  const store = createShellStore(initialShellState(variant));
  const session = createSessionState(desktop);
  if (desktop) startFromSettledAnswers(store, session.getState().user !== null);
  // The autosave needs the operations and the flows, which wait for it in turn (closing, switching).
  let autosave: AutosaveController | null = null;
  const ops = createShellOperations(store, {
    beforeClose: () => autosave?.flush() ?? Promise.resolve(),
  });
  const flows = createProjectFlows({
    read: store.getState,
    dispatch: dispatcherOf(store),
    refs: store.refs,
    isDesktop: () => store.getState().isDesktop,
    sessionReady: () => session.getState().gate === 'ready',
    accountId: () => session.getState().user?.id ?? null,
    pushToast: ops.pushToast,
    appendActivity: ops.appendActivity,
    leaveProjectScope: () => dispatch(store, actions.leaveProjectScope),
    showWorkspace: () => dispatch(store, actions.showWorkspace),
    questions: pageQuestions,
    scaffoldModProject,
    saveCurrentProject: () => autosave?.save() ?? Promise.resolve(null),
  });
  autosave = createAutosave({
    store,
    appendActivity: ops.appendActivity,
    persistProjectUiState: flows.persistProjectUiState,
  });
  const offline = createOfflineFlusher({
    isOnline: () => isCloudOnline(session.getState().user !== null),
    account: () => session.getState().user?.id ?? null,
    appendActivity: ops.appendActivity,
    currentChatSessionId: () => store.getState().chatSessionId,
    adoptChatSessionId: (remoteId) => dispatch(store, adoptChatSession, remoteId),
    flag: store.refs,
  });
  const openDialog = (id: DialogId) => dispatch(store, actions.showDialog, id);
  const queueDialog = (id: DialogId) => dispatch(store, actions.queueDialog, id);
  const closeDialog = (id: DialogId) => dispatch(store, actions.closeDialog, id);
  // The generation area's port: the shell's state in its names, the reporting and the few layout changes.
  const generation = createGenerationArea({
    state: accessOf(store),
    scope: () => store.refs.currentProjectPath,
    pushToast: ops.pushToast,
    appendActivity: ops.appendActivity,
    clearActivity: () => dispatch(store, actions.clearActivity),
    isNarrowLayout: () => store.getState().narrow,
    setActiveTab: (tab) => dispatch(store, actions.showSideTab, tab),
    setView: (view) => dispatch(store, actions.setMobileView, view),
    closeSidebar: () => dispatch(store, actions.closeSidebar),
    resetBuildAndDialogs: () => dispatch(store, actions.resetBuildAndDialogs),
    initialDetails: () => freshModDetails(),
    openDialog,
    closeDialog,
    openChat: () => dispatch(store, actions.openChat),
    confirm: (message) => pageQuestions.confirm(message),
    openMigration: (version) => dispatch(store, actions.openMigrationTo, version),
    saveCurrentProject: async () => {
      if (store.getState().project) await flows.flushCurrentProject();
    },
    cloud: offlineAwareRecorder(
      () => isCloudOnline(session.getState().user !== null),
      () => session.getState().user?.id ?? null,
    ),
    writeClipboard: (text) => navigator.clipboard.writeText(text),
    pageAddress: () => `${window.location.origin}${window.location.pathname}`,
  });
  return {
    variant,
    store,
    session,
    ops,
    flows,
    generation,
    files: createFileActions({ files: accessOf(store), questions: pageQuestions, pushToast: ops.pushToast }),
    results: createDialogResults(store, ops, generation),
    autosave,
    offline,
    openDialog,
    queueDialog,
    closeDialog,
    onAuthenticated() {
      // Another account gets its own chat, knowledge and prompt of the open project (the last one's are stored
      // first); every sign-in starts from the projects home, and the gate opening runs the "ready" steps.
      flows.accountChanged();
      dispatch(store, actions.signedIn);
    },
    onSignedOut() {
      // The edits waiting for the autosave and the account's part of the open project are stored before the
      // project goes.
      void autosave?.saveWaiting();
      flows.accountChanged();
      store.refs.currentProjectPath = null;
      dispatch(store, actions.signedOut);
      // The GitHub connection is the account's: the next account to sign in here starts without it.
      void githubTokenStore.clear();
    },
  };
}

/**
 * When the session check and the project lists answered before the page rendered, the shell starts with the
 * gate open and the home shown, so its first frame is the home (the "ready" steps still run and adopt the
 * runtime configuration). Only a check that found a user gets here: a locked gate shows nothing private.
 */
function startFromSettledAnswers(store: ShellStore, signedIn: boolean): void {
  const lists = settledReadyLists();
  if (!signedIn || !lists) return;
  dispatch(store, showSettledLists, lists);
}

function HomeScreen() {
  const { flows } = useShellServices();
  const project = useShell((s) => s.project);
  const snapshots = useShell((s) => s.snapshots.length);
  const recentProjects = useShell((s) => s.recentProjects);
  const recentWorkspaces = useShell((s) => s.recentWorkspaces);
  const cloud = useShell((s) => s.cloudProjects);
  const channel = useShell((s) => s.runtimeChannel);
  const override = useShell((s) => s.apiBaseOverride);
  const busy = useShell((s) => s.projectsBusy);
  return (
    <ProjectsHome
      currentProject={project}
      snapshotCount={snapshots}
      recentProjects={recentProjects}
      recentWorkspaces={recentWorkspaces}
      cloudProjects={cloud}
      runtimeChannel={channel}
      runtimeOverride={override}
      busy={busy}
      onRefresh={() => void flows.loadProjectLists()}
      onCreateInFolder={() => void flows.createProjectInFolder()}
      onCreateInWorkspace={() => void flows.createProjectInWorkspace()}
      onOpenFolder={() => void flows.openProjectFromFolder()}
      onOpenRecent={(path) => void flows.openLocalProject(path)}
      onCloneCloud={(mod) => void flows.cloneCloudProject(mod)}
      onContinue={flows.continueCurrentProject}
      onRevealCurrent={() => void flows.revealCurrentProject()}
      onSaveRuntime={(settings) => void flows.saveRuntimeSettings(settings)}
    />
  );
}

function DesktopMain() {
  const home = useShell((s) => s.projectsHomeShown);
  const tab = useShell((s) => s.desktopTab);
  const hasProject = useShell((s) => s.project !== null);
  let content;
  if (home) content = <HomeScreen />;
  // Between the gate opening and the home (the "ready" steps, a few milliseconds): no project is current, so
  // there is no workspace to build, only to throw away at once.
  else if (!hasProject) content = null;
  else if (tab === 'build') content = <ShellBuildTab />;
  else if (tab === 'learn') content = <LearnTab />;
  else if (tab === 'integrations') content = <IntegrationsTab />;
  else content = <ProjectTab />;
  return (
    <main className="app-main" data-testid="app-main">
      <BootStatusBanner />
      <div className="app-main__content">
        <SessionGate>{content}</SessionGate>
      </div>
    </main>
  );
}

function toastType(kind: SessionNotice['kind']) {
  return kind === 'warning' ? 'error' : kind;
}

function DesktopScreen() {
  return (
    <div className="app-shell" data-testid="app-shell" data-runtime-variant="desktop">
      <TitleBar />
      <DesktopMain />
    </div>
  );
}

/** The page without the desktop program: its header over the workspace. */
function WebScreen() {
  return (
    <div className="app-shell" data-testid="app-shell" data-runtime-variant="web">
      <WebHeader />
      <main className="app-main" data-testid="app-main">
        <div className="app-main__content">
          <ProjectTab />
        </div>
      </main>
    </div>
  );
}

function useNarrowLayout(services: ShellServices) {
  useEffect(() => {
    if (typeof window.matchMedia !== 'function') return undefined;
    const query = window.matchMedia(NARROW_LAYOUT_QUERY);
    const apply = () => dispatch(services.store, actions.setNarrowLayout, query.matches);
    apply();
    query.addEventListener?.('change', apply);
    return () => query.removeEventListener?.('change', apply);
  }, [services]);
}

export function AppShell() {
  const [services] = useState(() => createShellServices());
  const isDesktop = services.store.getState().isDesktop;
  useNarrowLayout(services);
  useEffect(() => {
    // The stores and the queue's flush, the autosave, the icon of the mod details and the mod's chat session
    // follow the shell's changes for as long as it is mounted.
    const stops = [
      followSessionGate(services),
      startStores(services),
      services.autosave.start(),
      startModIconEffect(accessOf(services.store)),
      startModSessionEffect({
        shell: {
          read: services.store.getState,
          subscribe: services.store.subscribe,
          currentProjectPath: () => services.store.refs.currentProjectPath,
          adoptChatSession: (id) => dispatch(services.store, adoptChatSession, id),
        },
        session: services.session,
      }),
    ];
    void loadBuildCapability(services);
    // The web variant is "ready" from the start; the desktop program loads these once the gate opens, and
    // counts as restored at its own boot.
    if (!isDesktop) {
      void loadCloudLists(services);
      restoreWebSession(services);
    }
    return () => stops.forEach((stop) => stop());
  }, [services, isDesktop]);
  useEffect(() => {
    if (!isDesktop) return undefined;
    // The window manager maximises and restores after the request's answer: the size change tells when.
    const onResize = () => void services.ops.refreshMaximized();
    window.addEventListener('resize', onResize);
    // A close from the window manager goes the way of the title bar's "Fechar": the last save first.
    const stopCloseRequests = desktopBridge()?.window.onCloseRequested(() => void services.ops.closeAppWindow());
    return () => {
      window.removeEventListener('resize', onResize);
      stopCloseRequests?.();
    };
  }, [services, isDesktop]);
  const onNotice = (notice: SessionNotice) => services.ops.pushToast(notice.text, toastType(notice.kind));

  return (
    <ShellProvider services={services}>
      <ShellSessionProvider
        session={services.session}
        enabled={isDesktop}
        onAuthenticated={services.onAuthenticated}
        onSignedOut={services.onSignedOut}
        onNotice={onNotice}
      >
        {isDesktop ? <DesktopScreen /> : <WebScreen />}
        <Overlays />
      </ShellSessionProvider>
    </ShellProvider>
  );
}

/** The session's provider with the sign-in dialog the user opens held by the shell's dialog host. */
export function ShellSessionProvider(props: Omit<SessionProviderProps, 'login'>) {
  const services = useShellServices();
  const open = useDialogOpen('signIn');
  const login = useMemo(
    () => ({ open, show: () => services.openDialog('signIn'), close: () => services.closeDialog('signIn') }),
    [open, services],
  );
  return <SessionProvider {...props} login={login} />;
}
