// The GitHub export's client: a thin fetch client of GitHub's REST API. Every call resolves to a result with
// `success` and either its data or an error text; none throws. The token travels only in the Authorization
// header of these requests and is never written anywhere else.
import { errorMessage, thrownText } from '../lib/errors';
import { readJson } from '../lib/json';
import { binaryContentBase64, isBinaryFile, isScriptFile } from '../mod/binaryTypes';
import type { ModFile } from '../mod/types';

export type GithubResult<T extends object = object> = ({ success: true } & T) | { success: false; error: string };

export interface GithubRepoSummary {
  name: string;
  html_url: string;
  description?: string | null;
  [key: string]: unknown;
}

export interface GithubRepoSettings {
  name: string;
  description: string;
  private: boolean;
  homepage: string;
}

export interface GithubCommitSettings {
  message: string;
  branch: string;
}

const ACCEPT = 'application/vnd.github.v3+json';

function headers(token: string, withBody: boolean): Record<string, string> {
  const list: Record<string, string> = { Authorization: `Bearer ${token}`, Accept: ACCEPT };
  if (withBody) list['Content-Type'] = 'application/json';
  return list;
}

function request(apiBase: string, token: string, method: string, path: string, body?: unknown): Promise<Response> {
  return fetch(`${apiBase}${path}`, {
    method,
    headers: headers(token, body !== undefined),
    body: body === undefined ? undefined : JSON.stringify(body),
  });
}

const messageOf = (error: unknown) => errorMessage(error, thrownText);

function field(value: unknown, key: string): unknown {
  return value && typeof value === 'object' ? (value as Record<string, unknown>)[key] : undefined;
}

/** A failure of getGithubUser carries the status when GitHub answered (401: it refused the token). */
export type GithubUserResult = { success: true; username: string } | { success: false; error: string; status?: number };

export async function getGithubUser(apiBase: string, token: string): Promise<GithubUserResult> {
  try {
    const response = await request(apiBase, token, 'GET', '/user');
    if (!response.ok) return { success: false, error: 'Token inválido', status: response.status };
    const login = field(await readJson(response), 'login');
    if (typeof login !== 'string' || !login) return { success: false, error: 'Token inválido' };
    return { success: true, username: login };
  } catch (error) {
    return { success: false, error: messageOf(error) || 'Erro de rede' };
  }
}

export async function listGithubRepos(
  apiBase: string,
  token: string,
): Promise<GithubResult<{ repos: GithubRepoSummary[] }>> {
  try {
    const response = await request(apiBase, token, 'GET', '/user/repos?sort=updated&per_page=20');
    if (!response.ok) return { success: false, error: 'Erro ao buscar repositórios' };
    const repos = await readJson(response);
    if (!Array.isArray(repos)) return { success: false, error: 'Erro ao buscar repositórios' };
    return { success: true, repos: repos as GithubRepoSummary[] };
  } catch (error) {
    return { success: false, error: messageOf(error) || 'Erro de rede' };
  }
}

/** A repository of that name is already on the account: the export can send the code there instead. */
export type GithubCreateResult = GithubResult<{ url: string }> | { success: false; error: string; exists: true };

export const repoExistsText = (name: string) =>
  `Já existe um repositório "${name}" na sua conta do GitHub. Escolha outro nome em "Nome do Repositório", ou ` +
  'envie o código para o repositório que já existe: os arquivos do mod são gravados nele como um novo commit, e ' +
  'os outros arquivos do repositório ficam como estão.';

function nameTaken(answer: unknown): boolean {
  const errors = field(answer, 'errors');
  if (!Array.isArray(errors)) return false;
  return errors.some((entry) => {
    const message = field(entry, 'message');
    return typeof message === 'string' && /already exists/i.test(message);
  });
}

export async function createGithubRepo(
  apiBase: string,
  token: string,
  settings: GithubRepoSettings,
): Promise<GithubCreateResult> {
  try {
    const response = await request(apiBase, token, 'POST', '/user/repos', {
      name: settings.name,
      description: settings.description,
      private: settings.private,
      homepage: settings.homepage,
      auto_init: true,
    });
    const answer = await readJson(response);
    if (!response.ok) {
      if (response.status === 422 && nameTaken(answer)) {
        return { success: false, error: repoExistsText(settings.name), exists: true };
      }
      const message = field(answer, 'message');
      return { success: false, error: typeof message === 'string' && message ? message : 'Erro ao criar repositório' };
    }
    const url = field(answer, 'html_url');
    return { success: true, url: typeof url === 'string' ? url : '' };
  } catch (error) {
    return { success: false, error: messageOf(error) || 'Erro de rede' };
  }
}

