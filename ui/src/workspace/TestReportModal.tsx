// The project's tests and compile simulation on request, their results, and the report as a Markdown file.
import { offerDownload } from '../lib/download';
import { AlertTriangle, CheckCircle2, XCircle } from 'lucide-react';
import { useRef, useState } from 'react';
import type { PageMod } from '../mod/types';
import type { BuildHistoryEntry } from '../stores/buildHistory';
import { Button } from '../ui/Button';
import { Dialog } from '../ui/Dialog';
import {
  buildTestReport,
  runProjectTests,
  simulateCompile,
  type CompileCheckResult,
  type TestSuiteResult,
} from '../mod/checks/project';
import './ProjectDialogs.css';

export type TestReportState = 'idle' | 'testing' | 'compiling' | 'complete';

export interface TestReportModalProps {
  mod: PageMod;
  version: string;
  loader: string;
  onClose: () => void;
  /** The newest finished Gradle build of this mod, shown beside the simulation when there is one. */
  lastBuild?: BuildHistoryEntry | null;
  /** Where the report goes; the browser download unless a caller needs it. */
  download?: (text: string, fileName: string) => void;
}

export function downloadMarkdown(text: string, fileName: string): void {
  offerDownload(text, fileName, 'text/markdown');
}

// Each step lets the page draw the state it announces before the checks run.
const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

const WARNINGS_SHOWN = 5;

/** The newest build of the mod that ran to an end (a running one has no result yet). */
export function lastFinishedBuild(newestFirst: BuildHistoryEntry[], modid: string): BuildHistoryEntry | null {
  return newestFirst.find((entry) => entry.modid === modid && entry.status !== 'running') ?? null;
}

function LastRealBuild({ entry }: { entry: BuildHistoryEntry | null | undefined }) {
  if (!entry) {
    return (
      <p data-testid="test-report-last-build">
        Nenhum build real deste mod ainda: use "Build (.jar)" para gerar o .jar.
      </p>
    );
  }
  const when = new Date(entry.finishedAt ?? entry.startedAt).toLocaleString();
  return (
    <div data-testid="test-report-last-build" data-status={entry.status}>
      <p className={entry.status === 'success' ? 'is-success' : 'is-error'}>
        Último build real ({entry.loader} {entry.version}, {when}):{' '}
        {entry.status === 'success' ? 'concluído com sucesso' : 'falhou'}
      </p>
      {entry.message && <p>{entry.message}</p>}
      {entry.status === 'failed' && entry.mainCause && <pre className="project-dialog__cause">{entry.mainCause}</pre>}
    </div>
  );
}

export function TestReportModal({
  mod,
  version,
  loader,
  onClose,
  lastBuild,
  download = downloadMarkdown,
}: TestReportModalProps) {
  const [state, setState] = useState<TestReportState>('idle');
  const [suite, setSuite] = useState<TestSuiteResult | null>(null);
  const [result, setResult] = useState<CompileCheckResult | null>(null);
  const run = useRef(0);

  const start = async () => {
    const mine = ++run.current;
    setState('testing');
    await nextTurn();
    const tests = runProjectTests(mod.files, version, loader);
    if (run.current !== mine) return;
    setSuite(tests);
    setState('compiling');
    await nextTurn();
    const compiled = simulateCompile(mod.files, version, loader);
    if (run.current !== mine) return;
    setResult(compiled);
    setState('complete');
  };

  let body;
  if (state === 'idle') {
    body = (
      <div className="project-dialog__center">
        <h3>Executar Testes Automatizados</h3>
        <p>
          Vamos validar seu mod com {mod.files.length} arquivos, verificar sintaxe, estrutura e simular a compilação.
        </p>
        <Button variant="primary" onClick={() => void start()}>
          Iniciar Testes
        </Button>
      </div>
    );
  } else if (state === 'testing' || state === 'compiling' || !suite || !result) {
    body = (
      <div className="project-dialog__center" data-testid="test-report-progress">
        <h3>{state === 'compiling' ? 'Compilando Projeto...' : 'Executando Testes...'}</h3>
        <p>{state === 'compiling' ? 'Simulando build com Gradle' : 'Analisando código e estrutura do projeto'}</p>
      </div>
    );
  } else {
    body = (
      <>
        <div className="project-dialog__tiles">
          <div className="project-dialog__tile">
            <strong data-testid="test-report-passed">
              {suite.passedTests}/{suite.totalTests}
            </strong>
            <span>Testes Passados</span>
          </div>
          <div className="project-dialog__tile">
            <strong>{result.success ? <CheckCircle2 size={20} /> : <XCircle size={20} />}</strong>
            <span>{result.simulated ? 'Compilação (simulada)' : 'Compilação'}</span>
          </div>
          <div className="project-dialog__tile">
            <strong>{result.buildTime}ms</strong>
            <span>Tempo de Build</span>
          </div>
        </div>
        <section>
          <h3>
            Resultados dos Testes <small>{suite.duration}ms</small>
          </h3>
          <ul className="project-dialog__list">
            {suite.tests.map((test) => (
              <li key={test.id} data-testid="test-report-test" data-passed={test.passed}>
                {test.passed ? (
                  <CheckCircle2 size={14} className="is-success" />
                ) : test.severity === 'warning' ? (
                  <AlertTriangle size={14} className="is-warning" />
                ) : (
                  <XCircle size={14} className="is-error" />
                )}
                <strong>{test.name}</strong> <span>{test.message}</span>
              </li>
            ))}
          </ul>
        </section>
        <section>
          <h3>Resultado da Compilação</h3>
          {result.simulated ? (
            <p className="is-warning" data-testid="test-report-simulated">
              Compilação simulada: o Gradle não foi executado e nenhum .jar foi gerado.
            </p>
          ) : null}
          {result.success && result.simulated ? (
            <p className="is-success">Nenhum erro bloqueante encontrado na simulação.</p>
          ) : result.success ? (
            <>
              <p className="is-success">Compilação bem-sucedida!</p>
              <p>
                O mod foi compilado com sucesso. Tamanho estimado do JAR: {Math.round((result.jarSize ?? 0) / 1024)}KB
              </p>
            </>
          ) : (
            <ul className="project-dialog__list">
              {result.errors.map((error) => (
                <li key={error} className="is-error">
                  {error}
                </li>
              ))}
            </ul>
          )}
          {result.warnings.length > 0 && (
            <>
              <h4>Avisos ({result.warnings.length})</h4>
              <ul className="project-dialog__list">
                {result.warnings.slice(0, WARNINGS_SHOWN).map((warning) => (
                  <li key={warning} className="is-warning">
                    {warning}
                  </li>
                ))}
              </ul>
            </>
          )}
        </section>
        <section>
          <h3>Último Build Real</h3>
          <LastRealBuild entry={lastBuild} />
        </section>
        <div className="project-dialog__actions">
          <Button onClick={() => download(buildTestReport(suite, result), `${mod.name}-test-report.md`)}>
            Baixar Relatório
          </Button>
          <Button variant="primary" onClick={() => void start()}>
            Executar Novamente
          </Button>
        </div>
      </>
    );
  }

  return (
    <Dialog
      title="Testes e Compilação"
      description={mod.name}
      onClose={onClose}
      width={760}
      testId="test-report"
      className="project-dialog"
    >
      {body}
    </Dialog>
  );
}
