// "Integração GitHub": connect with a personal access token, create a repository and send the mod's files to it
// in one commit. The dialog starts afresh at every opening and connects with the stored token when there is one.
import { useEffect, useRef, useState } from 'react';
import { AlertCircle, CheckCircle2, ExternalLink, GitBranch, Lock, Unlock } from 'lucide-react';
import type { PageMod } from '../mod/types';
import { Button } from '../ui/Button';
import { Dialog } from '../ui/Dialog';
import { Field } from '../ui/Field';
import { githubAddresses, type GithubAddresses } from './addresses';
import {
  commitFilesToBranch,
  createGithubRepo,
  getGithubRepo,
  getGithubUser,
  listGithubRepos,
  type GithubRepoSummary,
} from './client';
import { openInBrowser } from '../bridge/openLink';
import { githubTokenStore, type GithubTokenStore } from './tokenStore';
import './github.css';

export interface GithubExportPort {
  tokens: GithubTokenStore;
  addresses(): Promise<GithubAddresses>;
}

const defaultPort: GithubExportPort = { tokens: githubTokenStore, addresses: githubAddresses };

type Step = 'auth' | 'create' | 'push';

export const INITIAL_COMMIT_MESSAGE = 'Initial commit: Generated Minecraft mod';

/** The README.md sent after the mod's files. */
export function exportReadme(mod: Pick<PageMod, 'name' | 'description'>): string {
  return [
    `# ${mod.name}`,
    '',
    mod.description,
    '',
    '## Sobre',
    '',
    'Mod gerado automaticamente pelo Velkor AI.',
    '',
    '## Instalação',
    '',
    '1. Compile o mod usando `./gradlew build -x test`',
    '2. O arquivo .jar estará em `build/libs/`',
    '3. Copie para a pasta `mods` do Minecraft',
    '',
    '## Licença',
    '',
    'Veja LICENSE para mais detalhes.',
  ].join('\n');
}

export function repositoryNameFor(modName: string): string {
  return modName.toLowerCase().replace(/\s+/g, '-');
}