/** The address of the user's repository `owner/name`, for the export that sends the code to one that exists. */
export async function getGithubRepo(
  apiBase: string,
  token: string,
  owner: string,
  name: string,
): Promise<GithubResult<{ url: string }>> {
  try {
    const response = await request(
      apiBase,
      token,
      'GET',
      `/repos/${encodeURIComponent(owner)}/${encodeURIComponent(name)}`,
    );
    if (!response.ok) return { success: false, error: 'Repositório não encontrado' };
    const url = field(await readJson(response), 'html_url');
    return { success: true, url: typeof url === 'string' ? url : '' };
  } catch (error) {
    return { success: false, error: messageOf(error) || 'Erro de rede' };
  }
}

/** A step of the commit that GitHub did not accept: its own message, else the commit's failure text. */
class StepFailure extends Error {}

async function stepAnswer(response: Response): Promise<unknown> {
  const answer = await readJson(response);
  if (!response.ok) {
    const message = field(answer, 'message');
    throw new StepFailure(typeof message === 'string' && message ? message : 'Erro ao fazer commit');
  }
  return answer;
}

function shaOf(value: unknown): string {
  const sha = field(value, 'sha');
  if (typeof sha !== 'string' || !sha) throw new StepFailure('Erro ao fazer commit');
  return sha;
}

/** The path of a branch's ref, each part of the branch name percent-encoded. */
function refPath(branch: string): string {
  return branch.split('/').map(encodeURIComponent).join('/');
}

/**
 * Commits the files on top of the branch in one commit: the branch's commit and tree, one blob per file (all at
 * once; the tree keeps the files' order), the new tree, the commit, and the branch moved to it. Binary files go
 * up as Base64 blobs so that their bytes arrive whole. Each step's answer is checked.
 */
export async function commitFilesToBranch(
  apiBase: string,
  token: string,
  owner: string,
  repository: string,
  files: readonly Pick<ModFile, 'path' | 'content'>[],
  settings: GithubCommitSettings,
): Promise<GithubResult> {
  const root = `/repos/${encodeURIComponent(owner)}/${encodeURIComponent(repository)}`;
  const ref = `${root}/git/refs/heads/${refPath(settings.branch)}`;
  try {
    const head = await request(apiBase, token, 'GET', ref);
    if (!head.ok) return { success: false, error: 'Branch não encontrada' };
    const baseCommit = shaOf(field(await readJson(head), 'object'));

    const commit = await stepAnswer(await request(apiBase, token, 'GET', `${root}/git/commits/${baseCommit}`));
    const baseTree = shaOf(field(commit, 'tree'));

    const entries = await Promise.all(
      files.map(async (file) => {
        const binary = isBinaryFile(file);
        const blob = await stepAnswer(
          await request(apiBase, token, 'POST', `${root}/git/blobs`, {
            content: binary ? binaryContentBase64(file.content) : file.content,
            encoding: binary ? 'base64' : 'utf-8',
          }),
        );
        // A script (the Gradle wrapper's gradlew) stays executable in a clone of the repository.
        return { path: file.path, mode: isScriptFile(file) ? '100755' : '100644', type: 'blob', sha: shaOf(blob) };
      }),
    );

    const tree = await stepAnswer(
      await request(apiBase, token, 'POST', `${root}/git/trees`, { base_tree: baseTree, tree: entries }),
    );
    const created = await stepAnswer(
      await request(apiBase, token, 'POST', `${root}/git/commits`, {
        message: settings.message,
        tree: shaOf(tree),
        parents: [baseCommit],
      }),
    );

    const moved = await request(apiBase, token, 'PATCH', ref, { sha: shaOf(created) });
    if (!moved.ok) return { success: false, error: 'Erro ao atualizar referência' };
    return { success: true };
  } catch (error) {
    return { success: false, error: messageOf(error) || 'Erro ao fazer commit' };
  }
}
