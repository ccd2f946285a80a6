import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DesktopLocalProjectManifest, DesktopRuntimeConfig } from '../bridge/records';
import { deferred } from '../bridge/testing/fakeTransport';
import { clearDesktopGlobals, installTestBridge } from '../bridge/testing/globals';
import { resolveApiBaseUrl, setApiBaseOverride } from '../service/api';
import type { PageQuestions } from '../lib/questions';
import { MIRROR_QUESTION, askProjectName } from './askProjectName';
import { createProjectFlows, type ProjectFlowContext } from './flows';
import { OVERRIDE_INVALID_TEXT, OVERRIDE_PLAIN_HTTP_TEXT, checkApiBaseOverride } from './runtimeSettings';
import type { ActivityEntry, ChatMessage, PageMod, ProjectFlowState } from './types';
import { projectUiStateKey } from '../stores/projectUiState';
import { blankProjectFlowState } from './testing/flowState';
import { mergeRestoredActivity } from './uiState';

const mod = (name: string, modid = name.toLowerCase()): PageMod => ({
  name,
  modid,
  description: `${name} mod`,
  files: [
    { path: 'build.gradle', content: 'plugins {}' },
    { path: `src/main/java/${modid}/Main.java`, content: 'class Main {}\n' },
  ],
  timestamp: 1,
});

const manifest = (path: string, overrides: Partial<DesktopLocalProjectManifest> = {}): DesktopLocalProjectManifest => ({
  projectPath: path,
  name: 'Projeto',
  description: '',
  projectNameMode: 'linked',
  remoteProjectId: null,
  lastBuildStatus: null,
  prompt: null,
  version: '1.21.1',
  loader: 'Fabric',
  mod: mod('Ruby'),
  ...overrides,
});

/** The flows' state, with the shell's tab that `showWorkspace` sets. */
type HarnessState = ProjectFlowState & { desktopTab: 'build' | 'project' };

function initialState(): HarnessState {
  return { ...blankProjectFlowState(), desktopTab: 'build' };
}

interface Harness {
  ctx: ProjectFlowContext;
  state(): HarnessState;
  /** Sets fields as an earlier flow would have. */
  set(patch: Partial<HarnessState>): void;
  /** How often the flows had the shell let go of the last project's dialogs, menu and runtime log. */
  scopesLeft(): number;
  toasts: Array<[string, string | undefined]>;
  activity: string[];
  prompts: Array<[string, string]>;
  confirms: string[];
  /** The current project's saves the flows asked of the shell, each with the project it held then. */
  saves: Array<string | null>;
}

/** The flows over a plain state object, with scripted answers to the page's questions. */
function harness(
  answers: { prompts?: Array<string | null>; confirms?: boolean[]; account?: string | null } = {},
): Harness {
  let state = initialState();
  let scopesLeft = 0;
  const toasts: Harness['toasts'] = [];
  const activity: string[] = [];
  const prompts: Harness['prompts'] = [];
  const confirms: string[] = [];
  const saves: Array<string | null> = [];
  const promptAnswers = [...(answers.prompts ?? [])];
  const confirmAnswers = [...(answers.confirms ?? [])];
  const questions: PageQuestions = {
    prompt: async (message, value) => {
      prompts.push([message, value]);
      return promptAnswers.length > 0 ? (promptAnswers.shift() as string | null) : null;
    },
    confirm: async (message) => {
      confirms.push(message);
      return confirmAnswers.shift() ?? false;
    },
  };
  const ctx: ProjectFlowContext = {
    read: () => state,
    dispatch: (act, ...args) => {
      state = { ...state, ...act.perform(state, ...args) };
    },
    leaveProjectScope: () => {
      scopesLeft += 1;
    },
    showWorkspace: () => {
      state = { ...state, desktopTab: 'project' };
    },
    refs: { currentProjectPath: null },
    isDesktop: () => true,
    sessionReady: () => true,
    accountId: () => (answers.account === undefined ? 'user-ana' : answers.account),
    pushToast: (message, type) => toasts.push([message, type]),
    appendActivity: (message) => {
      activity.push(message);
      state = {
        ...state,
        activity: [...state.activity, { id: `a${activity.length}`, message, timestamp: 10_000 + activity.length }],
      };
    },
    questions,
    scaffoldModProject: (details, version, loader) => ({
      name: details.name,
      modid: details.name.toLowerCase().replace(/\s+/g, '_'),
      description: `${version} ${loader}`,
      files: [{ path: 'build.gradle', content: '' }],
      timestamp: 2,
    }),
    saveCurrentProject: async () => {
      saves.push(state.project?.projectPath ?? null);
    },
    now: () => 1_700_000_000_000,
  };
  const set = (patch: Partial<HarnessState>) => {
    state = { ...state, ...patch };
  };
  return { ctx, state: () => state, set, scopesLeft: () => scopesLeft, toasts, activity, prompts, confirms, saves };
}

