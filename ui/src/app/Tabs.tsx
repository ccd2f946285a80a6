// The desktop tabs other than "Projeto".
import { BookOpen, GraduationCap, Hammer } from 'lucide-react';
import { Button } from '../ui/Button';
import { EmptyState } from '../ui/EmptyState';
import type { DialogId } from '../projects/types';
import { useShell, useShellServices } from './context';
import { NOT_AVAILABLE_YET } from './pending';
import './Tabs.css';

export function BuildTab() {
  const message = useShell((s) => s.actionMessage);
  const hints = useShell((s) => s.actionHints);
  return (
    <div className="tab-page" data-testid="build-tab">
      <EmptyState icon={<Hammer size={32} />} title="Build (.jar)" text={`O build local ${NOT_AVAILABLE_YET}`} />
      {message && (
        <div className="tab-page__advice">
          <p>{message}</p>
          {hints.length > 0 && (
            <ol>
              {hints.map((hint) => (
                <li key={hint}>{hint}</li>
              ))}
            </ol>
          )}
        </div>
      )}
    </div>
  );
}

export function LearnTab() {
  const { openDialog } = useShellServices();
  return (
    <div className="tab-page tab-page--centred" data-testid="learn-tab">
      <GraduationCap size={36} className="mc-accent" />
      <h2 className="tab-page__title">Escola de Modding</h2>
      <p className="tab-page__text">Acesse conteúdos e documentação por versão sem sair do desktop.</p>
      <div className="tab-page__buttons">
        <Button variant="primary" onClick={() => openDialog('learnGuide')}>
          Abrir Escola de Modding
        </Button>
        <Button icon={<BookOpen size={14} />} onClick={() => openDialog('referenceCode')}>
          Base de Conhecimento
        </Button>
      </div>
    </div>
  );
}

const INTEGRATIONS: ReadonlyArray<{ label: string; dialog: DialogId; needsMod: boolean }> = [
  { label: 'Versões', dialog: 'versions', needsMod: true },
  { label: 'GitHub', dialog: 'githubExport', needsMod: true },
  { label: 'Testes', dialog: 'testReport', needsMod: true },
  { label: 'Dependências', dialog: 'dependencies', needsMod: true },
  { label: 'Version Diff', dialog: 'versionDiff', needsMod: true },
  { label: 'Migração', dialog: 'migration', needsMod: true },
  { label: 'Histórico', dialog: 'buildHistory', needsMod: false },
  { label: 'Telemetria', dialog: 'telemetry', needsMod: false },
  { label: 'Project Health', dialog: 'projectHealth', needsMod: false },
];

export function IntegrationsTab() {
  const { openDialog } = useShellServices();
  const hasMod = useShell((s) => s.mod !== null);
  const loader = useShell((s) => s.loader);
  const running = useShell((s) => s.testClientRunning);
  const email = useShell((s) => s.user?.email ?? null);
  const canTest = hasMod && loader.toLowerCase() === 'fabric' && !running;
  return (
    <div className="tab-page" data-testid="integrations-tab">
      <h2 className="tab-page__title">Integrações e Ferramentas</h2>
      <div className="tab-page__grid">
        {INTEGRATIONS.map((entry) => (
          <Button key={entry.dialog} disabled={entry.needsMod && !hasMod} onClick={() => openDialog(entry.dialog)}>
            {entry.label}
          </Button>
        ))}
        <Button disabled={!canTest} onClick={() => openDialog('testClient')}>
          Run Test Client
        </Button>
      </div>
      <p className="tab-page__text">Status da sessão desktop: {email ?? 'não autenticado'}</p>
    </div>
  );
}
