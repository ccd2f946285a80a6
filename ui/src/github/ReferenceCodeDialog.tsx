// "Adicionar Conhecimento (Base de Referência)": code from an example project, a public GitHub repository, a
// .zip archive or pasted text, handed to the session as the AI's reference. The dialog stays mounted while
// closed so that its text, tab and address are kept between openings.
import { errorMessage, thrownText } from '../lib/errors';
import { useEffect, useRef, useState, type ChangeEvent } from 'react';
import { AlertTriangle } from 'lucide-react';
import { Button } from '../ui/Button';
import { Card } from '../ui/Card';
import { Dialog } from '../ui/Dialog';
import { Field } from '../ui/Field';
import { FileInput } from '../ui/FileInput';
import { Spinner } from '../ui/Spinner';
import { Tabs } from '../ui/Tabs';
import { githubAddresses, type GithubAddresses } from './addresses';
import { exampleProjects, importGithubReference, importZipReference } from './reference';
import './github.css';

type ReferenceTab = 'library' | 'github' | 'zip' | 'text';

const TABS: { id: ReferenceTab; label: string; testId: string }[] = [
  { id: 'library', label: 'Biblioteca', testId: 'reference-tab-library' },
  { id: 'github', label: 'GitHub', testId: 'reference-tab-github' },
  { id: 'zip', label: 'Arquivo .zip', testId: 'reference-tab-zip' },
  { id: 'text', label: 'Texto Manual', testId: 'reference-tab-text' },
];

const ZIP_FAILURE = 'Erro ao processar o arquivo .zip. Verifique se o arquivo é válido.';

const messageOf = (error: unknown) => errorMessage(error, thrownText);

export function ReferenceCodeDialog({
  open,
  onClose,
  onSubmit,
  addresses = githubAddresses,
}: {
  open: boolean;
  onClose(): void;
  onSubmit(text: string): void;
  addresses?: () => Promise<GithubAddresses>;
}) {
  const [text, setText] = useState('');
  const [tab, setTab] = useState<ReferenceTab>('library');
  const [address, setAddress] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [webBase, setWebBase] = useState('https://github.com');
  const chooser = useRef<HTMLInputElement>(null);
  const running = useRef(false);

  useEffect(() => {
    if (!open) return undefined;
    let current = true;
    void addresses().then((found) => {
      if (current) setWebBase(found.webBase);
    });
    return () => {
      current = false;
    };
  }, [open, addresses]);

  const run = async (work: () => Promise<string>, fallback: string) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setError('');
    setText('');
    try {
      setText(await work());
    } catch (failure) {
      setError(messageOf(failure) || fallback);
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const importRepository = (repositoryAddress: string) =>
    run(async () => {
      const { apiBase, webBase: site } = await addresses();
      return importGithubReference(repositoryAddress, apiBase, site);
    }, 'Erro ao buscar repositório.');

  const importExample = (repository: string) =>
    run(async () => {
      const { apiBase, webBase: site } = await addresses();
      return importGithubReference(`${site}/${repository}`, apiBase, site);
    }, 'Erro ao buscar repositório.');

  const importArchive = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    if (!file) return;
    await run(() => importZipReference(file), ZIP_FAILURE);
    // The same file can be chosen again.
    if (chooser.current) chooser.current.value = '';
  };

  if (!open) return null;

  const quoted = '"Verdade Absoluta"';
  return (
    <Dialog
      title="Adicionar Conhecimento (Base de Referência)"
      description={`Forneça um mod existente para a IA usar como a ${quoted} e copiar o estilo.`}
      onClose={onClose}
      testId="reference-dialog"
      width={720}
      footer={
        <div className="reference-actions">
          <Button onClick={onClose}>Cancelar</Button>
          <Button
            variant="primary"
            disabled={busy || !text.trim()}
            onClick={() => onSubmit(text)}
            data-testid="reference-submit"
          >
            {busy ? 'Processando...' : 'Definir como Referência'}
          </Button>
        </div>
      }
    >
      <Tabs items={TABS} value={tab} onChange={setTab} label="Origem da referência" variant="segmented">
        {tab === 'library' && (
          <div className="reference-tab">
            <p>Selecione um mod de exemplo para a IA usar como {quoted} (Base de Aprendizado).</p>
            <div className="reference-examples">
              {exampleProjects.map((example) => (
                <Card key={example.name} title={example.name} subtitle={example.description}>
                  <Button
                    size="sm"
                    disabled={busy}
                    onClick={() => void importExample(example.repository)}
                    data-testid="reference-example"
                  >
                    Usar como Exemplo
                  </Button>
                </Card>
              ))}
            </div>
          </div>
        )}
        {tab === 'github' && (
          <div className="reference-tab">
            <p>Cole a URL de um repositório GitHub para usar como referência de código.</p>
            <Field label="URL do repositório">
              <input
                value={address}
                placeholder={`${webBase}/FabricMC/fabric-example-mod`}
                onChange={(event) => setAddress(event.target.value)}
                data-testid="reference-address"
              />
            </Field>
            <Button
              disabled={busy || !address}
              onClick={() => void importRepository(address)}
              data-testid="reference-fetch"
              icon={busy ? <Spinner size={14} /> : undefined}
              label="Buscar"
            >
              {busy ? null : 'Buscar'}
            </Button>
          </div>
        )}
        {tab === 'zip' && (
          <div className="reference-tab">
            <p>Faça o upload de um arquivo .zip contendo código-fonte para a IA analisar.</p>
            <Field label="Arquivo .zip">
              {(control) => (
                <FileInput
                  id={control.id}
                  aria-describedby={control['aria-describedby']}
                  inputRef={chooser}
                  accept=".zip,.jar"
                  disabled={busy}
                  onChange={(event) => void importArchive(event)}
                  testId="reference-zip"
                />
              )}
            </Field>
          </div>
        )}
        {tab === 'text' && (
          <div className="reference-tab">
            <p>Cole trechos de código manualmente para a IA seguir.</p>
          </div>
        )}
      </Tabs>

      {error && (
        <div className="github-error" role="alert" data-testid="reference-error">
          <AlertTriangle size={16} />
          <span>{error}</span>
        </div>
      )}
      <div className="reference-output">
        <Field label="Conteúdo Extraído (Referência)">
          <textarea
            value={text}
            readOnly={busy}
            placeholder={
              busy
                ? 'Analisando código fonte do mod...'
                : 'O código extraído aparecerá aqui. A IA usará isso como guia estrito.'
            }
            onChange={(event) => setText(event.target.value)}
            data-testid="reference-text"
          />
        </Field>
      </div>
    </Dialog>
  );
}
