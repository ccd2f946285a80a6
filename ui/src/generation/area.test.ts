// @vitest-environment node
// The generation actions over a shell port against the gateway stand-in: the result saved into the project
// that asked for it, and an answer for a project that is no longer current dropped. Then a saved chat session
// loaded and the feedback on a mod, over a port that keeps what the shell would show.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../session/cloudHistory', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../session/cloudHistory')>()),
  listChatMessages: vi.fn(async (id: string) => [{ id: 'm1', role: 'user', text: `de ${id}`, timestamp: 1 }]),
}));
import { startGatewayStandIn, type GatewayStandIn } from './testing/gatewayStandIn';
import { accessOf, createStore } from '../lib/store';
import { freshModDetails } from '../mod/types';
import { createGenerationArea, offlineAwareRecorder } from './area';
import type { GenerationPort } from './port';
import { isCloudOnline } from '../session/cloudSync';
import type { ToastType } from '../lib/reporting';
import { initialGenerationState, type GenerationState } from './state';
import type { PageMod } from '../mod/types';

let standIn: GatewayStandIn;
beforeAll(async () => {
  standIn = await startGatewayStandIn();
});
afterAll(() => standIn.service.close());
beforeEach(() => standIn.gateway.reset());

/** A port whose shell does nothing but read and dispatch through `state`; `overrides` give the parts a test watches. */
function idlePort(state: GenerationPort['state'], overrides: Partial<GenerationPort>): GenerationPort {
  const noop = () => {};
  return {
    state,
    scope: () => null,
    pushToast: noop,
    appendActivity: noop,
    clearActivity: noop,
    isNarrowLayout: () => false,
    setActiveTab: noop,
    setView: noop,
    closeSidebar: noop,
    resetBuildAndDialogs: noop,
    initialDetails: () => freshModDetails(),
    openDialog: noop,
    closeDialog: noop,
    openChat: noop,
    saveCurrentProject: async () => {},
    confirm: async () => false,
    openMigration: noop,
    cloud: offlineAwareRecorder(() => isCloudOnline(true)),
    writeClipboard: async () => {},
    pageAddress: () => '',
    ...overrides,
  };
}

/** A shell port over a plain store, with the project at `projectPath` current. */
function servicesFor(projectPath: string) {
  const store = createStore({
    ...initialGenerationState(freshModDetails({ name: 'Ruby Mod' })),
    prompt: 'um mod com um rubi brilhante',
  });
  const project = { path: projectPath };
  const lines: string[] = [];
  const flushCurrentProject = vi.fn(async () => {});
  const port = idlePort(accessOf(store), {
    scope: () => project.path,
    appendActivity: (line) => lines.push(line),
    clearActivity: () => lines.splice(0),
    saveCurrentProject: flushCurrentProject,
    confirm: async () => true,
  });
  const activity = () => [...lines];
  /** Another project becomes current. */
  const switchTo = (path: string) => {
    project.path = path;
  };
  return { store, port, flushCurrentProject, activity, switchTo };
}

describe('generation through the shell', () => {
  it('lays the answer over the scaffold, saves it into the current project once and keeps the old mod', async () => {
    const { store, port, flushCurrentProject, activity } = servicesFor('/p/a');
    const actions = createGenerationArea(port);
    standIn.gateway.enqueue('generateContent', standIn.answers.fabricMod('Ruby Mod'));
    await actions.generate();
    const first = store.getState().mod;
    expect(store.getState().generationStatus).toBe('COMPLETED');
    expect(first?.files.some((file) => file.path === 'src/main/resources/fabric.mod.json')).toBe(true);
    expect(activity()).toContain('✅ Sucesso! Mod "Ruby Mod" foi gerado.');
    expect(flushCurrentProject).toHaveBeenCalledTimes(1);

    // An edit keeps the mod it started from for a restore.
    standIn.gateway.enqueue('generateContent', standIn.answers.fabricMod('Ruby Mod 2'));
    store.update({ prompt: 'adicione uma espada' });
    await actions.generate();
    expect(store.getState().previousMod).toBe(first);
    expect(store.getState().modHistory[0]).toBe(first);
    await actions.restore(first!);
    expect(store.getState().mod).toBe(first);
    expect(flushCurrentProject).toHaveBeenCalledTimes(3);
  });

  it('drops an answer that arrives after another project opened, and saves nothing', async () => {
    const { store, port, flushCurrentProject, activity, switchTo } = servicesFor('/p/a');
    const actions = createGenerationArea(port);
    standIn.gateway.enqueue('generateContent', standIn.answers.fabricMod('Ruby Mod'));
    const running = actions.generate();
    // Another project becomes current while the gateway is answering.
    switchTo('/p/b');
    store.update({ mod: null });
    await running;
    expect(store.getState().mod).toBeNull();
    expect(store.getState().generationStatus).toBe('IDLE');
    expect(activity()).toContain('⚠️ Geração descartada: o projeto atual mudou antes da resposta chegar.');
    expect(flushCurrentProject).not.toHaveBeenCalled();
  });

  it('shows a failure in the error dialog and saves nothing', async () => {
    const { store, port, flushCurrentProject } = servicesFor('/p/a');
    const actions = createGenerationArea(port);
    standIn.gateway.enqueue('generateContent', standIn.answers.rateLimited());
    await actions.generate();
    expect(store.getState().generationStatus).toBe('ERROR');
    expect(store.getState().generationError).toMatch(/429/);
    expect(flushCurrentProject).not.toHaveBeenCalled();
  });
});