/** A workspace member recording calls, with answers per command. */
function workspaceBridge(overrides: Record<string, (...args: never[]) => unknown> = {}) {
  const calls: Array<[string, unknown]> = [];
  const record =
    (name: string, answer: (arg: never) => unknown) =>
    (arg: never): Promise<unknown> => {
      calls.push([name, arg]);
      return Promise.resolve().then(() => answer(arg));
    };
  const defaults: Record<string, (arg: never) => unknown> = {
    pickFolder: () => '/base/exact',
    pickWorkspace: () => '/base/ws',
    listRecent: () => ({ recentProjects: [], recentWorkspaces: ['/base/ws'] }),
    open: (arg: { path: string }) => manifest(arg.path),
    create: (arg: { basePath: string; folderName?: string; projectName: string; mod: PageMod }) =>
      manifest(`${arg.basePath}/${arg.folderName ?? ''}`, { name: arg.projectName, mod: arg.mod }),
    save: (arg: { path: string }) => manifest(arg.path),
    listSnapshots: () => ({ snapshots: [] }),
    revealInExplorer: () => true,
  };
  const workspace = Object.fromEntries(
    Object.entries({ ...defaults, ...overrides }).map(([name, fn]) => [
      name,
      record(name, fn as (arg: never) => unknown),
    ]),
  );
  const storageCalls: Array<[string, unknown]> = [];
  const stored = new Map<string, string>();
  const storage = {
    read: async (key: string) => {
      storageCalls.push(['read', key]);
      return stored.get(key) ?? null;
    },
    write: async (payload: { key: string; value: string }) => {
      storageCalls.push(['write', payload.key]);
      stored.set(payload.key, payload.value);
      return true;
    },
    clear: async (key: string) => {
      storageCalls.push(['clear', key]);
      stored.delete(key);
      return true;
    },
  };
  return { workspace, storage, calls, storageCalls, stored };
}

beforeEach(() => {
  setApiBaseOverride('');
});

afterEach(() => {
  clearDesktopGlobals();
});

describe('askProjectName', () => {
  it.each<[string, Array<string | null>, boolean[], unknown, string[]]>([
    ['a cancelled name', [null], [], null, []],
    ['a blank name', ['   '], [], null, ['Nome do projeto é obrigatório.']],
    [
      'a mirrored mod name',
      ['  Meu Projeto  '],
      [true],
      { projectName: 'Meu Projeto', projectNameMode: 'linked', modName: 'Meu Projeto' },
      [],
    ],
    [
      'a separate mod name',
      ['Projeto', ' Ruby Tools '],
      [false],
      { projectName: 'Projeto', projectNameMode: 'independent', modName: 'Ruby Tools' },
      [],
    ],
    ['a cancelled mod name', ['Projeto', null], [false], null, []],
    ['a blank mod name', ['Projeto', ''], [false], null, ['Nome do mod é obrigatório.']],
  ])('%s', async (_label, prompts, confirms, expected, errors) => {
    const h = harness({ prompts, confirms });
    const seen: string[] = [];
    expect(await askProjectName(h.ctx.questions, (m) => seen.push(m), 'Novo Projeto', 'MyMod')).toEqual(expected);
    expect(seen).toEqual(errors);
    expect(h.prompts[0]).toEqual(['Nome do projeto:', 'Novo Projeto']);
    if (h.confirms.length > 0) expect(h.confirms).toEqual([MIRROR_QUESTION]);
    if (h.prompts.length > 1) expect(h.prompts[1]).toEqual(['Nome do mod (separado do projeto):', 'MyMod']);
  });

  it('suggests the mod name, then "Novo Projeto", when there is no default name', async () => {
    const h = harness({ prompts: [null, null] });
    await askProjectName(h.ctx.questions, () => undefined, '', ' Ruby ');
    await askProjectName(h.ctx.questions, () => undefined, '', '');
    expect(h.prompts.map((p) => p[1])).toEqual(['Ruby', 'Novo Projeto']);
  });

  it('waits for the awaited confirmation before it asks anything else', async () => {
    const answer = deferred<boolean>();
    const prompt = vi.fn(async () => 'Projeto');
    const pending = askProjectName({ prompt, confirm: () => answer.promise }, () => undefined, 'a', 'b');
    await Promise.resolve();
    await Promise.resolve();
    expect(prompt).toHaveBeenCalledTimes(1);
    answer.resolve(true);
    await expect(pending).resolves.toMatchObject({ projectNameMode: 'linked' });
  });
});

