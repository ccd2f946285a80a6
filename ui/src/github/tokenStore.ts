// Where the GitHub token is kept: the native protected entry of its own in the desktop program; outside it, only
// in this page's memory. Never in browser storage, never in a log line.
import { desktopBridge } from '../bridge/bridge';

export interface GithubTokenStore {
  read(): Promise<string | null>;
  write(token: string): Promise<void>;
  clear(): Promise<void>;
}

let memoryToken: string | null = null;

export const githubTokenStore: GithubTokenStore = {
  async read() {
    const auth = desktopBridge()?.auth;
    if (typeof auth?.secureGetGithubToken !== 'function') return memoryToken;
    try {
      const token = await auth.secureGetGithubToken();
      return typeof token === 'string' && token.trim() ? token : null;
    } catch {
      return null;
    }
  },
  async write(token) {
    const auth = desktopBridge()?.auth;
    if (typeof auth?.secureSetGithubToken !== 'function') {
      memoryToken = token;
      return;
    }
    await auth.secureSetGithubToken(token).catch(() => false);
  },
  async clear() {
    const auth = desktopBridge()?.auth;
    memoryToken = null;
    if (typeof auth?.secureClearGithubToken === 'function') await auth.secureClearGithubToken().catch(() => false);
  },
};