export function GithubExportModal({
  mod,
  onClose,
  port = defaultPort,
}: {
  mod: PageMod;
  onClose(): void;
  port?: GithubExportPort;
}) {
  const [step, setStep] = useState<Step>('auth');
  const [token, setToken] = useState('');
  const [login, setLogin] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  /** The repository name the account already has, after a refused creation. */
  const [existing, setExisting] = useState<string | null>(null);
  const [repos, setRepos] = useState<GithubRepoSummary[]>([]);
  const [repoName, setRepoName] = useState(() => repositoryNameFor(mod.name));
  const [description, setDescription] = useState(mod.description);
  const [message, setMessage] = useState(INITIAL_COMMIT_MESSAGE);
  const [isPrivate, setPrivate] = useState(false);
  const [result, setResult] = useState('');
  const [webBase, setWebBase] = useState('https://github.com');
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const connected = async (apiBase: string, username: string, key: string) => {
    setLogin(username);
    setStep('create');
    const listed = await listGithubRepos(apiBase, key);
    if (live.current) setRepos(listed.success ? listed.repos : []);
  };

  // The stored token, read at every opening: with one, the dialog connects at once.
  useEffect(() => {
    let current = true;
    void (async () => {
      const addresses = await port.addresses();
      if (!current) return;
      setWebBase(addresses.webBase);
      const stored = await port.tokens.read();
      if (!current || !stored) return;
      setToken(stored);
      setBusy(true);
      try {
        const user = await getGithubUser(addresses.apiBase, stored);
        if (!current) return;
        if (user.success) {
          await connected(addresses.apiBase, user.username, stored);
        } else {
          setError(user.error || 'Token inválido');
          // Only a token GitHub refused goes; a network failure keeps it for the next time.
          if (user.status === 401) await port.tokens.clear();
        }
      } finally {
        if (current) setBusy(false);
      }
    })();
    return () => {
      current = false;
    };
    // Once per opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const connect = async () => {
    const key = token.trim();
    if (!key) {
      setError('Digite um token válido');
      return;
    }
    setError('');
    setBusy(true);
    try {
      const { apiBase } = await port.addresses();
      const user = await getGithubUser(apiBase, key);
      if (!live.current) return;
      if (!user.success) {
        setError(user.error || 'Erro ao conectar');
        return;
      }
      await port.tokens.write(key);
      await connected(apiBase, user.username, key);
    } finally {
      if (live.current) setBusy(false);
    }
  };

  const disconnect = async () => {
    await port.tokens.clear();
    setToken('');
    setLogin('');
    setRepos([]);
    setError('');
    setStep('auth');
  };

  /** Sends every file of the mod and the README to `repoName` on the branch "main". */
  const send = async (apiBase: string, key: string) => {
    const files = [
      ...mod.files.map((file) => ({ path: file.path, content: file.content })),
      { path: 'README.md', content: exportReadme(mod) },
    ];
    return commitFilesToBranch(apiBase, key, login, repoName, files, { message, branch: 'main' });
  };

  const publish = async () => {
    setError('');
    setResult('');
    setExisting(null);
    setBusy(true);
    try {
      const { apiBase } = await port.addresses();
      const key = token.trim();
      const created = await createGithubRepo(apiBase, key, {
        name: repoName,
        description,
        private: isPrivate,
        homepage: '',
      });
      if (!live.current) return;
      if (!created.success) {
        setError(created.error || 'Erro ao criar repositório');
        if ('exists' in created) setExisting(repoName);
        return;
      }
      const committed = await send(apiBase, key);
      if (!live.current) return;
      if (!committed.success) {
        setError(committed.error || 'Erro ao fazer commit');
        return;
      }
      setResult(`Repositório criado e código enviado com sucesso!\n${created.url}`);
      setStep('push');
    } finally {
      if (live.current) setBusy(false);
    }
  };

  /** The repository of that name exists already: the code goes there as a new commit. */
  const sendToExisting = async () => {
    setError('');
    setBusy(true);
    try {
      const { apiBase } = await port.addresses();
      const key = token.trim();
      const found = await getGithubRepo(apiBase, key, login, repoName);
      if (!live.current) return;
      if (!found.success) {
        setError(found.error);
        setExisting(null);
        return;
      }
      const committed = await send(apiBase, key);
      if (!live.current) return;
      if (!committed.success) {
        setError(committed.error || 'Erro ao fazer commit');
        return;
      }
      setExisting(null);
      setResult(`Código enviado para o repositório existente com sucesso!\n${found.url}`);
      setStep('push');
    } finally {
      if (live.current) setBusy(false);
    }
  };

  const resultUrl = result.split('\n')[1] ?? '';

  return (
    <Dialog
      title="Integração GitHub"
      description="Publique seu mod no GitHub"
      onClose={onClose}
      testId="github-export"
      width={560}
    >
      {error && (
        <div className="github-error" role="alert" data-testid="github-error">
          <AlertCircle size={16} />
          <span>
            <strong>Erro</strong> {error}
          </span>
        </div>
      )}

      {step === 'auth' && (
        <section className="github-step" data-testid="github-step-auth">
          <h3 className="github-heading">
            <GitBranch size={18} /> Autenticação GitHub
          </h3>
          <p>Para publicar seu mod no GitHub, você precisa de um Personal Access Token (PAT).</p>
          <p className="github-subheading">Como obter um token:</p>
          <ol className="github-instructions">
            <li>
              Acesse{' '}
              <a
                href={`${webBase}/settings/tokens/new`}
                target="_blank"
                rel="noopener noreferrer"
                onClick={openInBrowser}
              >
                GitHub Settings <ExternalLink size={12} />
              </a>
            </li>
            <li>Crie um token com permissões: repo, workflow</li>
            <li>Copie o token e cole abaixo</li>
          </ol>
          <Field label="Personal Access Token">
            <input
              type="password"
              value={token}
              placeholder="ghp_xxxxxxxxxxxxxxxxxxxx"
              autoComplete="off"
              onChange={(event) => setToken(event.target.value)}
              data-testid="github-token"
            />
          </Field>
          <Button
            variant="primary"
            onClick={() => void connect()}
            disabled={busy || !token.trim()}
            data-testid="github-connect"
          >
            {busy ? 'Verificando...' : 'Conectar ao GitHub'}
          </Button>
        </section>
      )}

      {step === 'create' && (
        <section className="github-step" data-testid="github-step-create">
          <div className="github-connected">
            <span data-testid="github-login">
              <CheckCircle2 size={16} /> Conectado como @{login}
            </span>
            <Button variant="link" size="sm" onClick={() => void disconnect()} data-testid="github-disconnect">
              Desconectar
            </Button>
          </div>
          <h3 className="github-heading">Configurar Repositório</h3>
          <Field label="Nome do Repositório">
            <input value={repoName} onChange={(e) => setRepoName(e.target.value)} data-testid="github-repo-name" />
          </Field>
          <Field label="Descrição">
            <textarea rows={2} value={description} onChange={(e) => setDescription(e.target.value)} />
          </Field>
          <Field label="Mensagem do Commit">
            <input value={message} onChange={(e) => setMessage(e.target.value)} data-testid="github-commit-message" />
          </Field>
          <Button
            variant="secondary"
            size="sm"
            icon={isPrivate ? <Lock size={14} /> : <Unlock size={14} />}
            aria-pressed={isPrivate}
            onClick={() => setPrivate((value) => !value)}
            data-testid="github-visibility"
          >
            {isPrivate ? 'Privado' : 'Público'}
          </Button>
          <p className="github-count" data-testid="github-file-count">
            Arquivos a serem enviados: <strong>{mod.files.length + 1}</strong> arquivos
          </p>
          <Button variant="primary" onClick={() => void publish()} disabled={busy} data-testid="github-publish">
            {busy ? 'Enviando...' : 'Criar Repositório e Enviar Código'}
          </Button>
          {existing !== null && existing === repoName && (
            <Button
              variant="secondary"
              onClick={() => void sendToExisting()}
              disabled={busy}
              data-testid="github-push-existing"
            >
              Enviar para o repositório existente
            </Button>
          )}
          {repos.length > 0 && (
            <div className="github-repos" data-testid="github-repos">
              <h4>Seus Repositórios Recentes</h4>
              <ul>
                {repos.slice(0, 5).map((repo) => (
                  <li key={repo.html_url}>
                    <a href={repo.html_url} target="_blank" rel="noopener noreferrer" onClick={openInBrowser}>
                      {repo.name}
                    </a>
                    {repo.description && <span className="github-repos__description">{repo.description}</span>}
                  </li>
                ))}
              </ul>
            </div>
          )}
        </section>
      )}

      {step === 'push' && (
        <section className="github-step github-step--done" data-testid="github-step-push">
          <CheckCircle2 size={40} />
          <h3 className="github-heading">Código Publicado com Sucesso!</h3>
          <p className="github-result" data-testid="github-result">
            {result}
          </p>
          <a
            href={resultUrl}
            target="_blank"
            rel="noopener noreferrer"
            onClick={openInBrowser}
            data-testid="github-view"
          >
            Ver no GitHub <ExternalLink size={12} />
          </a>
          <Button variant="primary" onClick={onClose}>
            Fechar
          </Button>
        </section>
      )}
    </Dialog>
  );
}
