// The desktop tabs other than "Projeto" and the Build tab (which comes with the build area).
import { BookOpen, GraduationCap } from 'lucide-react';
import { Button } from '../ui/Button';
import type { DialogId } from './dialogHost';
import { useTestClient } from '../runtime/state';
import { useSession } from '../session/SessionGate';
import { useShell, useShellServices } from './context';
import './Tabs.css';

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
  const running = useTestClient((s) => s.running);
  const email = useSession()?.user?.email ?? null;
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
