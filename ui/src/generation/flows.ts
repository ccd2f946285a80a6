// The application shell's generation, edit and chat flows, written over a small explicit context so the
// shell keeps its own state and rendering. After every wait a flow checks that the workspace it started in
// is still the current one (same project, no reset in between) and drops a late answer otherwise.
import { editResultLine, editSummary, removalNote } from './editSummary';
import { enhanceModIdea } from './gateway';
import { checkModPath } from './paths';
import { chatAboutMod, editModFiles, generateModFiles } from './producers';
import type { Dispatch } from '../lib/store';
import type { Reporter } from '../lib/reporting';
import { encodeSharedSession } from '../lib/sharedSession';
import * as modActions from '../mod/actions';
import { sharedSessionOf } from '../stores/sessionState';
import * as actions from './actions';
import type { GenerationState } from './state';
import type { ChatMessage, PageMod, ModDetails, ModFile } from './types';
import { randomId } from '../lib/localId';
import { restoreQuestion } from './history';
import {
  applyPlaceholderTextures,
  applyVisualAssets,
  injectModIcon,
  mergeEditedFiles,
  mergeGeneratedFiles,
  projectAvailability,
  scaffoldModProject,
} from './workshop';

/** The offline-aware cloud recording of the local stores; each call may be queued while offline. */
export interface CloudRecorder {
  saveChatSession(modName: string, version: string, loader: string): Promise<string>;
  saveChatMessage(sessionId: string, role: ChatMessage['role'], text: string, timestamp: number): Promise<unknown>;
  saveModHistory(mod: PageMod, version: string, loader: string, prompt: string): Promise<unknown>;
}

export interface GenerationShell extends Reporter {
  get(): GenerationState;
  /** Runs the generation area's actions (and the mod's) on the shell's state. */
  dispatch: Dispatch<GenerationState>;
  /** Changes whenever another project becomes current or the workspace is reset. */
  scope(): unknown;
  /** A line of the console log. */
  appendActivity(message: string): void;
  clearActivity(): void;
  isNarrowLayout(): boolean;
  setActiveTab(tab: 'logs' | 'chat'): void;
  setView(view: 'files' | 'editor'): void;
  closeSidebar(): void;
  closeHelp(): void;
  closeReferenceDialog(): void;
  /** Returns the build, Java and dialog state to their initial values. */
  resetBuildAndDialogs(): void;
  initialDetails(): ModDetails;
  cloud: CloudRecorder;
  writeClipboard(text: string): Promise<void>;
  /** The page's origin and path, the base of a share link. */
  pageAddress(): string;
  /** The person's yes/no answer to a question. */
  confirm(message: string): Promise<boolean>;
}

export const progressTickMs = 800;

function droppedLine(what: string): string {
  return `⚠️ ${what} descartada: o projeto atual mudou antes da resposta chegar.`;
}

/** Keeps the files whose paths pass the relative-path rules (in their normal form); logs each one dropped. */
export function keepSafeFiles(files: readonly ModFile[], log: (line: string) => void): ModFile[] {
  const kept: ModFile[] = [];
  for (const file of files) {
    const check = checkModPath(file.path);
    if (check.ok) kept.push(check.path === file.path ? file : { ...file, path: check.path });
    else log(`⚠️ Arquivo ignorado: caminho inválido "${file.path.replace(/\0/g, '\\0')}".`);
  }
  return kept;
}

/** Counts generation runs and chat questions, so one dropped as late leaves alone the state of a newer one. */
let latestRun = 0;
let latestChat = 0;

function startProgressTimer(shell: GenerationShell, stale: () => boolean): () => void {
  const timer = setInterval(() => {
    // Once the workspace changed, this run's progress belongs to nobody on screen.
    if (stale()) {
      clearInterval(timer);
      return;
    }
    shell.dispatch(actions.progressTicked, Math.floor(Math.random() * 5));
    if (Math.random() < 0.4) shell.appendActivity('Processando...');
  }, progressTickMs);
  return () => clearInterval(timer);
}