describe('creating a project', () => {
  it('saves the current project, then stops without a message when the name is cancelled', async () => {
    const h = harness({ prompts: [null] });
    const bridge = workspaceBridge();
    installTestBridge({ workspace: bridge.workspace, storage: bridge.storage });
    const previous = manifest('/old/project', { remoteProjectId: 'remote-1', projectNameMode: 'independent' });
    h.set({ project: previous, mod: previous.mod, prompt: 'deixe azul', gameVersion: '1.21.4' });
    h.ctx.refs.currentProjectPath = previous.projectPath;

    await createProjectFlows(h.ctx).createProjectInWorkspace();

    // The project is saved through the shell's save road, not by the flow itself.
    expect(bridge.calls.map((c) => c[0])).toEqual(['pickWorkspace']);
    expect(h.saves).toEqual(['/old/project']);
    // The interface state of the previous project is stored too, under its own key.
    expect(bridge.storageCalls).toEqual([['write', projectUiStateKey('/old/project')]]);
    expect(h.state().project).toBe(previous);
    expect(h.toasts).toEqual([]);
    expect(h.state().projectsBusy).toBe(false);
  });

  it('ends at a cancelled folder picker without saving anything', async () => {
    const h = harness();
    const bridge = workspaceBridge({ pickWorkspace: () => null });
    installTestBridge({ workspace: bridge.workspace, storage: bridge.storage });
    h.set({ project: manifest('/old'), mod: mod('Old') });
    await createProjectFlows(h.ctx).createProjectInWorkspace();
    expect(bridge.calls.map((c) => c[0])).toEqual(['pickWorkspace']);
    expect(h.toasts).toEqual([]);
    expect(h.activity).toEqual([]);
  });

  it('creates a workspace project with a separate mod name and makes it current', async () => {
    const h = harness({ prompts: ['Projeto Azul', 'Ruby Tools'], confirms: [false] });
    const bridge = workspaceBridge();
    installTestBridge({ workspace: bridge.workspace, storage: bridge.storage });
    h.set({
      chatMessages: [{ id: 'm1', role: 'user', text: 'oi', timestamp: 1 }],
      activity: [{ id: 'a', message: 'x', timestamp: 1 }],
    });

    await createProjectFlows(h.ctx).createProjectInWorkspace();

    const create = bridge.calls.find((c) => c[0] === 'create')?.[1] as Record<string, unknown>;
    expect(create).toMatchObject({
      mode: 'workspace',
      basePath: '/base/ws',
      folderName: 'Projeto Azul',
      projectName: 'Projeto Azul',
      projectNameMode: 'independent',
      version: '1.21.11',
      loader: 'Fabric',
      prompt: '',
    });
    expect((create.mod as PageMod).name).toBe('Ruby Tools');
    expect(bridge.storageCalls).toContainEqual(['clear', projectUiStateKey('/base/ws/Projeto Azul')]);
    const state = h.state();
    expect(state.project?.projectPath).toBe('/base/ws/Projeto Azul');
    expect(h.ctx.refs.currentProjectPath).toBe('/base/ws/Projeto Azul');
    expect(state.mod?.name).toBe('Ruby Tools');
    expect(state.details.name).toBe('Ruby Tools');
    expect(state.selectedFile?.path).toBe('build.gradle');
    expect(state.desktopTab).toBe('project');
    expect(h.scopesLeft()).toBe(1);
    expect(state.projectsHomeShown).toBe(false);
    expect(state.chatMessages).toEqual([]);
    expect(state.activity.map((e) => e.message)).toEqual([
      '📁 Projeto local aberto: Projeto Azul (/base/ws/Projeto Azul)',
    ]);
    expect(h.activity).toEqual(['📁 Projeto local aberto: Projeto Azul (/base/ws/Projeto Azul)']);
    expect(h.toasts).toEqual([['Projeto local carregado.', 'success']]);
    expect(state.recentWorkspaces).toEqual(['/base/ws']);
  });

  it('reports a failure of the exact-folder road with its own texts', async () => {
    const h = harness({ prompts: ['P'], confirms: [true] });
    const bridge = workspaceBridge({
      create: () => Promise.reject('A pasta escolhida não está vazia. Selecione uma pasta nova/vazia.'),
    });
    installTestBridge({ workspace: bridge.workspace, storage: bridge.storage });
    await createProjectFlows(h.ctx).createProjectInFolder();
    const create = bridge.calls.find((c) => c[0] === 'create')?.[1] as Record<string, unknown>;
    expect(create.mode).toBe('exact');
    expect('folderName' in create).toBe(false);
    expect(h.activity).toEqual([
      '⚠️ Falha ao criar projeto local: A pasta escolhida não está vazia. Selecione uma pasta nova/vazia. | name=Error',
    ]);
    expect(h.toasts).toEqual([['Falha ao criar projeto local.', 'error']]);
    expect(h.state().project).toBeNull();
    expect(h.state().projectsBusy).toBe(false);
  });

  it('clones a cloud mod as it is, asking with its name', async () => {
    const h = harness({ prompts: ['Nuvem'], confirms: [true] });
    const bridge = workspaceBridge();
    installTestBridge({ workspace: bridge.workspace, storage: bridge.storage });
    const cloud = mod('', 'cloudmod');
    await createProjectFlows(h.ctx).cloneCloudProject(cloud);
    expect(h.prompts[0]).toEqual(['Nome do projeto:', 'cloudmod']);
    const create = bridge.calls.find((c) => c[0] === 'create')?.[1] as Record<string, unknown>;
    expect(create.mod).toEqual(cloud);
    expect(create.folderName).toBe('Nuvem');
  });

  it.each([
    ['its own loader and version', { version: '1.21.1', loader: 'NeoForge' }, ['1.21.1', 'NeoForge']],
    ['the form’s when the record has none', {}, [undefined, undefined]],
  ])('clones a cloud mod with %s', async (_case, recorded, expected) => {
    const h = harness({ prompts: ['Nuvem'], confirms: [true] });
    const bridge = workspaceBridge();
    installTestBridge({ workspace: bridge.workspace, storage: bridge.storage });
    const cloud = mod('Jade', 'jade_mod');
    const form = h.state();
    await createProjectFlows(h.ctx).cloneCloudProject({ ...cloud, ...recorded });
    const create = bridge.calls.find((c) => c[0] === 'create')?.[1] as Record<string, unknown>;
    const [version, loader] = [expected[0] ?? form.gameVersion, expected[1] ?? form.loader];
    expect([create.version, create.loader]).toEqual([version, loader]);
    expect(create.mod).toEqual(cloud);
  });
});