/** A port over a store that also holds the toasts, the console, the chat drawer and the feedback dialog. */
function shellFor(patch: Partial<GenerationState> = {}) {
  const store = createStore({
    ...initialGenerationState(freshModDetails()),
    toasts: [] as Array<{ message: string; type: ToastType }>,
    activity: [] as Array<{ message: string }>,
    chatOpen: false,
    dialogs: { feedback: false },
    ...patch,
  });
  const port = idlePort(accessOf(store), {
    pushToast: (message, type = 'info') => store.update((state) => ({ toasts: [...state.toasts, { message, type }] })),
    appendActivity: (message) => store.update((state) => ({ activity: [...state.activity, { message }] })),
    openDialog: (id) => store.update((state) => ({ dialogs: { ...state.dialogs, [id]: true } })),
    closeDialog: (id) => store.update((state) => ({ dialogs: { ...state.dialogs, [id]: false } })),
    openChat: () => store.update({ chatOpen: true }),
  });
  return { store, actions: createGenerationArea(port) };
}

describe('loadChatSession and submitFeedback', () => {
  it('makes a saved session the chat, with its game version and loader, and opens the drawer', async () => {
    const { store, actions } = shellFor();
    await actions.loadChatSession({ id: 'sessao-1', mod_name: null, mod_version: '1.20.1', mod_loader: 'NeoForge' });
    const state = store.getState();
    expect(state.chatMessages.map((m) => m.text)).toEqual(['de sessao-1']);
    expect([state.chatSessionId, state.gameVersion, state.loader, state.chatOpen, state.loadingSessions]).toEqual([
      'sessao-1',
      '1.20.1',
      'NeoForge',
      true,
      false,
    ]);
    expect(state.toasts.map((t) => t.message)).toEqual(['Sessão "Sem nome" carregada!']);
  });

  it('takes feedback once per mod, keeps a comment as a lesson and says it was not stored', () => {
    const mod = { name: 'R', modid: 'r', description: '', files: [], timestamp: 1 };
    const { store, actions } = shellFor({ learnedLessons: 'antiga' });
    actions.submitFeedback([], 'sem mod');
    expect(store.getState().feedbackGiven).toBe(false);

    store.update({ mod, dialogs: { ...store.getState().dialogs, feedback: true } });
    actions.submitFeedback(['a.java'], '  faltou a textura ');
    const state = store.getState();
    expect(state.feedbackGiven).toBe(true);
    expect(state.dialogs.feedback).toBe(false);
    expect(state.learnedLessons).toMatch(/^antiga\n- \[.+\] FEEDBACK: faltou a textura$/);
    expect(state.activity.map((e) => e.message)).toEqual(['⚠️ Feedback não salvo: Supabase não configurado.']);
    expect(state.toasts.map((t) => t.message)).toEqual([
      'Feedback recebido, mas o Supabase não está configurado neste ambiente.',
    ]);
    actions.submitFeedback([], 'de novo');
    expect(store.getState().learnedLessons).toBe(state.learnedLessons);
  });
});

describe('the form’s version and loader with a mod open', () => {
  const fabricMod: PageMod = {
    name: 'R',
    modid: 'r',
    description: '',
    files: [{ path: 'src/main/resources/fabric.mod.json', content: '{}' }],
    timestamp: 1,
  };

  function formFor(mod: typeof fabricMod | null, answer: boolean) {
    const store = createStore({
      ...initialGenerationState(freshModDetails()),
      gameVersion: '1.21.1',
      loader: 'Fabric',
      mod,
    });
    const asked: string[] = [];
    const migrations: string[] = [];
    const toasts: [string, ToastType | undefined][] = [];
    const actions = createGenerationArea(
      idlePort(accessOf(store), {
        confirm: async (message) => {
          asked.push(message);
          return answer;
        },
        openMigration: (version) => migrations.push(version),
        pushToast: (message, type) => toasts.push([message, type]),
      }),
    );
    return { store, actions, asked, migrations, toasts };
  }

  it('takes the next project’s version and loader at once when no mod is open', async () => {
    const { store, actions, asked, migrations } = formFor(null, false);
    actions.chooseGameVersion('1.21.11');
    await actions.chooseLoader('NeoForge');
    expect([store.getState().gameVersion, store.getState().loader, asked, migrations]).toEqual([
      '1.21.11',
      'NeoForge',
      [],
      [],
    ]);
  });

  it('opens the migration for another version of an open mod and leaves the version to it', () => {
    const { store, actions, migrations } = formFor(fabricMod, true);
    actions.chooseGameVersion('1.21.11');
    expect(migrations).toEqual(['1.21.11']);
    expect(store.getState().gameVersion).toBe('1.21.1');
  });

  it.each([
    // A refused loader is never taken, and no question is asked.
    ['Forge', true, 'Fabric', 0],
    // The files stay Fabric: the question says so, and a "no" changes nothing.
    ['NeoForge', false, 'Fabric', 1],
    ['NeoForge', true, 'NeoForge', 1],
  ])('%s answered %s leaves the loader %s', async (loader, answer, after, questions) => {
    const { store, actions, asked, toasts } = formFor(fabricMod, answer);
    await actions.chooseLoader(loader);
    expect(store.getState().loader).toBe(after);
    expect(asked).toHaveLength(questions);
    if (questions) expect(asked[0]).toContain('Os arquivos do mod continuam de Fabric: nada é convertido');
    else expect(toasts).toEqual([['Não há modelo de projeto Forge neste app. Escolha Fabric ou NeoForge.', 'error']]);
  });
});
