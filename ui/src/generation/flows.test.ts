import { Base64 } from 'js-base64';
import { inflate } from 'pako';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  addCustomKnowledge,
  askAiAboutError,
  copyShareLink,
  generateMod,
  generationErrorHint,
  improvePrompt,
  resetWorkspace,
  restoreModVersion,
  sendChatMessage,
  updateFileContent,
} from './flows';
import type { GenerationPort } from './port';
import { initialGenerationState, type GenerationState } from './state';
import type { PageMod, ModDetails, ModFile } from './types';
import { restoreLastSession } from '../stores/sessionState';
import { fromUint8Array } from 'js-base64';
import { encodeRgbPng } from '../mod/png';
import { binaryFileNote } from './prompts';

// The mod-building steps, reduced to what the flows rely on: a scaffold per details, a merge by path that
// keeps the scaffold's build files, and an icon step that stamps the mod. An edit's merge is the real one.
vi.mock('./workshop', async () => {
  const buildFiles = ['settings.gradle', 'gradle.properties', 'build.gradle'];
  const { mergeEditedFiles } = await vi.importActual<typeof import('../mod/merge')>('../mod/merge');
  const { holdsPngBytes } = await vi.importActual<typeof import('../mod/png')>('../mod/png');
  return {
    mergeEditedFiles,
    projectTemplateFiles: () => [{ path: 'build.gradle', content: 'template' }],
    projectAvailability: () => ({ available: true, message: '' }),
    scaffoldModProject: (details: ModDetails) => ({
      name: details.name,
      modid: details.name.toLowerCase().replace(/\s+/g, '_'),
      description: 'scaffold description',
      files: [
        { path: 'build.gradle', content: 'scaffold build' },
        { path: 'src/main/resources/fabric.mod.json', content: '{}' },
      ],
      timestamp: 1,
    }),
    mergeGeneratedFiles: (base: PageMod, files: ModFile[]) => {
      const byPath = new Map(base.files.map((file) => [file.path, file]));
      for (const file of files) {
        if (buildFiles.includes(file.path) && byPath.has(file.path)) continue;
        byPath.set(file.path, file);
      }
      return { ...base, files: [...byPath.values()], timestamp: Date.now() };
    },
    applyPlaceholderTextures: (files: ModFile[]) => {
      for (const file of files)
        if (file.path.endsWith('.png') && !holdsPngBytes(file.content)) file.content = 'PNG-BASE64';
    },
    injectModIcon: async (mod: PageMod) => ({ ...mod, iconed: true }),
    applyVisualAssets: (_files: ModFile[], modid: string) => ({
      files: [{ path: `src/main/resources/assets/${modid}/models/item/gem.json`, content: '{}' }],
      preferredFile: `src/main/resources/assets/${modid}/models/item/gem.json`,
      summary: 'Item visual aplicado',
    }),
  };
});

// The details as the older form held them: the flows read no more than these.
const initialDetails = (): ModDetails =>
  ({ name: '', author: '', website: '', license: 'MIT', description: '' }) as ModDetails;