describe('opening a project', () => {
  it('restores the stored interface state: the last 240 log entries, the details and the selected file', async () => {
    const h = harness();
    const bridge = workspaceBridge();
    const path = '/projects/ruby';
    const logs: ActivityEntry[] = Array.from({ length: 300 }, (_, i) => ({
      id: `e${i}`,
      message: `linha ${i}`,
      timestamp: i,
    }));
    bridge.stored.set(
      projectUiStateKey(path),
      JSON.stringify({
        projectPath: path,
        chatMessages: [{ role: 'user', content: 'oi' }],
        customKnowledge: 'k',
        learnedLessons: 'l',
        activeTab: 'chat',
        mobileView: 'editor',
        selectedFilePath: 'src/main/java/ruby/Main.java',
        isChatPanelOpen: true,
        showHistory: false,
        logs,
        metadataDraft: { author: 'Ana', license: '', icon: 'not a file', name: 'ignored' },
        updatedAt: 5,
      }),
    );
    installTestBridge({ workspace: bridge.workspace, storage: bridge.storage });

    await createProjectFlows(h.ctx).openLocalProject(`  ${path} `);

    const state = h.state();
    expect(bridge.calls[0]).toEqual(['open', { path }]);
    // 240 stored entries, then the "opened" line, which they do not hold: the last 240 of the 241.
    expect(state.activity).toHaveLength(240);
    expect(state.activity[0].message).toBe('linha 61');
    expect(state.activity[239].message).toBe(`📁 Projeto local aberto: Projeto (${path})`);
    expect(state.sideTab).toBe('chat');
    expect(state.mobileView).toBe('editor');
    expect(state.chatOpen).toBe(true);
    expect(state.customKnowledge).toBe('k');
    expect(state.details).toMatchObject({ author: 'Ana', license: '', name: 'Ruby', icon: null });
    expect(state.selectedFile?.path).toBe('src/main/java/ruby/Main.java');
  });

  it('shows the notice an open answers in the console and a toast, and keeps it out of the project', async () => {
    const h = harness();
    const notice = 'Uma gravação interrompida registrada nesta pasta foi ignorada.';
    const bridge = workspaceBridge({
      open: (arg: { path: string }) => ({ ...manifest(arg.path), openNotice: notice }),
    });
    installTestBridge({ workspace: bridge.workspace, storage: bridge.storage });
    await createProjectFlows(h.ctx).openLocalProject('/projects/a');
    expect(h.activity).toContain(`⚠️ ${notice}`);
    expect(h.toasts).toContainEqual([notice, 'info']);
    expect(h.state().project).not.toHaveProperty('openNotice');
  });

  // One account's part of a project's stored state: its chat, the knowledge and lessons it gave the AI, its last
  // prompt and its console lines.
  const chat: ChatMessage[] = [{ id: 'm1', role: 'user', text: 'meu segredo', timestamp: 1 }];
  const logs = [{ id: 'l1', message: '♻️ Editando mod: "segredo"', timestamp: 5 }];
  const anaPart = { chatMessages: chat, customKnowledge: 'class Segredo {}', learnedLessons: '- lição', logs };
  const biaPart = { ...anaPart, customKnowledge: 'class DaBia {}', prompt: 'pedido da Bia' };
  const openedLine = (path: string) => `📁 Projeto local aberto: Projeto (${path})`;

  it.each<[string, Record<string, unknown>, string, Partial<ProjectFlowState> | null]>([
    [
      'the account that wrote it, with its prompt',
      { ...anaPart, prompt: 'pedido guardado', chatAccount: 'user-ana' },
      'user-ana',
      { ...anaPart, prompt: 'pedido guardado' },
    ],
    ['another account: none of it, nor the folder’s prompt', { ...anaPart, chatAccount: 'user-ana' }, 'user-bia', null],
    [
      'an account, from a record of no account (its prompt the folder’s)',
      anaPart,
      'user-bia',
      { ...anaPart, prompt: 'pedido da Ana' },
    ],
    [
      'an account whose part the record keeps beside the writer’s',
      { ...anaPart, chatAccount: 'user-ana', otherAccounts: { 'user-bia': biaPart } },
      'user-bia',
      biaPart,
    ],
  ])('shows a stored part to %s', async (_case, record, account, shown) => {
    const h = harness({ account });
    const bridge = workspaceBridge({
      open: (arg: { path: string }) => manifest(arg.path, { prompt: 'pedido da Ana' }),
    });
    const path = '/projects/ruby';
    bridge.stored.set(projectUiStateKey(path), JSON.stringify({ projectPath: path, ...record }));
    installTestBridge({ workspace: bridge.workspace, storage: bridge.storage });
    const flows = createProjectFlows(h.ctx);
    await flows.openLocalProject(path);
    const state = h.state();
    expect({
      chatMessages: state.chatMessages,
      customKnowledge: state.customKnowledge,
      learnedLessons: state.learnedLessons,
      prompt: state.prompt,
    }).toEqual({
      chatMessages: shown?.chatMessages ?? [],
      customKnowledge: shown?.customKnowledge ?? '',
      learnedLessons: shown?.learnedLessons ?? '',
      prompt: shown?.prompt ?? '',
    });
    expect(state.activity.map((entry) => entry.message)).toEqual(
      shown ? [logs[0].message, openedLine(path)] : [openedLine(path)],
    );

    // What it stores next names the account it belongs to, and keeps the other one's part.
    await flows.persistProjectUiState(path);
    await vi.waitFor(() => {
      const written = JSON.parse(bridge.stored.get(projectUiStateKey(path)) ?? '{}');
      expect(written.chatAccount).toBe(account);
      if (account === 'user-bia' && 'chatAccount' in record) {
        expect(written.otherAccounts['user-ana']).toMatchObject({ customKnowledge: 'class Segredo {}' });
      }
    });
  });

  it('hands the open project over when the account changes, each account keeping its own part', async () => {
    const answers: { account: string | null } = { account: 'user-ana' };
    const h = harness(answers);
    const bridge = workspaceBridge({
      open: (arg: { path: string }) => manifest(arg.path, { prompt: 'pedido da Ana' }),
    });
    installTestBridge({ workspace: bridge.workspace, storage: bridge.storage });
    const flows = createProjectFlows(h.ctx);
    const path = '/projects/ruby';
    const record = () => JSON.parse(bridge.stored.get(projectUiStateKey(path)) ?? '{}');
    await flows.openLocalProject(path);
    // Nothing stored here yet: the folder's prompt is the one who opens it first.
    expect(h.state().prompt).toBe('pedido da Ana');
    h.set({
      customKnowledge: 'k-ana',
      learnedLessons: 'l-ana',
      prompt: 'p-ana',
      chatMessages: chat,
      chatSessionId: 's-ana',
      // An earlier version of her session, which shows what she asked for it.
      modHistory: [{ ...mod('Ruby'), request: 'p-ana' }],
    });

    answers.account = 'user-bia';
    flows.accountChanged();
    expect(h.state()).toMatchObject({
      customKnowledge: '',
      learnedLessons: '',
      prompt: '',
      chatMessages: [],
      activity: [],
      chatSessionId: null,
      modHistory: [],
    });
    await vi.waitFor(() => expect(record()).toMatchObject({ chatAccount: 'user-ana', customKnowledge: 'k-ana' }));

    h.set({ customKnowledge: 'k-bia', prompt: 'p-bia' });
    await flows.persistProjectUiState(path);
    await vi.waitFor(() =>
      expect(record()).toMatchObject({
        chatAccount: 'user-bia',
        customKnowledge: 'k-bia',
        otherAccounts: { 'user-ana': { customKnowledge: 'k-ana', prompt: 'p-ana', chatMessages: chat } },
      }),
    );

    answers.account = 'user-ana';
    flows.accountChanged();
    expect(h.state()).toMatchObject({
      customKnowledge: 'k-ana',
      learnedLessons: 'l-ana',
      prompt: 'p-ana',
      chatMessages: chat,
    });
    await vi.waitFor(() =>
      expect(record()).toMatchObject({
        chatAccount: 'user-bia',
        otherAccounts: { 'user-ana': { customKnowledge: 'k-ana' } },
      }),
    );
    await flows.persistProjectUiState(path);
    await vi.waitFor(() =>
      expect(record()).toMatchObject({
        chatAccount: 'user-ana',
        customKnowledge: 'k-ana',
        otherAccounts: { 'user-bia': { customKnowledge: 'k-bia', prompt: 'p-bia' } },
      }),
    );
    expect(record().otherAccounts).not.toHaveProperty('user-ana');

    // A sign-out stores the account's part and leaves none of it in the workspace.
    h.set({ customKnowledge: 'k-ana 2' });
    answers.account = null;
    flows.accountChanged();
    expect(h.state()).toMatchObject({ customKnowledge: '', prompt: '', chatMessages: [] });
    await vi.waitFor(() => expect(record()).toMatchObject({ chatAccount: 'user-ana', customKnowledge: 'k-ana 2' }));
  });

  it('drops a snapshot list that arrives after another project became current', async () => {
    const h = harness();
    const late = deferred<{ snapshots: unknown[] }>();
    const bridge = workspaceBridge({ listSnapshots: () => late.promise });
    installTestBridge({ workspace: bridge.workspace, storage: bridge.storage });
    const opening = createProjectFlows(h.ctx).openLocalProject('/projects/a');
    await vi.waitFor(() => expect(bridge.calls.some((c) => c[0] === 'listSnapshots')).toBe(true));
    h.ctx.refs.currentProjectPath = '/projects/b';
    late.resolve({ snapshots: [{ id: 'snapshot-1' }] });
    await opening;
    expect(h.state().snapshots).toEqual([]);
  });

  it('reports a failed open with the path and leaves the current project', async () => {
    const h = harness();
    const bridge = workspaceBridge({ open: () => Promise.reject('Projeto não encontrado: /x') });
    installTestBridge({ workspace: bridge.workspace, storage: bridge.storage });
    await createProjectFlows(h.ctx).openLocalProject('/x');
    expect(h.activity).toEqual([
      '⚠️ Não foi possível abrir projeto local (/x): Projeto não encontrado: /x | name=Error',
    ]);
    // The toast says why, after the open's own text.
    expect(h.toasts).toEqual([['Falha ao abrir projeto em /x. Projeto não encontrado: /x', 'error']]);
    expect(h.state().project).toBeNull();
  });

  const noManifest = (path: string) =>
    Promise.reject(new Error(`Projeto inválido. Não foi encontrado ${path}/.velkor/project.json.`));

  it('offers to make a mod folder without a manifest a project, and makes it one as it is', async () => {
    const h = harness({ confirms: [true] });
    h.set({ gameVersion: '1.21.4', loader: 'NeoForge' });
    const bridge = workspaceBridge({
      open: (arg: { path: string }) => noManifest(arg.path),
      adoptFolder: (arg: { path: string }) => manifest(arg.path, { name: 'Meu Mod' }),
    });
    installTestBridge({ workspace: bridge.workspace, storage: bridge.storage });
    await createProjectFlows(h.ctx).openLocalProject(' /mods/meu ');
    expect(h.confirms).toHaveLength(1);
    expect(h.confirms[0]).toMatch(/^A pasta \/mods\/meu ainda não é um projeto deste programa/);
    expect(bridge.calls.find((c) => c[0] === 'adoptFolder')?.[1]).toEqual({
      path: '/mods/meu',
      version: '1.21.4',
      loader: 'NeoForge',
    });
    expect(h.state().project?.projectPath).toBe('/mods/meu');
    expect(h.toasts).toEqual([['Projeto local carregado.', 'success']]);
    expect(h.activity).toContain('📁 Pasta aberta como projeto: nenhum arquivo dela foi alterado.');
  });

  it('leaves a folder without a manifest alone when the user says no', async () => {
    const h = harness({ confirms: [false] });
    const bridge = workspaceBridge({ open: (arg: { path: string }) => noManifest(arg.path) });
    installTestBridge({ workspace: bridge.workspace, storage: bridge.storage });
    await createProjectFlows(h.ctx).openLocalProject('/mods/meu');
    expect(bridge.calls.map((c) => c[0])).toEqual(['open']);
    expect(h.state().project).toBeNull();
    expect(h.toasts).toEqual([]);
  });
});

