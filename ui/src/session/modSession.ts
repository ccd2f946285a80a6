// A mod without a chat session gets one, and is recorded in the cloud history, whenever the page may reach the
// service for its user (the web variant always, the desktop program once signed in): the service's session
// when online, otherwise a local one that the offline queue sends later. A generation, an opened project or a
// restored session all bring such a mod; the chat and the later generations then record into that session.
import type { StateAccess } from '../lib/store';
import type { ModWorkState, PageMod } from '../mod/types';
import { ensureChatSession, isCloudOnline, recordModHistory } from './cloudSync';
import type { SessionStore } from './SessionGate';

/** The fields of the shell's state the effect reads. */
export type ModSessionView = Pick<ModWorkState, 'mod' | 'chatSessionId' | 'gameVersion' | 'loader' | 'prompt'> & {
  isDesktop: boolean;
};

/**
 * What the effect needs of the shell: the reads of its state and of the current project's path, the
 * adoption of the session it made for the mod, and the session's user.
 */
export interface ModSessionPort {
  shell: Pick<StateAccess<ModSessionView>, 'read' | 'subscribe'> & {
    currentProjectPath(): string | null;
    adoptChatSession(id: string): void;
  };
  session: SessionStore;
}

export interface ModSessionDeps {
  ensureChatSession: typeof ensureChatSession;
  recordModHistory: typeof recordModHistory;
}

const defaults: ModSessionDeps = { ensureChatSession, recordModHistory };

/** Starts following the mod; answers the function that stops it. */
export function startModSessionEffect({ shell, session }: ModSessionPort, deps: ModSessionDeps = defaults): () => void {
  let working = false; // one session is made at a time
  let failed: PageMod | null = null; // the mod whose session could not be made: not asked again
  let stopped = false;

  const run = async (mod: PageMod): Promise<void> => {
    const state = shell.read();
    const project = shell.currentProjectPath();
    const user = session.getState().user;
    const online = isCloudOnline(user !== null);
    const account = user?.id ?? null;
    working = true;
    try {
      const id = await deps.ensureChatSession(online, mod.name, state.gameVersion, state.loader, account);
      const now = shell.read();
      // Another project became current, or a session came meanwhile: this one is not needed.
      if (stopped || shell.currentProjectPath() !== project || !now.mod || now.chatSessionId) return;
      shell.adoptChatSession(id);
      await deps.recordModHistory(online, mod, state.gameVersion, state.loader, state.prompt, account);
    } catch (error) {
      failed = mod;
      console.error('Falha ao criar a sessão de chat do mod:', error);
    } finally {
      working = false;
      check(); // the mod as it is now may still want one
    }
  };

  const check = () => {
    const state = shell.read();
    if (stopped || working || !state.mod || state.chatSessionId || state.mod === failed) return;
    if (state.isDesktop && session.getState().user === null) return;
    void run(state.mod);
  };

  const stops = [shell.subscribe(check), session.subscribe(check)];
  check();
  return () => {
    stopped = true;
    stops.forEach((stop) => stop());
  };
}
