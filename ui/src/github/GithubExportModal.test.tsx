// The export dialog against the loopback stand-in of GitHub's API, with an in-memory token entry.
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { PageMod } from '../mod/types';
import { exportReadme, GithubExportModal, type GithubExportPort } from './GithubExportModal';
import { startGithubStandIn, type GithubStandIn } from './testing/standIn';

const TOKEN = 'ghp_exporttest';
let github: GithubStandIn;

beforeAll(async () => {
  github = await startGithubStandIn();
});
afterAll(() => github.close());
afterEach(cleanup);
beforeEach(() => {
  github.reset();
  github.addUser(TOKEN, 'ana');
});

function memoryPort(stored: string | null, apiBase = github.url) {
  const entry = { token: stored, writes: [] as string[], clears: 0 };
  const port: GithubExportPort = {
    tokens: {
      read: () => Promise.resolve(entry.token),
      write: (token) => {
        entry.token = token;
        entry.writes.push(token);
        return Promise.resolve();
      },
      clear: () => {
        entry.token = null;
        entry.clears += 1;
        return Promise.resolve();
      },
    },
    addresses: () => Promise.resolve({ apiBase, webBase: 'https://github.com' }),
  };
  return { port, entry };
}

// A 12-file mod, one of them a texture.
const MOD: PageMod = {
  name: 'Ruby  Tools Mod',
  modid: 'rubytools',
  description: 'Ferramentas de rubi',
  files: [
    ...Array.from({ length: 11 }, (_, i) => ({ path: `src/main/java/ana/F${i}.java`, content: `class F${i} {}\n` })),
    {
      path: 'src/main/resources/assets/rubytools/textures/item/ruby.png',
      content: Buffer.from([137, 80, 78, 71]).toString('base64'),
    },
  ],
};

const step = (name: string) => screen.findByTestId(`github-step-${name}`);

/** The create step once its connection has finished (the publish button is enabled again). */
async function ready() {
  await step('create');
  await waitFor(() => expect(screen.getByTestId<HTMLButtonElement>('github-publish').disabled).toBe(false));
}