describe('a new project in a folder that holds a mod', () => {
  it('offers to open the mod in it as a project instead', async () => {
    const h = harness({ prompts: ['Projeto'], confirms: [true, true] });
    const bridge = workspaceBridge({
      pickFolder: () => '/mods/cheia',
      create: () => Promise.reject(new Error('A pasta escolhida não está vazia. Selecione uma pasta nova/vazia.')),
      adoptFolder: (arg: { path: string }) => manifest(arg.path),
    });
    installTestBridge({ workspace: bridge.workspace, storage: bridge.storage });
    await createProjectFlows(h.ctx).createProjectInFolder();
    expect(h.confirms[h.confirms.length - 1]).toMatch(/^A pasta escolhida não está vazia\. Abrir o mod que ela contém/);
    expect(bridge.calls.map((c) => c[0])).toContain('adoptFolder');
    expect(h.state().project?.projectPath).toBe('/mods/cheia');
  });
});

describe('mergeRestoredActivity', () => {
  const entry = (message: string, timestamp: number): ActivityEntry => ({ id: message, message, timestamp });
  it.each<[string, ActivityEntry[], unknown, string[]]>([
    ['nothing stored keeps the current log', [entry('a', 1)], [], ['a']],
    ['an empty current log takes the stored one', [], [entry('s', 1)], ['s']],
    ['the current last line is appended', [entry('x', 1), entry('open', 9)], [entry('s', 1)], ['s', 'open']],
    ['a stored copy of it is not repeated', [entry('open', 9)], [entry('open', 9)], ['open']],
    ['a stored value that is not a list counts as empty', [entry('a', 1)], 'junk', ['a']],
  ])('%s', (_label, current, stored, expected) => {
    expect(mergeRestoredActivity(current, stored).map((e) => e.message)).toEqual(expected);
  });
});

