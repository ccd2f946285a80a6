// The root of the page: the shell's state and services, the boot sequence, and one of the two screens with
// the overlays above it.
import { useEffect, useRef, useState } from 'react';
import { hasDesktopBridge } from '../bridge/detection';
import { desktopBridge } from '../bridge/bridge';
import { createProjectFlows } from '../projects/flows';
import { ProjectsHome } from '../projects/ProjectsHome';
import type { DialogId } from '../projects/types';
import {
  SessionGate,
  SessionProvider,
  settledSessionCheck,
  useSession,
  type SessionGateState,
  type SessionNotice,
} from '../session/SessionGate';
import { createOfflineFlusher, isCloudOnline } from '../session/cloudSync';
import { createAutosave, type AutosaveController } from './autosave';
import {
  afterGateReady,
  afterNextPaint,
  loadBuildCapability,
  loadCloudLists,
  restoreWebSession,
  settledReadyLists,
  startDesktopBoot,
  startStores,
} from './boot';
import { startModIconEffect } from './modIcon';
import { startModSessionEffect } from './modSession';
import { BootStatusBanner, ShellBuildTab } from './BuildArea';
import { createDialogResults } from './dialogResults';
import { ShellContext, useShell, useShellServices, type ShellServices } from './context';
import { createShellOperations, pageQuestions } from './operations';
import { Overlays } from './Overlays';
import { scaffoldModProject } from '../mod/scaffold';
import { ProjectTab } from './ProjectTab';
import { createShellStore, initialShellState, type RuntimeVariant, type ShellStore } from './state';
import { IntegrationsTab, LearnTab } from './Tabs';
import { TitleBar } from './TitleBar';
import './AppShell.css';

export type { RuntimeVariant } from './state';

export const NARROW_LAYOUT_QUERY = '(max-width: 1024px)';

export interface AppShellProps {
  runtimeVariant?: RuntimeVariant;
}

export function createShellServices(variant: RuntimeVariant): ShellServices {
  const desktop = variant === 'desktop' || hasDesktopBridge();
  const store = createShellStore(initialShellState(desktop ? 'desktop' : 'web'));
  if (desktop) startFromSettledAnswers(store);
  // The autosave needs the operations and the flows, which wait for it in turn (closing, switching).
  let autosave: AutosaveController | null = null;
  const ops = createShellOperations(store, pageQuestions, {
    beforeClose: () => autosave?.flush() ?? Promise.resolve(),
  });
  const flows = createProjectFlows({
    getState: store.getState,
    update: store.update,
    refs: store.refs,
    isDesktop: () => store.getState().isDesktop,
    pushToast: ops.pushToast,
    appendActivity: ops.appendActivity,
    questions: pageQuestions,
    scaffoldModProject,
    settlePendingSaves: () => autosave?.settle() ?? Promise.resolve(),
  });
  autosave = createAutosave({
    store,
    appendActivity: ops.appendActivity,
    persistProjectUiState: flows.persistProjectUiState,
  });
  const offline = createOfflineFlusher({
    isOnline: () => isCloudOnline(store.getState().user !== null),
    appendActivity: ops.appendActivity,
    currentChatSessionId: () => store.getState().chatSessionId,
    adoptChatSessionId: (remoteId) => store.update({ chatSessionId: remoteId }),
    flag: store.refs,
  });
  const setDialog = (id: DialogId, open: boolean) => store.update((s) => ({ dialogs: { ...s.dialogs, [id]: open } }));
  return {
    variant,
    store,
    ops,
    flows,
    results: createDialogResults(store, ops),
    autosave,
    offline,
    openDialog: (id) => setDialog(id, true),
    closeDialog: (id) => setDialog(id, false),
    onAuthenticated() {
      // A new account starts from the projects home; the gate opening runs the "ready" steps.
      store.update({ projectsHomeShown: true, chatMessages: [], chatSessionId: null });
    },
    onSignedOut() {
      store.refs.currentProjectPath = null;
      store.update({ project: null, snapshots: [], projectsHomeShown: true, modHistory: [], chatSessions: [] });
    },
  };
}