function makeShell(patch: Partial<GenerationState> = {}) {
  const state: GenerationState = {
    ...initialGenerationState({ ...initialDetails(), name: 'Ruby Mod' }),
    prompt: 'um mod de rubi',
    ...patch,
  };
  const activity: string[] = [];
  const toasts: Array<[string, string]> = [];
  const progressSeen: number[] = [];
  let scope = 1;
  const shell = {
    state: {
      read: () => state,
      subscribe: () => () => {},
      dispatch: ((act, ...args) => {
        const next = act.perform(state, ...args);
        Object.assign(state, next);
        if (next.progressPercent !== undefined) progressSeen.push(next.progressPercent);
      }) as GenerationPort['state']['dispatch'],
    },
    scope: () => scope,
    pushToast: (message: string, kind = 'info') => toasts.push([message, kind]),
    appendActivity: (line: string) => activity.push(line),
    clearActivity: () => activity.splice(0),
    isNarrowLayout: () => false,
    setActiveTab: vi.fn(),
    setView: vi.fn(),
    closeSidebar: vi.fn(),
    resetBuildAndDialogs: vi.fn(),
    initialDetails,
    cloud: {
      saveChatSession: vi.fn(async () => 'session-1'),
      saveChatMessage: vi.fn(async (_id: string, _role: string, _text: string, _time: number) => undefined),
      saveModHistory: vi.fn(async () => undefined),
    },
    writeClipboard: vi.fn(async (_text: string) => undefined),
    pageAddress: () => 'http://velkor.localhost/index.html',
    confirm: vi.fn(async (_message: string) => true),
    openDialog: vi.fn(),
    closeDialog: vi.fn(),
    openChat: vi.fn(),
    saveCurrentProject: vi.fn(async () => undefined),
    openMigration: vi.fn(),
  } satisfies GenerationPort;
  return { shell, state, activity, toasts, progressSeen, switchProject: () => (scope += 1) };
}

type Answer = { status: number; body: unknown };
let answers: Answer[] = [];
let sent: Array<Record<string, string>> = [];
let gate: Promise<void> | null = null;