describe('saveRuntimeSettings', () => {
  const answer: DesktopRuntimeConfig = {
    channel: 'beta',
    apiBaseUrl: 'https://api-beta.example.com',
    updateFeedUrl: 'https://api-beta.example.com/api/desktop/update/latest?channel=beta',
  };

  it('sends the trimmed override and adopts the answer, not the typed text, as the service base', async () => {
    const h = harness();
    const setRuntimeConfig = vi.fn(async () => answer);
    installTestBridge({ setRuntimeConfig });
    await createProjectFlows(h.ctx).saveRuntimeSettings({
      channel: 'beta',
      apiBaseUrlOverride: '  https://typed.example.com/  ',
    });
    expect(setRuntimeConfig).toHaveBeenCalledWith({
      channel: 'beta',
      apiBaseUrlOverride: 'https://typed.example.com/',
    });
    expect(h.state().runtimeChannel).toBe('beta');
    expect(h.state().apiBaseOverride).toBe('https://typed.example.com/');
    expect(resolveApiBaseUrl()).toBe('https://api-beta.example.com');
    expect(h.toasts).toEqual([['Configuração de runtime desktop atualizada.', 'success']]);
  });

  it('refuses an override that is not an absolute http(s) address and stores nothing', async () => {
    const h = harness();
    const setRuntimeConfig = vi.fn(async () => answer);
    installTestBridge({ setRuntimeConfig });
    for (const typed of ['api.example.com', 'ftp://example.com', 'javascript:alert(1)', '/relative']) {
      await createProjectFlows(h.ctx).saveRuntimeSettings({ channel: 'dev', apiBaseUrlOverride: typed });
    }
    expect(setRuntimeConfig).not.toHaveBeenCalled();
    expect(h.toasts.every(([message, type]) => message === OVERRIDE_INVALID_TEXT && type === 'error')).toBe(true);
    expect(h.state().runtimeChannel).toBe('stable');
  });

  it('reports a native failure with its text', async () => {
    const h = harness();
    installTestBridge({ setRuntimeConfig: () => Promise.reject('disco cheio') });
    await createProjectFlows(h.ctx).saveRuntimeSettings({ channel: 'beta', apiBaseUrlOverride: '' });
    expect(h.activity).toEqual(['⚠️ Falha ao atualizar runtime config: disco cheio | name=Error']);
    expect(h.toasts).toEqual([['Falha ao atualizar runtime config.', 'error']]);
  });
});