export async function generateMod(shell: GenerationShell): Promise<void> {
  const start = shell.get();
  if (!start.details.name?.trim()) {
    shell.pushToast("Informe primeiro o nome do mod em 'Detalhes do Mod'.", 'error');
    shell.appendActivity('❌ Geração bloqueada: nome do mod não informado.');
    return;
  }
  // No project of that loader and version can be written: say so before asking the AI for files.
  const availability = projectAvailability(start.gameVersion, start.loader);
  if (!availability.available) {
    shell.pushToast(availability.message, 'error');
    shell.appendActivity(`❌ Geração bloqueada: ${availability.message}`);
    return;
  }
  const scope = shell.scope();
  const pending = start.pendingVisualAssets;
  const { prompt, gameVersion: version, loader, details, customKnowledge, learnedLessons } = start;
  const editing = start.mod;

  shell.dispatch(actions.takeVisualAssets);
  if (shell.isNarrowLayout()) shell.closeSidebar();
  shell.dispatch(actions.generationStarted);
  shell.setActiveTab('logs');
  shell.dispatch(actions.setFeedbackGiven, false);
  shell.closeHelp();

  if (editing) {
    shell.appendActivity('--- INICIANDO ATUALIZAÇÃO ---');
    shell.dispatch(actions.editStarted, editing, Date.now());
  } else {
    shell.clearActivity();
    shell.dispatch(actions.scratchStarted);
  }

  const run = ++latestRun;
  const stale = () => shell.scope() !== scope;
  let stopTimer: (() => void) | null = startProgressTimer(shell, stale);
  const stop = () => {
    stopTimer?.();
    stopTimer = null;
  };

  try {
    let answer: PageMod;
    if (editing) {
      shell.appendActivity(`♻️ Editando mod: "${prompt}"`);
      answer = await editModFiles(editing, prompt, version, loader, customKnowledge, learnedLessons);
    } else {
      shell.appendActivity(`🚀 Criando mod ${loader} ${version}...`);
      answer = await generateModFiles(prompt, version, loader, details, customKnowledge, learnedLessons);
    }
    stop();
    if (stale()) {
      shell.appendActivity(droppedLine('Geração'));
      return;
    }
    shell.dispatch(actions.setProgress, 100);

    const log = (line: string) => shell.appendActivity(line);
    const answerFiles = keepSafeFiles(answer.files, log);
    // A new mod is laid over a fresh scaffold; an edit over the current mod, which loses nothing by it.
    let merged: PageMod;
    if (editing) {
      const edited = mergeEditedFiles(editing, () => scaffoldModProject(details, version, loader), answerFiles);
      merged = edited.mod;
      for (const path of edited.kept) log(`📌 Arquivo mantido como estava (a resposta não o substitui): ${path}`);
    } else {
      merged = mergeGeneratedFiles(scaffoldModProject(details, version, loader), answerFiles);
    }
    // An edit keeps the mod's description: what the answer says about its changes is a note, not the mod's.
    if (editing && answer.description && answer.description !== editing.description) {
      log(`📝 Nota da IA: ${answer.description}`);
    }
    let result: PageMod = {
      ...merged,
      name: answer.name || merged.name,
      description: editing ? editing.description || merged.description : answer.description || merged.description,
      request: prompt,
    };

    let preferredFile: string | null = null;
    if (pending) {
      const visual = applyVisualAssets(result.files, result.modid, pending.type, pending.settings);
      result = mergeGeneratedFiles(result, keepSafeFiles(visual.files, log));
      preferredFile = visual.preferredFile ?? null;
      shell.appendActivity(`🖼️ ${visual.summary}`);
    }

    shell.appendActivity('🎨 Processando texturas geradas pela IA...');
    const files = result.files.map((file) => ({ ...file }));
    applyPlaceholderTextures(files, log, result.modid);
    // Texture references in model files name new paths too; they pass the same rules.
    result = await injectModIcon({ ...result, files: keepSafeFiles(files, log) }, details.icon ?? null);
    if (stale()) {
      shell.appendActivity(droppedLine('Geração'));
      return;
    }

    shell.dispatch(actions.generationSucceeded, result);
    const { chatSessionId, selectedFile } = shell.get();
    if (chatSessionId) {
      shell.cloud.saveModHistory(result, version, loader, prompt).catch((error: unknown) => {
        console.error('Falha ao registrar o mod no histórico:', error);
      });
    }

    const preferred = preferredFile ? result.files.find((file) => file.path === preferredFile) : undefined;
    if (preferred) shell.dispatch(modActions.selectFile, preferred);
    else if (!selectedFile) shell.dispatch(modActions.selectFile, result.files[0] ?? null);
    else if (shell.isNarrowLayout()) shell.setView('files');

    if (editing) {
      shell.appendActivity(editResultLine(result.name, editSummary(editing, result)));
      const note = removalNote(prompt);
      if (note) shell.appendActivity(note);
    } else {
      shell.appendActivity(`✅ Sucesso! Mod "${result.name}" foi gerado.`);
    }
    shell.appendActivity("📦 Verifique os arquivos e clique em 'Build (.jar)' para compilar.");
  } catch (error) {
    stop();
    const text = error instanceof Error && error.message ? error.message : 'Ocorreu um erro desconhecido.';
    if (stale()) {
      shell.appendActivity(`${droppedLine('Falha da geração')} (${text})`);
      return;
    }
    shell.dispatch(actions.generationFailed, text);
    shell.appendActivity(`❌ Erro: ${text}`);
  } finally {
    stop();
    if (!stale()) shell.dispatch(actions.setProgress, 0);
    else if (run === latestRun) shell.dispatch(actions.generationAbandoned);
  }
}