/**
 * When the session check and the project lists answered before the page rendered, the shell starts with the
 * gate open and the home shown, so its first frame is the home (the "ready" steps still run and adopt the
 * runtime configuration). Only a check that found a user gets here: a locked gate shows nothing private.
 */
function startFromSettledAnswers(store: ShellStore): void {
  const session = settledSessionCheck();
  const lists = settledReadyLists();
  if (!session?.user || !lists) return;
  store.update({
    gate: 'ready',
    user: { id: session.user.id, email: session.user.email ?? null },
    recentProjects: lists.recentProjects,
    recentWorkspaces: lists.recentWorkspaces,
    projectsHomeShown: true,
  });
}

function HomeScreen() {
  const { flows } = useShellServices();
  const project = useShell((s) => s.project);
  const snapshots = useShell((s) => s.snapshots.length);
  const recentProjects = useShell((s) => s.recentProjects);
  const recentWorkspaces = useShell((s) => s.recentWorkspaces);
  const cloud = useShell((s) => s.modHistory);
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

/**
 * Mirrors the session gate into the shell's state, where the title bar and the project flows read it, and
 * runs the "ready" steps (configuration, boot status, lists, projects home) each time the gate opens.
 */
function SessionSync() {
  const services = useShellServices();
  const session = useSession();
  const gate = session?.gate ?? 'ready';
  const user = session?.user ?? null;
  // The gate whose steps have run: the shell may start with the gate already open (see startFromSettledAnswers).
  const handled = useRef<SessionGateState>('checking');
  useEffect(() => {
    const { store } = services;
    const previous = handled.current;
    handled.current = gate;
    store.update({ gate, user: user ? { id: user.id, email: user.email ?? null } : null });
    const opening = gate === 'ready' && previous !== 'ready' && store.getState().isDesktop;
    if (gate !== 'checking' && previous === 'checking') {
      // The runtime flows (the Java status runs processes) wait until the home has been painted, so they do
      // not compete with the first screen.
      if (opening) void afterGateReady(services, () => afterNextPaint(() => startDesktopBoot(services)));
      else startDesktopBoot(services);
    } else if (opening) {
      void afterGateReady(services);
    }
  }, [services, gate, user]);
  return null;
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

/** The page without the desktop program: the workspace only; the web variant's header comes with its area. */
function WebScreen() {
  return (
    <div className="app-shell" data-testid="app-shell" data-runtime-variant="web">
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
    const apply = () => {
      const narrow = query.matches;
      services.store.update(
        narrow ? { narrow, sidebarOpen: false } : { narrow, sidebarOpen: true, mobileView: 'files' },
      );
    };
    apply();
    query.addEventListener?.('change', apply);
    return () => query.removeEventListener?.('change', apply);
  }, [services]);
}

export function AppShell({ runtimeVariant = 'web' }: AppShellProps) {
  const [services] = useState(() => createShellServices(runtimeVariant));
  const isDesktop = services.store.getState().isDesktop;
  useNarrowLayout(services);
  useEffect(() => {
    // The stores and the queue's flush, the autosave, the icon of the mod details and the mod's chat session
    // follow the shell's changes for as long as it is mounted.
    const stops = [
      startStores(services),
      services.autosave.start(),
      startModIconEffect(services.store),
      startModSessionEffect(services.store),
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
    <ShellContext.Provider value={services}>
      <SessionProvider
        enabled={isDesktop}
        onAuthenticated={services.onAuthenticated}
        onSignedOut={services.onSignedOut}
        onNotice={onNotice}
      >
        <SessionSync />
        {isDesktop ? <DesktopScreen /> : <WebScreen />}
        <Overlays />
      </SessionProvider>
    </ShellContext.Provider>
  );
}