describe('checkApiBaseOverride', () => {
  it.each<[string, ReturnType<typeof checkApiBaseOverride>]>([
    ['', { ok: true }],
    ['https://api.example.com', { ok: true }],
    ['http://127.0.0.1:8787', { ok: true }],
    ['http://localhost:3000/base', { ok: true }],
    ['http://[::1]:9', { ok: true }],
    ['http://api.example.com', { ok: false, message: OVERRIDE_PLAIN_HTTP_TEXT }],
    ['http://127.0.0.1.example.com', { ok: false, message: OVERRIDE_PLAIN_HTTP_TEXT }],
    ['http://localhost.example.com', { ok: false, message: OVERRIDE_PLAIN_HTTP_TEXT }],
    ['http://10.0.0.1:8080', { ok: false, message: OVERRIDE_PLAIN_HTTP_TEXT }],
    // Loopback all the same, but not among the hosts the page's content policy lets plain http reach.
    ['http://127.8.9.1', { ok: false, message: OVERRIDE_PLAIN_HTTP_TEXT }],
    ['HTTP://API.LOCALHOST', { ok: false, message: OVERRIDE_PLAIN_HTTP_TEXT }],
    ['example.com', { ok: false, message: OVERRIDE_INVALID_TEXT }],
    ['file:///etc/passwd', { ok: false, message: OVERRIDE_INVALID_TEXT }],
    ['https://exa mple.com', { ok: false, message: OVERRIDE_INVALID_TEXT }],
  ])('%j', (typed, expected) => {
    expect(checkApiBaseOverride(typed)).toEqual(expected);
  });
});
