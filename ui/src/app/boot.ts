// The shell's start-up work, in the order the page needs it. Most steps are asynchronous, so later ones may
// finish first; each only writes the state it owns.
import { desktopBridge } from '../bridge/bridge';
import { pageRestartedByShell } from '../bridge/detection';
import { fetchBuildCapability, type BuildCapability } from '../build/buildClient';
import type { DesktopRecentProjectsStore, DesktopRuntimeConfig } from '../bridge/records';
import { listRecentLocalProjects } from '../projects/localProjects';
import { startShellRuntime } from './BuildArea';
import type { SessionStore } from '../session/SessionGate';
import { adoptRuntimeConfig, type ProjectFlows } from '../projects/flows';
import { listChatSessions, listCloudProjects } from '../session/cloudHistory';
import { isCloudOnline } from '../session/cloudSync';
import { subscribeOfflineQueue } from '../stores/offlineQueue';
import { restoreLastSession } from '../stores/sessionState';
import type { PageMod } from '../mod/types';
import type { ShellServices } from './context';
import type { ShellOperations } from './operations';
import type { ShellStore } from './state';
import { dispatch, dispatcherOf } from '../lib/store';
import * as actions from './actions';
import { cloudListsLoaded, setLoadingSessions } from '../generation/actions';
import { showProjectsHome } from '../projects/actions';

export interface BootServices {
  store: ShellStore;
  session: SessionStore;
  ops: ShellOperations;
  flows: ProjectFlows;
}

/**
 * Runs the "ready" steps (configuration, boot status, lists, projects home) each time the session gate opens,
 * and the desktop boot once the gate has its first answer; answers the function that stops following it. The
 * gate whose steps have run is kept in the refs: the shell may start with the gate already open, and a
 * development render that mounts effects twice must not run them again.
 */
export function followSessionGate(services: BootServices): () => void {
  const { store, session } = services;
  let user = session.getState().user?.id ?? null;
  const step = () => {
    const gate = session.getState().gate;
    const previous = store.refs.handledGate;
    const otherUser = (session.getState().user?.id ?? null) !== user;
    user = session.getState().user?.id ?? null;
    if (gate === previous) {
      // A sign-in over another account keeps the gate open: its cloud lists replace the last account's.
      if (otherUser && gate === 'ready' && store.getState().isDesktop) {
        dispatch(store, cloudListsLoaded, [], []);
        void loadCloudLists(services);
      }
      return;
    }
    store.refs.handledGate = gate;
    const opening = gate === 'ready' && store.getState().isDesktop;
    if (gate !== 'checking' && previous === 'checking') {
      // The runtime flows (the Java status runs processes) wait until the home has been painted, so they do
      // not compete with the first screen.
      if (opening) void afterGateReady(services, () => afterNextPaint(() => startDesktopBoot(services)));
      else startDesktopBoot(services);
    } else if (opening) {
      void afterGateReady(services);
    }
  };
  step();
  return session.subscribe(step);
}

/**
 * Once the gate is "ready": the runtime configuration and the project lists are
 * asked for in that order without waiting on each other (every answer round-trips through the window), and
 * the home shows once the lists are in.
 */
export async function afterGateReady(services: BootServices, onHomeShown?: () => void): Promise<void> {
  const { store, flows } = services;
  const bridge = desktopBridge();
  // The first time, the answers asked for while the session was being checked.
  const prefetched = takeReadyAnswers();
  const config = bridge
    ? (prefetched?.config ?? bridge.getRuntimeConfig()).then(
        (answer) => {
          const base = typeof answer?.apiBaseUrl === 'string' ? answer.apiBaseUrl : '';
          adoptRuntimeConfig(dispatcherOf(store), answer, base);
        },
        () => undefined, // The page keeps the service base it has.
      )
    : Promise.resolve();
  await flows.loadProjectLists(prefetched?.lists);
  dispatch(store, showProjectsHome);
  onHomeShown?.();
  await resumeRestartedPage(services);
  await config;
  // The cloud lists go to the service (the configured base) and are not needed to show the home.
  await loadCloudLists(services);
}