export async function sendChatMessage(shell: GenerationShell, text?: string): Promise<void> {
  const start = shell.get();
  const question = text ?? start.chatInput;
  if (!question.trim()) return;
  const scope = shell.scope();
  const stale = () => shell.scope() !== scope;
  const chatRun = ++latestChat;
  const history = start.chatMessages;
  const userMessage: ChatMessage = { id: randomId(), role: 'user', text: question, timestamp: Date.now() };
  shell.dispatch(actions.chatAsked, userMessage);

  try {
    let sessionId = start.chatSessionId;
    try {
      if (!sessionId && start.mod) {
        const mod = start.mod;
        sessionId = await shell.cloud.saveChatSession(mod.name, start.gameVersion, start.loader);
        if (stale()) return;
        shell.dispatch(actions.adoptChatSession, sessionId);
        await shell.cloud.saveModHistory(mod, start.gameVersion, start.loader, start.prompt);
        if (stale()) return;
      }
      if (sessionId) await shell.cloud.saveChatMessage(sessionId, 'user', question, userMessage.timestamp);
    } catch (error) {
      // Recording is a side road; the question is still answered.
      console.error('Falha ao registrar a conversa:', error);
    }
    if (stale()) return;

    let answer: ChatMessage;
    try {
      const reply = await chatAboutMod(
        start.mod,
        start.selectedFile,
        history,
        question,
        start.gameVersion,
        start.loader,
      );
      if (stale()) {
        shell.appendActivity(droppedLine('Resposta do chat'));
        return;
      }
      answer = { id: randomId(), role: 'model', text: reply, timestamp: Date.now() };
      shell.dispatch(actions.chatAnswered, answer);
    } catch {
      if (stale()) return;
      answer = { id: randomId(), role: 'model', text: 'Erro ao processar mensagem.', timestamp: Date.now() };
      shell.dispatch(actions.chatAnswered, answer);
      return;
    }
    if (sessionId) {
      await shell.cloud.saveChatMessage(sessionId, 'model', answer.text, answer.timestamp).catch((error: unknown) => {
        console.error('Falha ao registrar a conversa:', error);
      });
    }
  } finally {
    // A late question of another workspace clears the flag only when no newer question is in flight.
    if (!stale() || chatRun === latestChat) shell.dispatch(actions.chatSettled);
  }
}