beforeEach(() => {
  answers = [];
  sent = [];
  gate = null;
  vi.stubGlobal(
    'fetch',
    vi.fn(async (_url: string, init: RequestInit) => {
      sent.push(JSON.parse(String(init.body)));
      if (gate) await gate;
      const answer = answers.shift();
      if (!answer) throw new TypeError('Failed to fetch');
      return new Response(JSON.stringify(answer.body), { status: answer.status });
    }),
  );
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const modText = (mod: unknown): Answer => ({ status: 200, body: { text: JSON.stringify(mod) } });

describe('generateMod', () => {
  it('sends nothing while the mod has no name', async () => {
    const { shell, activity, toasts, state } = makeShell({ details: { ...initialDetails(), name: '  ' } });
    await generateMod(shell);
    expect(sent).toEqual([]);
    expect(toasts).toEqual([["Informe primeiro o nome do mod em 'Detalhes do Mod'.", 'error']]);
    expect(activity).toEqual(['❌ Geração bloqueada: nome do mod não informado.']);
    expect(state.generationStatus).toBe('IDLE');
  });

  it('creates a mod on the scaffold, keeps its id and build files, and drops unsafe paths', async () => {
    const { shell, state, activity, progressSeen } = makeShell();
    activity.push('old line');
    answers.push(
      modText({
        name: 'Rubis!',
        modid: 'ignored_id',
        files: [
          { path: 'build.gradle', content: 'ai build' },
          { path: 'src\\main\\java\\Ruby.java', content: 'class Ruby {}' },
          { path: '../../.bashrc', content: 'rm -rf ~' },
          { path: 'src/main/resources/assets/ruby_mod/textures/item/ruby.png', content: '#ff0000' },
        ],
      }),
    );
    await generateMod(shell);

    expect(sent[0].action).toBe('generateContent');
    expect(sent[0].version).toBe('1.21.11');
    expect(sent[0].prompt.startsWith('\nYou are an expert Minecraft Fabric mod developer for version 1.21.11.')).toBe(
      true,
    );
    const mod = state.mod!;
    expect(mod.name).toBe('Rubis!');
    expect(mod.modid).toBe('ruby_mod');
    expect(mod.description).toBe('scaffold description');
    expect((mod as unknown as Record<string, unknown>).iconed).toBe(true);
    expect(mod.files.map((f) => [f.path, f.content])).toEqual([
      ['build.gradle', 'scaffold build'],
      ['src/main/resources/fabric.mod.json', '{}'],
      ['src/main/java/Ruby.java', 'class Ruby {}'],
      ['src/main/resources/assets/ruby_mod/textures/item/ruby.png', 'PNG-BASE64'],
    ]);
    expect(state.generationStatus).toBe('COMPLETED');
    expect(state.selectedFile?.path).toBe('build.gradle');
    expect(state.progressPercent).toBe(0);
    expect(progressSeen.slice(0, 1)).toEqual([5]);
    expect(progressSeen.slice(-2)).toEqual([100, 0]);
    expect(activity).toEqual([
      '🚀 Criando mod Fabric 1.21.11...',
      '⚠️ Arquivo ignorado: caminho inválido "../../.bashrc".',
      '🎨 Processando texturas geradas pela IA...',
      '✅ Sucesso! Mod "Rubis!" foi gerado.',
      "📦 Verifique os arquivos e clique em 'Build (.jar)' para compilar.",
    ]);
    expect(shell.cloud.saveModHistory).not.toHaveBeenCalled();
  });

  it('reports an unusable answer and a refused request with their hints, keeping the current mod', async () => {
    const { shell, state, activity } = makeShell();
    answers.push({ status: 200, body: { text: 'Desculpe, não consigo.' } });
    await generateMod(shell);
    const malformed =
      'A IA gerou um código mal formatado. Erro: Nao foi possivel encontrar JSON valido na resposta da IA. Tente simplificar seu pedido.';
    expect(state.generationError).toBe(malformed);
    expect(shell.openDialog).toHaveBeenCalledWith('generationError');
    expect(state.generationStatus).toBe('ERROR');
    expect(state.mod).toBeNull();
    expect(state.progressPercent).toBe(0);
    expect(activity.at(-1)).toBe(`❌ Erro: ${malformed}`);
    expect(generationErrorHint(malformed)).toBe('A IA gerou um código mal formatado.');

    answers.push({ status: 429, body: { error: 'Quota excedida (429)' } });
    await generateMod(shell);
    expect(state.generationError).toBe('Quota excedida (429)');
    expect(generationErrorHint(state.generationError)).toBe(
      'Muitas requisições. Espere um momento antes de tentar de novo.',
    );

    answers.push(modText({ name: '', files: [{ path: 'a', content: 'a' }] }));
    await generateMod(shell);
    expect(state.generationError).toBe(
      'A IA gerou um código mal formatado. Erro: JSON gerado não contém campos obrigatórios (name, modid, files). Tente simplificar seu pedido.',
    );

    await generateMod(shell); // nothing queued: the network fails
    expect(state.generationError).toBe('Failed to fetch');
  });

  it('edits the current mod, keeping it as the previous mod and at the front of the history', async () => {
    const current: PageMod = {
      name: 'Ruby Mod',
      modid: 'ruby_mod',
      description: 'd',
      files: [{ path: 'src/A.java', content: 'A' }],
      timestamp: 5,
    };
    // A mod that is no Gradle project yet is completed with the scaffold; its own files all stay.
    const older = Array.from({ length: 10 }, (_, i) => ({ ...current, timestamp: i }));
    const { shell, state, activity } = makeShell({
      mod: current,
      modHistory: older,
      prompt: 'mais rubis',
      chatSessionId: 's',
      selectedFile: current.files[0],
    });
    activity.push('kept line');
    answers.push(modText({ name: 'Ruby Mod 2', modid: 'x', files: [{ path: 'src/B.java', content: 'B' }] }));
    await generateMod(shell);

    expect(sent[0].prompt).toContain('// File: src/A.java\nA\n');
    expect(sent[0].prompt).toContain('User Request for Changes: "mais rubis"');
    expect(state.previousMod).toBe(current);
    expect(state.modHistory).toHaveLength(10);
    expect(state.modHistory[0]).toBe(current);
    expect(state.mod!.files.map((f) => f.path)).toEqual([
      'build.gradle',
      'src/main/resources/fabric.mod.json',
      'src/A.java',
      'src/B.java',
    ]);
    expect(state.mod!.request).toBe('mais rubis');
    expect(state.selectedFile).toBe(current.files[0]);
    expect(activity.slice(0, 3)).toEqual([
      'kept line',
      '--- INICIANDO ATUALIZAÇÃO ---',
      '♻️ Editando mod: "mais rubis"',
    ]);
    expect(shell.cloud.saveModHistory).toHaveBeenCalledWith(state.mod, '1.21.11', 'Fabric', 'mais rubis');
    // The line says what the edit did; the mod keeps its description.
    expect(state.mod!.description).toBe('d');
    expect(activity).toContain(
      '✅ Sucesso! Mod "Ruby Mod 2" atualizado: 3 arquivos adicionados, 0 alterados, 1 mantido como estava.',
    );

    // Asked to delete a file, the answer leaves it out and says so in its description: nothing is said removed.
    activity.length = 0;
    answers.push(
      modText({
        name: 'Ruby Mod 2',
        modid: 'x',
        description: 'Removi o arquivo src/A.java.',
        files: [{ path: 'src/B.java', content: 'B' }],
      }),
    );
    state.prompt = 'apague o arquivo src/A.java';
    await generateMod(shell);
    expect(state.mod!.files.map((f) => f.path)).toContain('src/A.java');
    expect(state.mod!.description).toBe('d');
    expect(activity).toContain('📝 Nota da IA: Removi o arquivo src/A.java.');
    expect(activity).toContain('✅ Mod "Ruby Mod 2" atualizado: nenhum arquivo mudou (4 mantidos).');
    expect(activity).toContain(
      'ℹ️ A IA não apaga arquivos do projeto: para remover um arquivo, use "Excluir" no menu do arquivo na árvore de arquivos.',
    );

    answers.push({ status: 200, body: { text: '{"name":"x","files":[]}' } });
    await generateMod(shell);
    expect(state.generationError).toBe(
      'A IA gerou um código mal formatado durante a edição. Erro: Falha ao interpretar resposta da IA: O mod não contém nenhum arquivo. Tente ser mais específico.',
    );
  });

  it('edits a Gradle project by path: what the answer leaves out and the user’s build files and images stay', async () => {
    const texture = fromUint8Array(encodeRgbPng(1, 1, Uint8Array.of(200, 10, 10)));
    const current: PageMod = {
      name: 'Ruby Mod',
      modid: 'rubymod',
      description: 'meu mod',
      files: [
        { path: 'build.gradle', content: 'plugins { id "fabric-loom" } // meu' },
        { path: 'gradle.properties', content: 'mod_version=2.0.0' },
        { path: 'src/main/java/Ruby.java', content: 'class Ruby {}' },
        { path: 'src/main/resources/assets/rubymod/lang/en_us.json', content: '{"item.rubymod.ruby":"Ruby"}' },
        { path: 'src/main/resources/assets/rubymod/textures/item/ruby.png', content: texture },
      ],
      timestamp: 5,
    };
    const { shell, state, activity } = makeShell({ mod: current, prompt: 'rubi mais forte' });
    answers.push(
      modText({
        name: 'Ruby Mod',
        files: [
          { path: 'src/main/java/Ruby.java', content: 'class Ruby { int power = 9; }' },
          { path: 'gradle.properties', content: 'mod_version=1.0.0' },
          { path: 'src/main/resources/assets/rubymod/textures/item/ruby.png', content: '#00ff00' },
          { path: 'src/main/java/Gem.java', content: 'class Gem {}' },
        ],
      }),
    );
    await generateMod(shell);

    expect(sent[0].prompt).toContain(`// File: ${current.files[4].path}\n${binaryFileNote}\n`);
    expect(sent[0].prompt).not.toContain(texture);
    expect(state.generationStatus).toBe('COMPLETED');
    expect(state.mod!.files.map((f) => [f.path, f.content])).toEqual([
      ['build.gradle', current.files[0].content],
      ['gradle.properties', 'mod_version=2.0.0'],
      ['src/main/java/Ruby.java', 'class Ruby { int power = 9; }'],
      [current.files[3].path, current.files[3].content],
      [current.files[4].path, texture],
      ['src/main/java/Gem.java', 'class Gem {}'],
    ]);
    expect(state.mod).toMatchObject({ modid: 'rubymod', description: 'meu mod' });
    expect(activity.filter((line) => line.startsWith('📌'))).toEqual([
      '📌 Arquivo mantido como estava (a resposta não o substitui): gradle.properties',
      `📌 Arquivo mantido como estava (a resposta não o substitui): ${current.files[4].path}`,
    ]);
  });

  it('lays pending visual-builder assets over the result and selects their file', async () => {
    const { shell, state, activity } = makeShell({ pendingVisualAssets: { type: 'item', settings: {} } });
    answers.push(modText({ name: 'Gem', files: [{ path: 'a.txt', content: 'a' }] }));
    await generateMod(shell);
    expect(state.pendingVisualAssets).toBeNull();
    expect(state.selectedFile?.path).toBe('src/main/resources/assets/ruby_mod/models/item/gem.json');
    expect(activity).toContain('🖼️ Item visual aplicado');
  });

  it('drops an answer that arrives after another project became current', async () => {
    const { shell, state, activity, switchProject } = makeShell();
    let release!: () => void;
    gate = new Promise((resolve) => (release = resolve));
    answers.push(modText({ name: 'Late', files: [{ path: 'a', content: 'a' }] }));
    const run = generateMod(shell);
    await vi.waitFor(() => expect(sent).toHaveLength(1));
    switchProject();
    const otherProjectsMod = { name: 'Other', modid: 'other', description: '', files: [] };
    state.mod = otherProjectsMod;
    release();
    await run;
    expect(state.mod).toBe(otherProjectsMod);
    expect(state.generationStatus).toBe('IDLE');
    expect(state.progressPercent).toBe(0);
    expect(activity.at(-1)).toBe('⚠️ Geração descartada: o projeto atual mudou antes da resposta chegar.');
  });

  it('leaves a newer run in the new project alone when a late answer is dropped', async () => {
    const { shell, state, activity, switchProject } = makeShell();
    let releaseLate!: () => void;
    let releaseNewer!: () => void;
    gate = new Promise((resolve) => (releaseLate = resolve));
    answers.push(modText({ name: 'Late', files: [{ path: 'a', content: 'a' }] }));
    const late = generateMod(shell);
    await vi.waitFor(() => expect(sent).toHaveLength(1));
    switchProject();
    Object.assign(state, { mod: null, generationStatus: 'IDLE' });
    gate = new Promise((resolve) => (releaseNewer = resolve));
    answers.push(modText({ name: 'Newer', files: [{ path: 'b', content: 'b' }] }));
    const newer = generateMod(shell);
    await vi.waitFor(() => expect(sent).toHaveLength(2));
    Object.assign(state, { progressPercent: 42 });

    releaseLate();
    await late;
    expect(activity.at(-1)).toBe('⚠️ Geração descartada: o projeto atual mudou antes da resposta chegar.');
    expect(state.generationStatus).toBe('THINKING');
    expect(state.progressPercent).toBe(42);

    releaseNewer();
    await newer;
    expect(shell.state.read().mod?.name).toBe('Newer');
    expect(state.generationStatus).toBe('COMPLETED');
  });

  it('moves the progress up by at most 4 a tick, never past 90, logging "Processando..."', async () => {
    vi.useFakeTimers();
    const random = vi.spyOn(Math, 'random').mockReturnValue(0.99); // +4 every tick, no log
    const { shell, state, activity } = makeShell();
    let release!: () => void;
    gate = new Promise((resolve) => (release = resolve));
    answers.push(modText({ name: 'A', files: [{ path: 'a', content: 'a' }] }));
    const run = generateMod(shell);
    await vi.advanceTimersByTimeAsync(800 * 5);
    expect(state.progressPercent).toBe(25);
    await vi.advanceTimersByTimeAsync(800 * 50);
    expect(state.progressPercent).toBe(90);
    random.mockReturnValue(0.1);
    await vi.advanceTimersByTimeAsync(800);
    expect(state.progressPercent).toBe(90);
    expect(activity.filter((line) => line === 'Processando...')).toHaveLength(1);
    release();
    await run;
    expect(state.progressPercent).toBe(0);
    const lines = activity.length;
    await vi.advanceTimersByTimeAsync(800 * 5);
    expect(activity).toHaveLength(lines);
  });
});

describe('restoreModVersion', () => {
  const file = (path: string, content: string) => ({ path, content });
  const current: PageMod = {
    name: 'Ruby',
    modid: 'ruby',
    description: '',
    files: [file('a.txt', 'new'), file('b.txt', 'same'), file('texture.png', 'PNG')],
    timestamp: 9,
    request: 'adicione uma espada',
  };
  const earlier: PageMod = {
    name: 'Ruby',
    modid: 'ruby',
    description: '',
    files: [file('a.txt', 'old'), file('b.txt', 'same'), file('c.txt', 'C')],
    timestamp: 1,
  };
  const oldest: PageMod = { ...earlier, files: [], timestamp: 0 };

  it('asks what changes, then swaps the entry and the current mod, so the next restore undoes it', async () => {
    const { shell, state, activity, toasts } = makeShell({ mod: current, modHistory: [earlier, oldest] });
    shell.confirm.mockResolvedValueOnce(false);
    expect(await restoreModVersion(shell, earlier)).toBe(false);
    expect(state.mod).toBe(current);
    expect(state.modHistory).toEqual([earlier, oldest]);
    const question = shell.confirm.mock.calls[0][0];
    expect(question).toMatch(/^Restaurar a versão de .+\?\n/);
    expect(question).toContain('Arquivos removidos (1):\n  texture.png\n');
    expect(question).toContain('Arquivos alterados (1):\n  a.txt\n');
    expect(question).toContain('Arquivos adicionados (1):\n  c.txt\n');
    expect(question).not.toContain('b.txt');

    expect(await restoreModVersion(shell, earlier)).toBe(true);
    expect(state.mod).toBe(earlier);
    expect(state.previousMod).toBe(current);
    expect(state.modHistory).toEqual([current, oldest]);
    expect(state.selectedFile).toBe(earlier.files[0]);
    expect(state.feedbackGiven).toBe(true);
    expect(activity).toContain(`↺ Versão restaurada: ${new Date(1).toLocaleTimeString()}`);
    expect(toasts).toContainEqual(['Versão anterior restaurada.', 'info']);

    // The newest entry is the state before the restore: choosing it brings the mod back.
    expect(await restoreModVersion(shell, state.modHistory[0])).toBe(true);
    expect(state.mod).toBe(current);
    expect(state.modHistory).toEqual([earlier, oldest]);
  });

  it('restores nothing when the mod changed while the question was open', async () => {
    const { shell, state, activity } = makeShell({ mod: current, modHistory: [earlier] });
    const changed = { ...current, files: [file('a.txt', 'typed meanwhile')] };
    shell.confirm.mockImplementationOnce(async () => {
      state.mod = changed;
      return true;
    });
    expect(await restoreModVersion(shell, earlier)).toBe(false);
    expect(state.mod).toBe(changed);
    expect(state.modHistory).toEqual([earlier]);
    expect(activity).toContain('⚠️ Restauração cancelada: o mod mudou enquanto a pergunta estava aberta.');
  });
});

describe('sendChatMessage', () => {
  it('asks without a mod and creates no session', async () => {
    const { shell, state } = makeShell({ chatInput: 'como faço um bloco?' });
    answers.push({ status: 200, body: { text: 'Assim.' } });
    await sendChatMessage(shell);
    expect(sent[0].action).toBe('chat');
    expect(sent[0].prompt).toContain('Nenhum mod está carregado no momento.');
    expect(state.chatMessages.map((m) => [m.role, m.text])).toEqual([
      ['user', 'como faço um bloco?'],
      ['model', 'Assim.'],
    ]);
    expect(state.chatInput).toBe('');
    expect(state.chatting).toBe(false);
    expect(shell.cloud.saveChatSession).not.toHaveBeenCalled();
    await sendChatMessage(shell, '   ');
    expect(sent).toHaveLength(1);
  });

  it('opens a session for the loaded mod and records both lines; a failure shows the error line', async () => {
    const mod: PageMod = { name: 'Ruby', modid: 'ruby', description: '', files: [{ path: 'a', content: 'b' }] };
    const { shell, state } = makeShell({ mod: mod });
    answers.push({ status: 200, body: { text: 'Resposta' } });
    await sendChatMessage(shell, 'oi');
    expect(shell.cloud.saveChatSession).toHaveBeenCalledWith('Ruby', '1.21.11', 'Fabric');
    expect(shell.cloud.saveModHistory).toHaveBeenCalledWith(mod, '1.21.11', 'Fabric', 'um mod de rubi');
    expect(state.chatSessionId).toBe('session-1');
    expect(shell.cloud.saveChatMessage.mock.calls.map((call) => [call[0], call[1], call[2]])).toEqual([
      ['session-1', 'user', 'oi'],
      ['session-1', 'model', 'Resposta'],
    ]);

    answers.push({ status: 500, body: { error: 'falhou' } });
    await sendChatMessage(shell, 'de novo');
    // The earlier exchange goes with the prompt; the failure is not recorded.
    expect(sent[1].prompt.startsWith('user: oi\nmodel: Resposta\nUser: de novo\n')).toBe(true);
    expect(state.chatMessages.at(-1)?.text).toBe('Erro ao processar mensagem.');
    expect(shell.cloud.saveChatMessage).toHaveBeenCalledTimes(3);
    expect(state.chatting).toBe(false);
  });

  it('drops an answer that arrives after the workspace changed', async () => {
    const { shell, state, activity, switchProject } = makeShell();
    let release!: () => void;
    gate = new Promise((resolve) => (release = resolve));
    answers.push({ status: 200, body: { text: 'tarde' } });
    const run = sendChatMessage(shell, 'oi');
    await vi.waitFor(() => expect(sent).toHaveLength(1));
    switchProject();
    state.chatMessages = [];
    release();
    await run;
    expect(state.chatMessages).toEqual([]);
    expect(state.chatting).toBe(false);
    expect(activity).toEqual(['⚠️ Resposta do chat descartada: o projeto atual mudou antes da resposta chegar.']);
  });
});

describe('smaller shell actions', () => {
  it('improves the prompt only when the text changed', async () => {
    const { shell, state, toasts, activity } = makeShell();
    answers.push({ status: 200, body: { text: 'Um mod técnico de rubi' } }, { status: 500, body: {} });
    await improvePrompt(shell);
    expect(state.prompt).toBe('Um mod técnico de rubi');
    await improvePrompt(shell);
    expect(state.prompt).toBe('Um mod técnico de rubi');
    await improvePrompt(shell); // the network fails
    expect(toasts).toEqual([
      ['✨ Descrição do mod melhorada!', 'success'],
      ['A descrição não foi alterada.', 'info'],
    ]);
    expect(activity).toEqual(['⚠️ Erro ao melhorar o prompt.']);
    expect(state.improvingPrompt).toBe(false);
    state.prompt = ' ';
    await improvePrompt(shell);
    expect(sent).toHaveLength(3);
  });

  it('words the error hints', () => {
    const cases: Array<[string, string]> = [
      ['', ''],
      ['Unexpected token in JSON', 'A IA gerou um código mal formatado.'],
      ['Parse error', 'A IA gerou um código mal formatado.'],
      ['Request aborted', 'O servidor demorou muito para responder.'],
      ['Gateway Timeout', 'O servidor demorou muito para responder.'],
      ['API falhou com status 503', 'Serviço da IA indisponível temporariamente.'],
      ['erro 500', 'Serviço da IA indisponível temporariamente.'],
      ['status 429', 'Muitas requisições. Espere um momento antes de tentar de novo.'],
      ['Failed to fetch', 'Verifique sua conexão e tente ser mais detalhado no prompt.'],
    ];
    for (const [text, hint] of cases) expect(generationErrorHint(text), text).toBe(hint);
  });

  it('hands the error to the chat, adds knowledge and edits a file', () => {
    const { shell, state } = makeShell({ generationError: 'boom' });
    askAiAboutError(shell);
    expect(shell.setActiveTab).toHaveBeenCalledWith('chat');
    expect(state.chatInput).toBe('Estou recebendo o seguinte erro: "boom". Poderia me ajudar a resolver?');
    expect(state.generationError).toBeNull();
    expect(shell.closeDialog).toHaveBeenCalledWith('generationError');

    addCustomKnowledge(shell, 'class Ref {}');
    expect(state.customKnowledge).toBe('class Ref {}');
    expect(shell.closeDialog).toHaveBeenCalledWith('referenceCode');

    const old: PageMod = { name: 'A', modid: 'a', description: '', files: [{ path: 'x', content: '1' }], timestamp: 1 };
    state.mod = old;
    updateFileContent(shell, 'x', '2');
    expect(state.mod).not.toBe(old);
    expect(state.mod!.files).toEqual([{ path: 'x', content: '2' }]);
    expect(state.mod!.timestamp).toBe(1);
    expect(old.files[0].content).toBe('1');
  });

  it('copies a share link that inflates back to the shared session state, without the icon', async () => {
    const { shell, toasts } = makeShell({
      details: { ...initialDetails(), name: 'Ruby', icon: new Blob(['x']) as File },
    });
    await copyShareLink(shell);
    const link = shell.writeClipboard.mock.calls[0][0] as string;
    expect(link.startsWith('http://velkor.localhost/index.html#')).toBe(true);
    const shared = JSON.parse(inflate(Base64.toUint8Array(link.split('#')[1]), { toText: true }));
    expect(Object.keys(shared)).toEqual([
      'prompt',
      'version',
      'loader',
      'metadata',
      'generatedMod',
      'modHistory',
      'chatMessages',
      'customKnowledge',
      'learnedLessons',
    ]);
    expect(shared.metadata).toEqual({ name: 'Ruby', author: '', website: '', license: 'MIT', description: '' });
    expect(toasts).toEqual([['Link de compartilhamento copiado!', 'success']]);
    // The page's restore reads the link back.
    const restored = restoreLastSession({
      readFragment: () => link.split('#')[1],
      clearFragment: () => undefined,
      appendActivity: () => undefined,
      pushToast: () => undefined,
    });
    expect(restored).toMatchObject({ prompt: shell.state.read().prompt, metadata: { name: 'Ruby', icon: null } });

    vi.spyOn(console, 'error').mockImplementation(() => {});
    shell.writeClipboard.mockRejectedValueOnce(new Error('denied'));
    await copyShareLink(shell);
    expect(toasts.at(-1)).toEqual(['Erro ao criar link.', 'error']);
  });

  it('resets the workspace but keeps version and loader', () => {
    const mod: PageMod = { name: 'A', modid: 'a', description: '', files: [] };
    const { shell, state, activity, toasts } = makeShell({
      mod: mod,
      previousMod: mod,
      modHistory: [mod],
      gameVersion: '1.21.1',
      loader: 'NeoForge',
      chatSessionId: 's',
      customKnowledge: 'k',
      learnedLessons: 'l',
      generationStatus: 'COMPLETED',
    });
    activity.push('old');
    resetWorkspace(shell);
    expect(state).toMatchObject({
      mod: null,
      previousMod: null,
      modHistory: [],
      prompt: '',
      chatMessages: [],
      customKnowledge: '',
      learnedLessons: '',
      generationStatus: 'IDLE',
      chatSessionId: null,
      gameVersion: '1.21.1',
      loader: 'NeoForge',
      details: initialDetails(),
    });
    expect(activity).toEqual(['Sistema reiniciado. Crie um novo mod.']);
    expect(toasts).toEqual([['Novo projeto iniciado.', 'info']]);
    expect(shell.resetBuildAndDialogs).toHaveBeenCalled();
  });
});