/**
 * Desktop mode, once the session gate has its first answer: the window's maximised state and the runtime flows
 * (the Java status runs processes, so they wait until the gate's own requests are out).
 */
export function runDesktopBoot({ store, ops }: Pick<BootServices, 'store' | 'ops'>): void {
  // The autosave may run at once in the desktop program: nothing is restored from the address.
  dispatch(store, actions.markRestored);
  reportPageRestart(ops);
  void ops.refreshMaximized();
  // The Java status, the test-client events, the last exit's update result and the update check.
  startShellRuntime({ store, ops });
}

export const PAGE_RESTARTED_TOAST =
  'A página do programa parou e foi iniciada de novo. O que você salvou está guardado na pasta do projeto.';
export const PAGE_RESTARTED_ACTIVITY =
  '⚠️ A página do programa parou e foi iniciada de novo; o projeto foi aberto de novo como a pasta o guarda.';

/** Says, once the desktop boot runs, that the shell started the page again and that what was saved is kept. */
export function reportPageRestart(reporter: Pick<ShellOperations, 'pushToast'>): void {
  if (pageRestartedByShell()) reporter.pushToast(PAGE_RESTARTED_TOAST, 'info');
}

/**
 * A page that the shell started again because the process of the one before ended: the first time the gate
 * is "ready", the project used last (the first of the recent ones, which every open and save puts first) is
 * opened again from its folder, which holds what was saved, and the page says what happened.
 */
export async function resumeRestartedPage({ store, flows, ops }: BootServices): Promise<void> {
  if (!pageRestartedByShell() || store.refs.restartResumed) return;
  store.refs.restartResumed = true;
  const last = store.getState().recentProjects[0]?.path;
  if (last) await flows.openLocalProject(last);
  ops.appendActivity(PAGE_RESTARTED_ACTIVITY);
}

export interface ReadyAnswers {
  config: Promise<DesktopRuntimeConfig>;
  lists: Promise<DesktopRecentProjectsStore>;
}

let readyAnswers: ReadyAnswers | undefined;
// The prefetched lists once they have come, for a shell that starts from a session check already answered.
let settledLists: DesktopRecentProjectsStore | undefined;

/**
 * Asks at once, before the page renders, for what the "ready" steps show (the runtime configuration and the
 * local project lists: both local, neither shown before the gate opens), so the home does not wait for two
 * more round trips after the session check. The first "ready" steps take them.
 */
export function prefetchReadyAnswers(): void {
  const bridge = desktopBridge();
  if (!bridge || readyAnswers) return;
  const quiet = <T>(promise: Promise<T>) => {
    promise.catch(() => undefined); // read (and reported) by the "ready" steps
    return promise;
  };
  readyAnswers = { config: quiet(bridge.getRuntimeConfig()), lists: quiet(listRecentLocalProjects()) };
  const answers = readyAnswers;
  answers.lists.then(
    (lists) => {
      if (readyAnswers === answers) settledLists = lists;
    },
    () => undefined,
  );
}

/** The prefetched project lists when they have come and the "ready" steps have not taken them yet. */
export function settledReadyLists(): DesktopRecentProjectsStore | undefined {
  return settledLists;
}

/**
 * What the first screen is made of, once known: the session check's answer and, with a user, the project
 * lists. Answers true when the home can be the first screen.
 */
export async function firstScreenAnswers(check: Promise<unknown> | null): Promise<boolean> {
  if (!check || !readyAnswers) return false;
  const lists = readyAnswers.lists;
  const user = await check;
  if (!user) return false;
  await lists;
  return true;
}

function takeReadyAnswers(): ReadyAnswers | undefined {
  const answers = readyAnswers;
  readyAnswers = undefined;
  settledLists = undefined;
  return answers;
}

export const PAINT_WAIT_LIMIT_MS = 250;

/**
 * Runs `work` once the browser has painted the next frame, or after 250 ms at the latest (a hidden window
 * paints no frames).
 */
export function afterNextPaint(work: () => void): void {
  let done = false;
  const run = () => {
    if (done) return;
    done = true;
    work();
  };
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(run, 0));
  setTimeout(run, PAINT_WAIT_LIMIT_MS);
}