describe('GithubExportModal', () => {
  it('connects with a typed token, stores it, and sends every file and the README in one commit', async () => {
    github.addRepo('ana', 'older', {}, { description: 'um repo antigo' });
    const { port, entry } = memoryPort(null);
    render(<GithubExportModal mod={MOD} onClose={() => undefined} port={port} />);
    await step('auth');
    const connect = screen.getByTestId('github-connect');
    expect((connect as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(screen.getByTestId('github-token'), { target: { value: `  ${TOKEN} ` } });
    fireEvent.click(connect);

    await step('create');
    expect(screen.getByTestId('github-login').textContent).toContain('Conectado como @ana');
    expect(entry.writes).toEqual([TOKEN]);
    expect((await screen.findByTestId('github-repos')).textContent).toContain('um repo antigo');
    expect(screen.getByTestId<HTMLInputElement>('github-repo-name').value).toBe('ruby-tools-mod');
    expect(screen.getByTestId<HTMLInputElement>('github-commit-message').value).toBe(
      'Initial commit: Generated Minecraft mod',
    );
    expect(screen.getByTestId('github-file-count').textContent).toBe('Arquivos a serem enviados: 13 arquivos');
    fireEvent.click(screen.getByTestId('github-visibility'));
    expect(screen.getByTestId('github-visibility').textContent).toBe('Privado');

    await ready();
    github.log.length = 0;
    fireEvent.click(screen.getByTestId('github-publish'));
    await step('push');
    expect(screen.getByTestId('github-result').textContent).toBe(
      `Repositório criado e código enviado com sucesso!\n${github.url}/web/ana/ruby-tools-mod`,
    );
    expect(screen.getByTestId('github-view').getAttribute('href')).toBe(`${github.url}/web/ana/ruby-tools-mod`);

    expect(JSON.parse(github.log[0].body)).toEqual({
      name: 'ruby-tools-mod',
      description: 'Ferramentas de rubi',
      private: true,
      homepage: '',
      auto_init: true,
    });
    const tree = JSON.parse(github.log.find((e) => e.path.endsWith('/git/trees'))!.body) as {
      tree: { path: string }[];
    };
    expect(tree.tree.map((e) => e.path)).toEqual([...MOD.files.map((f) => f.path), 'README.md']);
    expect(github.log.filter((e) => e.path.endsWith('/git/blobs'))).toHaveLength(13);
    const stored = new Map(github.files('ana', 'ruby-tools-mod')?.map((f) => [f.path, f.content]));
    expect(stored.get('README.md')?.toString('utf8')).toBe(exportReadme(MOD));
    expect([...(stored.get(MOD.files[11].path) ?? [])]).toEqual([137, 80, 78, 71]);
  });

  it('a second export of the same mod says the repository exists and can send the code there as a new commit', async () => {
    github.addRepo('ana', 'ruby-tools-mod', { LICENSE: 'MIT\n', [MOD.files[0].path]: 'velho\n' });
    const { port } = memoryPort(TOKEN);
    render(<GithubExportModal mod={MOD} onClose={() => undefined} port={port} />);
    await ready();
    fireEvent.click(screen.getByTestId('github-publish'));
    await screen.findByTestId('github-push-existing');
    expect(screen.getByTestId('github-error').textContent).toContain(
      'Já existe um repositório "ruby-tools-mod" na sua conta do GitHub.',
    );
    // Another name hides the offer: it would go to another repository.
    fireEvent.change(screen.getByTestId('github-repo-name'), { target: { value: 'outro-nome' } });
    expect(screen.queryByTestId('github-push-existing')).toBeNull();
    fireEvent.change(screen.getByTestId('github-repo-name'), { target: { value: 'ruby-tools-mod' } });
    fireEvent.click(screen.getByTestId('github-push-existing'));
    await step('push');
    expect(screen.getByTestId('github-result').textContent).toBe(
      `Código enviado para o repositório existente com sucesso!\n${github.url}/web/ana/ruby-tools-mod`,
    );
    const stored = new Map(github.files('ana', 'ruby-tools-mod')?.map((f) => [f.path, f.content.toString('utf8')]));
    expect(stored.get(MOD.files[0].path)).toBe(MOD.files[0].content);
    expect(stored.get('LICENSE')).toBe('MIT\n');
  });

  it('connects at opening with the stored token', async () => {
    const { port } = memoryPort(TOKEN);
    render(<GithubExportModal mod={MOD} onClose={() => undefined} port={port} />);
    await step('create');
    expect(screen.getByTestId('github-login').textContent).toContain('@ana');
  });

  it('clears a stored token GitHub refuses, and keeps one it could not check', async () => {
    const refused = memoryPort('ghp_revoked');
    render(<GithubExportModal mod={MOD} onClose={() => undefined} port={refused.port} />);
    expect((await screen.findByTestId('github-error')).textContent).toBe('Erro Token inválido');
    expect(screen.getByTestId('github-step-auth')).toBeTruthy();
    expect(refused.entry.token).toBeNull();
    cleanup();

    const offline = memoryPort(TOKEN, 'http://127.0.0.1:9');
    render(<GithubExportModal mod={MOD} onClose={() => undefined} port={offline.port} />);
    expect((await screen.findByTestId('github-error')).textContent).toBe('Erro fetch failed');
    expect(offline.entry.token).toBe(TOKEN);
    expect(offline.entry.clears).toBe(0);
  });

  it('shows a failed creation in its step, and disconnecting clears the entry', async () => {
    github.addRepo('ana', 'ruby-tools-mod', {});
    const { port, entry } = memoryPort(TOKEN);
    render(<GithubExportModal mod={MOD} onClose={() => undefined} port={port} />);
    await ready();
    fireEvent.click(screen.getByTestId('github-publish'));
    expect((await screen.findByTestId('github-error')).textContent).toMatch(/^Erro Já existe um repositório/);
    expect(screen.getByTestId('github-step-create')).toBeTruthy();

    await act(async () => {
      fireEvent.click(screen.getByTestId('github-disconnect'));
    });
    await step('auth');
    expect(entry.token).toBeNull();
    expect(screen.getByTestId<HTMLInputElement>('github-token').value).toBe('');
  });

  it('shows a commit that failed half way', async () => {
    const { port } = memoryPort(TOKEN);
    render(<GithubExportModal mod={MOD} onClose={() => undefined} port={port} />);
    await ready();
    github.switches.fail('PATCH', '/repos/ana/ruby-tools-mod/git/refs/heads/main', 409);
    fireEvent.click(screen.getByTestId('github-publish'));
    await waitFor(() =>
      expect(screen.getByTestId('github-error').textContent).toBe('Erro Erro ao atualizar referência'),
    );
    expect(screen.getByTestId('github-publish').textContent).toBe('Criar Repositório e Enviar Código');
  });
});
