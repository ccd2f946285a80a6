// The local project flows behind the projects home: open, create, clone, reveal, the runtime settings, and
// the saving of the current project before another one takes its place. Every flow re-reads the shell's
// state after each await and compares the current project path, so an answer for a project that is no
// longer current is dropped.
import type {
  DesktopApiChannel,
  DesktopFolderReport,
  DesktopLocalProjectManifest,
  DesktopProjectOpened,
  DesktopRecentProjectsStore,
  DesktopRuntimeConfig,
} from '../bridge/records';
import { desktopBridge } from '../bridge/bridge';
import { errorText, normalizeError } from '../lib/errors';
import { setApiBaseOverride } from '../service/api';
import {
  clearProjectUiState as clearStoredUiState,
  readProjectUiState,
  writeProjectUiState,
} from '../stores/projectUiState';
import { askProjectName } from './askProjectName';
import type { PageQuestions } from '../lib/questions';
import {
  adoptLocalFolder,
  createLocalProject,
  listLocalSnapshots,
  listRecentLocalProjects,
  openLocalProjectAt,
  pickProjectFolder,
  pickWorkspaceFolder,
  revealLocalProject,
} from './localProjects';
import { checkApiBaseOverride } from './runtimeSettings';
import type { PageMod, ProjectFlowState, ModDetails, RecordedMod } from './types';
import type { Dispatch } from '../lib/store';
import * as actions from './actions';
import type { Reporter } from '../lib/reporting';
import { freshModDetails } from '../mod/types';
import { otherAccountParts, projectUiStateOf, accountPartOf, type AccountPart } from './uiState';

export interface ProjectFlowRefs {
  /** The current project's path, kept outside rendering and compared after every await. */
  currentProjectPath: string | null;
}

export interface ProjectFlowContext extends Reporter {
  read(): ProjectFlowState;
  /** Runs the project flows' actions (and the mod's) on the shell's state. */
  dispatch: Dispatch<ProjectFlowState>;
  refs: ProjectFlowRefs;
  isDesktop(): boolean;
  /** Whether the session gate is open (the lists are the signed-in user's). */
  sessionReady(): boolean;
  /** The signed-in account's id, or null. */
  accountId(): string | null;
  appendActivity(message: string): void;
  /** The shell lets go of what belonged to the last project: its dialogs, the file menu, the runtime log. */
  leaveProjectScope(): void;
  /** The shell shows the project's workspace (its first tab). */
  showWorkspace(): void;
  questions: PageQuestions;
  scaffoldModProject(details: ModDetails, version: string, loader: string): PageMod;
  /** Saves the current project through the shell's one save road, after what is queued there. */
  saveCurrentProject(): Promise<unknown>;
  now?: () => number;
}

export type CreateMode = 'exact' | 'workspace';

const NOT_EMPTY_TEXT = 'A pasta escolhida não está vazia. Selecione uma pasta nova/vazia.';
const ALREADY_A_PROJECT = 'Esta pasta já é um projeto';
const NOT_A_PROJECT_QUESTION = (path: string) =>
  `A pasta ${path} ainda não é um projeto deste programa (não tem .velkor/project.json). Abrir esta pasta como ` +
  'projeto? Todos os arquivos dela ficam como estão: só a pasta .velkor, com o manifesto, é criada.';
const NOT_EMPTY_QUESTION =
  'A pasta escolhida não está vazia. Abrir o mod que ela contém como projeto, em vez de criar um novo? Todos os ' +
  'arquivos dela ficam como estão: só a pasta .velkor, com o manifesto, é criada.';

/** The failure's own text, without the fields the console adds. */
function plainMessage(error: unknown): string {
  return normalizeError(error).message;
}

/** An open refused because the folder holds no manifest of this program. */
function isMissingManifest(error: unknown): boolean {
  const message = plainMessage(error);
  return message.startsWith('Projeto inválido. Não foi encontrado ') && /project\.json\.$/.test(message);
}

export interface RuntimeSettingsInput {
  channel: string;
  apiBaseUrlOverride: string;
}

export interface ProjectFlows {
  /** With `prefetched`, the lists asked for earlier (at boot) are taken instead of asking again. */
  loadProjectLists(prefetched?: Promise<DesktopRecentProjectsStore>): Promise<void>;
  openLocalProject(path: string): Promise<void>;
  openProjectFromFolder(): Promise<void>;
  createProjectInFolder(): Promise<void>;
  createProjectInWorkspace(): Promise<void>;
  cloneCloudProject(mod: RecordedMod): Promise<void>;
  revealCurrentProject(): Promise<void>;
  saveRuntimeSettings(input: RuntimeSettingsInput): Promise<void>;
  continueCurrentProject(): void;
  persistProjectUiState(path: string): Promise<void>;
  restoreProjectUiState(manifest: DesktopLocalProjectManifest): Promise<void>;
  /**
   * The signed-in account changed (a sign-in of another, a sign-out): the leaving account's part of the open
   * project is stored, and the workspace shows the new account's own (see AccountPart).
   */
  accountChanged(): void;
  flushCurrentProject(): Promise<void>;
}