/** Starts the desktop boot once per shell, also when a development render mounts effects twice. */
export function startDesktopBoot(services: Pick<BootServices, 'store' | 'ops'>): void {
  if (services.store.refs.bootStarted) return;
  services.store.refs.bootStarted = true;
  runDesktopBoot(services);
}

/**
 * The stores' part of the boot: the offline queue is followed and its flush armed: at once and whenever the
 * page comes to be online with items waiting (a sign-in included), on the browser's "online" event and every
 * 30 s. The stores themselves are read where they are shown, through their hooks. Answers the function that
 * stops all of it.
 */
export function startStores({
  store,
  session,
  offline,
}: Pick<ShellServices, 'store' | 'session' | 'offline'>): () => void {
  const stops: (() => void)[] = [];
  // A flush when the page turns able to send (online, signed in in the desktop program) with items waiting;
  // not again while that stays so, or a failing item would be sent over and over (the 30 s timer retries).
  let able = false;
  let pending = 0;
  const check = () => {
    const now = isCloudOnline(session.getState().user !== null) && pending > 0;
    if (now && !able) void offline.flushNow();
    able = now;
  };
  // The items that wait for the signed-in account: another account's wait for it.
  const queue = subscribeOfflineQueue(
    (view) => {
      pending = view.pendingCount;
      check();
    },
    () => session.getState().user?.id ?? null,
  );
  stops.push(queue);
  stops.push(store.subscribe(check));
  stops.push(session.subscribe(queue.retell));
  stops.push(offline.start());
  return () => stops.forEach((stop) => stop());
}

/**
 * The web variant's last step: the last session restored from the address's fragment or the autosave, its
 * mod's first file selected; then the shell counts as restored, which lets the autosave run.
 */
export function restoreWebSession(
  { store, ops }: Pick<ShellServices, 'store' | 'ops'>,
  restore: typeof restoreLastSession = restoreLastSession,
): void {
  const restored = restore({
    readFragment: () => window.location.hash,
    clearFragment: () => {
      if (window.location.hash)
        window.history.replaceState(null, '', window.location.pathname + window.location.search);
    },
    appendActivity: ops.appendActivity,
    pushToast: ops.pushToast,
  });
  if (restored) {
    const mod = restored.generatedMod as PageMod | null;
    dispatch(store, actions.sessionRestored, restored, mod);
  }
  dispatch(store, actions.markRestored);
}

export const BUILD_UNAVAILABLE_TEXT = 'Build .jar indisponível neste ambiente.';

/**
 * The build's availability, asked once: its `supported` and reason become the shell's flags. The desktop
 * program's Java gate decides over them there (the Build tab reads the gate in that mode).
 */
export async function loadBuildCapability(
  { store }: Pick<ShellServices, 'store'>,
  capability: () => Promise<BuildCapability> = fetchBuildCapability,
): Promise<void> {
  const answer = await capability();
  dispatch(store, actions.setBuildCapability, answer.supported, answer.reason || BUILD_UNAVAILABLE_TEXT);
}

export const CHAT_SESSIONS_LIMIT = 10;
export const CLOUD_PROJECTS_LIMIT = 20;

/**
 * The user's cloud lists, when the page can reach the service (signed in, in the desktop program): the saved
 * chat sessions and the cloud projects; a non-empty project list becomes the mod history. Answers that come
 * after the user changed (a sign-out, another account) are dropped.
 */
export async function loadCloudLists({ store, session }: Pick<ShellServices, 'store' | 'session'>): Promise<void> {
  const state = store.getState();
  const before = session.getState().user;
  const signedIn = before !== null;
  if (!isCloudOnline(signedIn) || (state.isDesktop && !signedIn)) return;
  const sameUser = () => {
    const now = session.getState().user;
    return before ? now?.id === before.id : now === null;
  };
  dispatch(store, setLoadingSessions, true);
  const [sessions, projects] = await Promise.all([
    listChatSessions(CHAT_SESSIONS_LIMIT).finally(() => dispatch(store, setLoadingSessions, false)),
    listCloudProjects(CLOUD_PROJECTS_LIMIT),
  ]);
  if (!sameUser()) return;
  dispatch(store, cloudListsLoaded, sessions, projects);
}
