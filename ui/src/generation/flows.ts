// The generation, edit and chat flows, written over the generation port (see port.ts) so the shell keeps its
// own state and rendering. After every wait a flow checks that the workspace it started in
// is still the current one (same project, no reset in between) and drops a late answer otherwise.
import { errorMessage } from '../lib/errors';
import { editResultLine, editSummary, removalNote } from './editSummary';
import { enhanceModIdea } from './gateway';
import { checkModPath } from './paths';
import { chatAboutMod, editModFiles, generateModFiles } from './producers';
import { encodeSharedSession } from '../lib/sharedSession';
import * as modActions from '../mod/actions';
import { sharedSessionOf } from '../stores/sessionState';
import * as actions from './actions';
import type { GenerationPort } from './port';
import type { ChatMessage, PageMod, ModFile } from './types';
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

function startProgressTimer(port: GenerationPort, stale: () => boolean): () => void {
  const timer = setInterval(() => {
    // Once the workspace changed, this run's progress belongs to nobody on screen.
    if (stale()) {
      clearInterval(timer);
      return;
    }
    port.state.dispatch(actions.progressTicked, Math.floor(Math.random() * 5));
    if (Math.random() < 0.4) port.appendActivity('Processando...');
  }, progressTickMs);
  return () => clearInterval(timer);
}

export async function generateMod(port: GenerationPort): Promise<void> {
  const start = port.state.read();
  if (!start.details.name?.trim()) {
    port.pushToast("Informe primeiro o nome do mod em 'Detalhes do Mod'.", 'error');
    port.appendActivity('❌ Geração bloqueada: nome do mod não informado.');
    return;
  }
  // No project of that loader and version can be written: say so before asking the AI for files.
  const availability = projectAvailability(start.gameVersion, start.loader);
  if (!availability.available) {
    port.pushToast(availability.message, 'error');
    port.appendActivity(`❌ Geração bloqueada: ${availability.message}`);
    return;
  }
  const scope = port.scope();
  const pending = start.pendingVisualAssets;
  const { prompt, gameVersion: version, loader, details, customKnowledge, learnedLessons } = start;
  const editing = start.mod;

  port.state.dispatch(actions.takeVisualAssets);
  if (port.isNarrowLayout()) port.closeSidebar();
  port.state.dispatch(actions.generationStarted);
  port.setActiveTab('logs');
  port.state.dispatch(actions.setFeedbackGiven, false);
  port.closeDialog('compileGuide');

  if (editing) {
    port.appendActivity('--- INICIANDO ATUALIZAÇÃO ---');
    port.state.dispatch(actions.editStarted, editing, Date.now());
  } else {
    port.clearActivity();
    port.state.dispatch(actions.scratchStarted);
  }

  const run = ++latestRun;
  const stale = () => port.scope() !== scope;
  let stopTimer: (() => void) | null = startProgressTimer(port, stale);
  const stop = () => {
    stopTimer?.();
    stopTimer = null;
  };

  try {
    let answer: PageMod;
    if (editing) {
      port.appendActivity(`♻️ Editando mod: "${prompt}"`);
      answer = await editModFiles(editing, prompt, version, loader, customKnowledge, learnedLessons);
    } else {
      port.appendActivity(`🚀 Criando mod ${loader} ${version}...`);
      answer = await generateModFiles(prompt, version, loader, details, customKnowledge, learnedLessons);
    }
    stop();
    if (stale()) {
      port.appendActivity(droppedLine('Geração'));
      return;
    }
    port.state.dispatch(actions.setProgress, 100);

    const log = (line: string) => port.appendActivity(line);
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
      port.appendActivity(`🖼️ ${visual.summary}`);
    }

    port.appendActivity('🎨 Processando texturas geradas pela IA...');
    const files = result.files.map((file) => ({ ...file }));
    applyPlaceholderTextures(files, log, result.modid);
    // Texture references in model files name new paths too; they pass the same rules.
    result = await injectModIcon({ ...result, files: keepSafeFiles(files, log) }, details.icon ?? null);
    if (stale()) {
      port.appendActivity(droppedLine('Geração'));
      return;
    }

    port.state.dispatch(actions.generationSucceeded, result);
    const { chatSessionId, selectedFile } = port.state.read();
    if (chatSessionId) {
      port.cloud.saveModHistory(result, version, loader, prompt).catch((error: unknown) => {
        console.error('Falha ao registrar o mod no histórico:', error);
      });
    }

    const preferred = preferredFile ? result.files.find((file) => file.path === preferredFile) : undefined;
    if (preferred) port.state.dispatch(modActions.selectFile, preferred);
    else if (!selectedFile) port.state.dispatch(modActions.selectFile, result.files[0] ?? null);
    else if (port.isNarrowLayout()) port.setView('files');

    if (editing) {
      port.appendActivity(editResultLine(result.name, editSummary(editing, result)));
      const note = removalNote(prompt);
      if (note) port.appendActivity(note);
    } else {
      port.appendActivity(`✅ Sucesso! Mod "${result.name}" foi gerado.`);
    }
    port.appendActivity("📦 Verifique os arquivos e clique em 'Build (.jar)' para compilar.");
  } catch (error) {
    stop();
    const text = errorMessage(error) || 'Ocorreu um erro desconhecido.';
    if (stale()) {
      port.appendActivity(`${droppedLine('Falha da geração')} (${text})`);
      return;
    }
    port.state.dispatch(actions.generationFailed, text);
    port.openDialog('generationError');
    port.appendActivity(`❌ Erro: ${text}`);
  } finally {
    stop();
    if (!stale()) port.state.dispatch(actions.setProgress, 0);
    else if (run === latestRun) port.state.dispatch(actions.generationAbandoned);
  }
}