export function normalizeChannel(value: unknown): DesktopApiChannel {
  return value === 'beta' || value === 'dev' ? value : 'stable';
}

/**
 * The runtime configuration the native side answered becomes the page's: its channel and the override text
 * the projects home shows (as the user typed it, or as loaded), and its base address the service's, which
 * owns the base every request goes to.
 */
export function adoptRuntimeConfig(
  dispatch: Dispatch<ProjectFlowState>,
  answer: DesktopRuntimeConfig | null | undefined,
  shownOverride: string,
): void {
  dispatch(actions.runtimeConfigShown, normalizeChannel(answer?.channel), shownOverride);
  setApiBaseOverride(typeof answer?.apiBaseUrl === 'string' ? answer.apiBaseUrl : '');
}

export function createProjectFlows(ctx: ProjectFlowContext): ProjectFlows {
  const now = ctx.now ?? Date.now;
  const isCurrent = (path: string) => ctx.refs.currentProjectPath === path;
  const setBusy = (busy: boolean) => ctx.dispatch(actions.setProjectsBusy, busy);

  async function loadProjectLists(prefetched?: Promise<DesktopRecentProjectsStore>): Promise<void> {
    if (!ctx.isDesktop() || !ctx.sessionReady()) return;
    try {
      const store = await (prefetched ?? listRecentLocalProjects());
      ctx.dispatch(actions.projectListsLoaded, store);
    } catch (error) {
      ctx.appendActivity(`⚠️ Falha ao carregar projetos locais: ${errorText(error)}`);
    }
  }

  // Whose chat, knowledge, prompt and console lines the workspace holds (the account that opened the current
  // project), and what the project's stored interface state keeps of the other accounts that opened it, so that
  // writing this account's part leaves theirs.
  let workspace: { path: string | null; account: string | null; others: Record<string, AccountPart> } = {
    path: null,
    account: null,
    others: {},
  };

  function storeProjectUiState(path: string): void {
    if (!ctx.isDesktop() || !path.trim()) return;
    const current = workspace.path === path;
    const account = current ? workspace.account : ctx.accountId();
    writeProjectUiState(projectUiStateOf(path, ctx.read(), now(), account, current ? workspace.others : {}));
  }

  async function persistProjectUiState(path: string): Promise<void> {
    storeProjectUiState(path);
  }

  function accountChanged(): void {
    const account = ctx.accountId();
    if (account === workspace.account) return;
    const project = ctx.read().project;
    let part: AccountPart | null = null;
    if (project && workspace.path === project.projectPath) {
      // The leaving account's part is stored as it stands, and kept for the write of the next one.
      storeProjectUiState(project.projectPath);
      const others = { ...workspace.others };
      if (workspace.account !== null) others[workspace.account] = accountPartOf(ctx.read());
      if (account !== null) {
        part = others[account] ?? null;
        delete others[account];
      }
      workspace = { path: project.projectPath, account, others };
    } else {
      workspace = { path: null, account, others: {} };
    }
    ctx.dispatch(actions.accountPartShown, part);
  }

  async function clearProjectUiState(path: string): Promise<void> {
    if (!ctx.isDesktop() || !path.trim()) return;
    clearStoredUiState(path);
  }

  async function restoreProjectUiState(manifest: DesktopLocalProjectManifest): Promise<void> {
    const path = manifest.projectPath;
    if (!ctx.isDesktop() || !path || !path.trim()) return;
    const stored = (await readProjectUiState(path)) as Record<string, unknown> | null;
    if (!isCurrent(path) || workspace.path !== path) return;
    workspace.others = otherAccountParts(stored, workspace.account);
    ctx.dispatch(actions.projectUiStateRestored, stored, manifest, workspace.account);
  }

  async function flushCurrentProject(): Promise<void> {
    const project = ctx.read().project;
    if (!project) return;
    await ctx.saveCurrentProject();
    await persistProjectUiState(project.projectPath);
  }

  function resetProjectScopedState(): void {
    ctx.dispatch(actions.projectScopeReset);
    ctx.leaveProjectScope();
  }

  function adoptProject(manifest: DesktopLocalProjectManifest, folder: DesktopFolderReport | null | undefined): void {
    ctx.refs.currentProjectPath = manifest.projectPath;
    workspace = { path: manifest.projectPath, account: ctx.accountId(), others: {} };
    ctx.dispatch(actions.projectOpened, manifest, folder);
    ctx.showWorkspace();
    ctx.appendActivity(`📁 Projeto local aberto: ${manifest.name} (${manifest.projectPath})`);
    ctx.pushToast('Projeto local carregado.', 'success');
  }

  async function loadSnapshotsOf(path: string): Promise<void> {
    const snapshots = await listLocalSnapshots(path);
    if (isCurrent(path)) ctx.dispatch(actions.setSnapshots, snapshots);
  }

  /** Shows a project just opened (or a folder just made a project), with the open's notice. */
  async function showOpened(opened: DesktopProjectOpened): Promise<void> {
    const { openNotice, folder, ...manifest } = opened;
    resetProjectScopedState();
    adoptProject(manifest, folder);
    if (openNotice) {
      ctx.appendActivity(`⚠️ ${openNotice}`);
      ctx.pushToast(openNotice, 'info');
    }
    await restoreProjectUiState(manifest);
    await loadSnapshotsOf(manifest.projectPath);
    await loadProjectLists();
  }

  /**
   * Asks to make the mod folder `path` (one this program did not create) a project as it is, and does so. Answers
   * false when the user says no. A folder that turns out to be a project already is opened.
   */
  async function offerAdoption(path: string, question: string): Promise<boolean> {
    if (!(await ctx.questions.confirm(question))) return false;
    const state = ctx.read();
    let opened: DesktopProjectOpened;
    try {
      opened = await adoptLocalFolder({ path, version: state.gameVersion, loader: state.loader });
    } catch (error) {
      if (!plainMessage(error).startsWith(ALREADY_A_PROJECT)) throw error;
      opened = await openLocalProjectAt(path);
    }
    await showOpened(opened);
    ctx.appendActivity('📁 Pasta aberta como projeto: nenhum arquivo dela foi alterado.');
    return true;
  }

  async function openLocalProject(rawPath: string): Promise<void> {
    const path = (rawPath ?? '').trim();
    if (!path) return;
    setBusy(true);
    try {
      await flushCurrentProject();
      let opened: DesktopProjectOpened;
      try {
        opened = await openLocalProjectAt(path);
      } catch (error) {
        // A mod folder of the user's own, without this program's metadata: it can become a project as it is.
        if (!isMissingManifest(error)) throw error;
        await offerAdoption(path, NOT_A_PROJECT_QUESTION(path));
        return;
      }
      await showOpened(opened);
    } catch (error) {
      ctx.appendActivity(`⚠️ Não foi possível abrir projeto local (${path}): ${errorText(error)}`);
      ctx.pushToast(`Falha ao abrir projeto em ${path}. ${plainMessage(error)}`, 'error');
    } finally {
      setBusy(false);
    }
  }

  async function openProjectFromFolder(): Promise<void> {
    setBusy(true);
    try {
      const folder = await pickProjectFolder();
      if (!folder) return;
      await openLocalProject(folder);
    } catch (error) {
      ctx.appendActivity(`⚠️ Não foi possível abrir projeto local: ${errorText(error)}`);
      ctx.pushToast('Falha ao abrir projeto local.', 'error');
    } finally {
      setBusy(false);
    }
  }

  interface NewProjectPlan {
    mode: 'workspace' | 'exact';
    /** The game version and loader of the new project; the form's when not given. */
    target?: { version?: string; loader?: string };
    pick(): Promise<string | null>;
    names: [string, string];
    makeMod(choice: { projectName: string; modName: string }, state: ProjectFlowState): PageMod;
    failure: [activity: string, toast: string];
  }

  async function createFromPlan(plan: NewProjectPlan): Promise<void> {
    setBusy(true);
    let basePath: string | null = null;
    try {
      basePath = await plan.pick();
      if (!basePath) return;
      await flushCurrentProject();
      const choice = await askProjectName(
        ctx.questions,
        (message) => ctx.pushToast(message, 'error'),
        plan.names[0],
        plan.names[1],
      );
      if (!choice) return;
      const state = ctx.read();
      const mod = plan.makeMod(choice, state);
      const { folder, ...manifest } = await createLocalProject({
        mode: plan.mode,
        basePath,
        ...(plan.mode === 'workspace'
          ? { folderName: choice.projectName || mod.modid || mod.name || 'velkor-project' }
          : {}),
        projectName: choice.projectName,
        projectNameMode: choice.projectNameMode,
        version: plan.target?.version || state.gameVersion,
        loader: plan.target?.loader || state.loader,
        prompt: '',
        mod,
      });
      await clearProjectUiState(manifest.projectPath);
      resetProjectScopedState();
      adoptProject(manifest, folder);
      await loadSnapshotsOf(manifest.projectPath);
      await loadProjectLists();
    } catch (error) {
      // A folder that holds files already: the user may mean the mod in it.
      if (plan.mode === 'exact' && basePath && plainMessage(error) === NOT_EMPTY_TEXT) {
        try {
          if (await offerAdoption(basePath, NOT_EMPTY_QUESTION)) return;
        } catch (adoptError) {
          ctx.appendActivity(`${plan.failure[0]}: ${errorText(adoptError)}`);
          ctx.pushToast(`${plan.failure[1]} ${plainMessage(adoptError)}`, 'error');
          return;
        }
      }
      ctx.appendActivity(`${plan.failure[0]}: ${errorText(error)}`);
      ctx.pushToast(plan.failure[1], 'error');
    } finally {
      setBusy(false);
    }
  }

  const scaffoldFor = (choice: { projectName: string; modName: string }, state: ProjectFlowState) =>
    ctx.scaffoldModProject(
      freshModDetails({ name: choice.modName || choice.projectName, description: '' }),
      state.gameVersion,
      state.loader,
    );

  const createProjectInFolder = () =>
    createFromPlan({
      mode: 'exact',
      pick: pickProjectFolder,
      names: ['Novo Projeto', 'MyMod'],
      makeMod: scaffoldFor,
      failure: ['⚠️ Falha ao criar projeto local', 'Falha ao criar projeto local.'],
    });

  const createProjectInWorkspace = () =>
    createFromPlan({
      mode: 'workspace',
      pick: pickWorkspaceFolder,
      names: ['Novo Projeto', 'MyMod'],
      makeMod: scaffoldFor,
      failure: ['⚠️ Falha ao criar projeto em workspace', 'Falha ao criar projeto no workspace.'],
    });

  // A clone is a project of the recorded mod's own version and loader: its files are written for them.
  const cloneCloudProject = (cloud: RecordedMod) => {
    const name = cloud.name || cloud.modid;
    const { version: _version, loader: _loader, ...mod } = cloud;
    return createFromPlan({
      mode: 'workspace',
      target: { version: cloud.version, loader: cloud.loader },
      pick: pickWorkspaceFolder,
      names: [name, name],
      makeMod: () => mod,
      failure: ['⚠️ Falha ao clonar projeto cloud', 'Falha ao clonar projeto cloud.'],
    });
  };

  async function revealCurrentProject(): Promise<void> {
    const project = ctx.read().project;
    if (!project) return;
    try {
      const opened = await revealLocalProject(project.projectPath);
      if (!opened) ctx.pushToast('Não foi possível abrir a pasta do projeto.', 'error');
    } catch (error) {
      ctx.appendActivity(`⚠️ Falha ao abrir pasta do projeto: ${errorText(error)}`);
      ctx.pushToast('Falha ao abrir pasta do projeto.', 'error');
    }
  }

  async function saveRuntimeSettings(input: RuntimeSettingsInput): Promise<void> {
    const bridge = desktopBridge();
    if (typeof bridge?.setRuntimeConfig !== 'function') return;
    const override = (input.apiBaseUrlOverride ?? '').trim();
    const check = checkApiBaseOverride(override);
    if (!check.ok) {
      ctx.appendActivity(`⚠️ Falha ao atualizar runtime config: ${check.message}`);
      ctx.pushToast(check.message, 'error');
      return;
    }
    try {
      const answer: DesktopRuntimeConfig = await bridge.setRuntimeConfig({
        channel: input.channel,
        apiBaseUrlOverride: override,
      });
      adoptRuntimeConfig(ctx.dispatch, answer, override);
      ctx.pushToast('Configuração de runtime desktop atualizada.', 'success');
    } catch (error) {
      ctx.appendActivity(`⚠️ Falha ao atualizar runtime config: ${errorText(error)}`);
      ctx.pushToast('Falha ao atualizar runtime config.', 'error');
    }
  }

  return {
    loadProjectLists,
    openLocalProject,
    openProjectFromFolder,
    createProjectInFolder,
    createProjectInWorkspace,
    cloneCloudProject,
    revealCurrentProject,
    saveRuntimeSettings,
    continueCurrentProject: () => ctx.dispatch(actions.continueCurrentProject),
    persistProjectUiState,
    restoreProjectUiState,
    accountChanged,
    flushCurrentProject,
  };
}