export async function improvePrompt(shell: GenerationShell): Promise<void> {
  const { prompt } = shell.get();
  if (!prompt.trim()) return;
  shell.dispatch(actions.setImprovingPrompt, true);
  try {
    const improved = await enhanceModIdea(prompt);
    if (improved !== prompt) {
      shell.dispatch(actions.setPrompt, improved);
      shell.pushToast('✨ Descrição do mod melhorada!', 'success');
    } else {
      shell.pushToast('A descrição não foi alterada.', 'info');
    }
  } catch {
    shell.appendActivity('⚠️ Erro ao melhorar o prompt.');
  } finally {
    shell.dispatch(actions.setImprovingPrompt, false);
  }
}

export function addCustomKnowledge(shell: GenerationShell, text: string): void {
  shell.dispatch(actions.setCustomKnowledge, text);
  shell.appendActivity('🧠 Novo conhecimento foi adicionado à sessão.');
  shell.pushToast('Base de conhecimento atualizada.', 'success');
  shell.closeReferenceDialog();
}

export function generationErrorHint(errorText: string | null | undefined): string {
  if (!errorText) return '';
  const text = errorText.toLowerCase();
  if (text.includes('parse') || text.includes('json')) return 'A IA gerou um código mal formatado.';
  if (text.includes('timeout') || text.includes('aborted')) return 'O servidor demorou muito para responder.';
  if (text.includes('503') || text.includes('500')) return 'Serviço da IA indisponível temporariamente.';
  if (text.includes('429')) return 'Muitas requisições. Espere um momento antes de tentar de novo.';
  return 'Verifique sua conexão e tente ser mais detalhado no prompt.';
}

export function askAiAboutError(shell: GenerationShell): void {
  shell.setActiveTab('chat');
  shell.dispatch(actions.askAboutError);
}

/**
 * Restores an earlier mod once the person agreed to what changes in its files; the current mod joins the list,
 * so restoring it undoes this. Answers whether the mod was restored. While the question is open the mod may change
 * (another project, a generation, the folder): the answer then no longer fits it, and nothing is restored.
 */
export async function restoreModVersion(shell: GenerationShell, entry: PageMod): Promise<boolean> {
  const asked = shell.get().mod;
  const scope = shell.scope();
  if (!(await shell.confirm(restoreQuestion(asked, entry, Date.now())))) return false;
  const now = shell.get();
  if (shell.scope() !== scope) return false;
  if (now.mod !== asked || !now.modHistory.includes(entry)) {
    shell.appendActivity('⚠️ Restauração cancelada: o mod mudou enquanto a pergunta estava aberta.');
    shell.pushToast('O mod mudou enquanto a pergunta estava aberta: nada foi restaurado.', 'info');
    return false;
  }
  shell.dispatch(actions.versionRestored, entry, Date.now());
  shell.appendActivity(`↺ Versão restaurada: ${new Date(entry.timestamp ?? Date.now()).toLocaleTimeString()}`);
  shell.pushToast('Versão anterior restaurada.', 'info');
  return true;
}

export function updateFileContent(shell: GenerationShell, path: string, content: string): void {
  shell.dispatch(modActions.replaceFileContent, path, content);
}

export function selectFile(shell: GenerationShell, file: ModFile): void {
  shell.dispatch(modActions.selectFile, file);
  if (shell.isNarrowLayout()) shell.setView('editor');
}

export async function copyShareLink(shell: GenerationShell): Promise<void> {
  try {
    const link = `${shell.pageAddress()}#${encodeSharedSession(sharedSessionOf(shell.get()))}`;
    await shell.writeClipboard(link);
    shell.pushToast('Link de compartilhamento copiado!', 'success');
  } catch (error) {
    console.error('Falha ao criar link de compartilhamento:', error);
    shell.pushToast('Erro ao criar link.', 'error');
  }
}

export function resetWorkspace(shell: GenerationShell): void {
  shell.dispatch(actions.workspaceReset, shell.initialDetails());
  shell.clearActivity();
  shell.appendActivity('Sistema reiniciado. Crie um novo mod.');
  shell.pushToast('Novo projeto iniciado.', 'info');
  shell.setActiveTab('logs');
  shell.dispatch(actions.setFeedbackGiven, false);
  shell.setView('files');
  if (shell.isNarrowLayout()) shell.closeSidebar();
  shell.resetBuildAndDialogs();
}