export async function sendChatMessage(port: GenerationPort, text?: string): Promise<void> {
  const start = port.state.read();
  const question = text ?? start.chatInput;
  if (!question.trim()) return;
  const scope = port.scope();
  const stale = () => port.scope() !== scope;
  const chatRun = ++latestChat;
  const history = start.chatMessages;
  const userMessage: ChatMessage = { id: randomId(), role: 'user', text: question, timestamp: Date.now() };
  port.state.dispatch(actions.chatAsked, userMessage);

  try {
    let sessionId = start.chatSessionId;
    try {
      if (!sessionId && start.mod) {
        const mod = start.mod;
        sessionId = await port.cloud.saveChatSession(mod.name, start.gameVersion, start.loader);
        if (stale()) return;
        port.state.dispatch(actions.adoptChatSession, sessionId);
        await port.cloud.saveModHistory(mod, start.gameVersion, start.loader, start.prompt);
        if (stale()) return;
      }
      if (sessionId) await port.cloud.saveChatMessage(sessionId, 'user', question, userMessage.timestamp);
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
        port.appendActivity(droppedLine('Resposta do chat'));
        return;
      }
      answer = { id: randomId(), role: 'model', text: reply, timestamp: Date.now() };
      port.state.dispatch(actions.chatAnswered, answer);
    } catch {
      if (stale()) return;
      answer = { id: randomId(), role: 'model', text: 'Erro ao processar mensagem.', timestamp: Date.now() };
      port.state.dispatch(actions.chatAnswered, answer);
      return;
    }
    if (sessionId) {
      await port.cloud.saveChatMessage(sessionId, 'model', answer.text, answer.timestamp).catch((error: unknown) => {
        console.error('Falha ao registrar a conversa:', error);
      });
    }
  } finally {
    // A late question of another workspace clears the flag only when no newer question is in flight.
    if (!stale() || chatRun === latestChat) port.state.dispatch(actions.chatSettled);
  }
}

export async function improvePrompt(port: GenerationPort): Promise<void> {
  const { prompt } = port.state.read();
  if (!prompt.trim()) return;
  port.state.dispatch(actions.setImprovingPrompt, true);
  try {
    const improved = await enhanceModIdea(prompt);
    if (improved !== prompt) {
      port.state.dispatch(actions.setPrompt, improved);
      port.pushToast('✨ Descrição do mod melhorada!', 'success');
    } else {
      port.pushToast('A descrição não foi alterada.', 'info');
    }
  } catch {
    port.appendActivity('⚠️ Erro ao melhorar o prompt.');
  } finally {
    port.state.dispatch(actions.setImprovingPrompt, false);
  }
}

export function addCustomKnowledge(port: GenerationPort, text: string): void {
  port.state.dispatch(actions.setCustomKnowledge, text);
  port.appendActivity('🧠 Novo conhecimento foi adicionado à sessão.');
  port.pushToast('Base de conhecimento atualizada.', 'success');
  port.closeDialog('referenceCode');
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

export function askAiAboutError(port: GenerationPort): void {
  port.setActiveTab('chat');
  port.state.dispatch(actions.askAboutError);
  port.closeDialog('generationError');
}

/**
 * Restores an earlier mod once the person agreed to what changes in its files; the current mod joins the list,
 * so restoring it undoes this. Answers whether the mod was restored. While the question is open the mod may change
 * (another project, a generation, the folder): the answer then no longer fits it, and nothing is restored.
 */
export async function restoreModVersion(port: GenerationPort, entry: PageMod): Promise<boolean> {
  const asked = port.state.read().mod;
  const scope = port.scope();
  if (!(await port.confirm(restoreQuestion(asked, entry, Date.now())))) return false;
  const now = port.state.read();
  if (port.scope() !== scope) return false;
  if (now.mod !== asked || !now.modHistory.includes(entry)) {
    port.appendActivity('⚠️ Restauração cancelada: o mod mudou enquanto a pergunta estava aberta.');
    port.pushToast('O mod mudou enquanto a pergunta estava aberta: nada foi restaurado.', 'info');
    return false;
  }
  port.state.dispatch(actions.versionRestored, entry, Date.now());
  port.appendActivity(`↺ Versão restaurada: ${new Date(entry.timestamp ?? Date.now()).toLocaleTimeString()}`);
  port.pushToast('Versão anterior restaurada.', 'info');
  return true;
}

export function updateFileContent(port: GenerationPort, path: string, content: string): void {
  port.state.dispatch(modActions.replaceFileContent, path, content);
}

export function selectFile(port: GenerationPort, file: ModFile): void {
  port.state.dispatch(modActions.selectFile, file);
  if (port.isNarrowLayout()) port.setView('editor');
}

export async function copyShareLink(port: GenerationPort): Promise<void> {
  try {
    const link = `${port.pageAddress()}#${encodeSharedSession(sharedSessionOf(port.state.read()))}`;
    await port.writeClipboard(link);
    port.pushToast('Link de compartilhamento copiado!', 'success');
  } catch (error) {
    console.error('Falha ao criar link de compartilhamento:', error);
    port.pushToast('Erro ao criar link.', 'error');
  }
}

export function resetWorkspace(port: GenerationPort): void {
  port.state.dispatch(actions.workspaceReset, port.initialDetails());
  port.clearActivity();
  port.appendActivity('Sistema reiniciado. Crie um novo mod.');
  port.pushToast('Novo projeto iniciado.', 'info');
  port.setActiveTab('logs');
  port.state.dispatch(actions.setFeedbackGiven, false);
  port.setView('files');
  if (port.isNarrowLayout()) port.closeSidebar();
  port.resetBuildAndDialogs();
}
