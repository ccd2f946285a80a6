// The test-client run: its button, the lines the run reported and the log it wrote.
import { Button } from '../ui/Button';
import { CodeBlock } from '../ui/CodeBlock';
import { Dialog } from '../ui/Dialog';
import './TestClientPanel.css';

export interface TestClientPanelProps {
  open: boolean;
  running: boolean;
  lines: readonly string[];
  logPath: string | null;
  onClose: () => void;
  onRun: () => void;
  onOpenLog: (path: string) => void;
}

export function TestClientPanel({ open, running, lines, logPath, onClose, onRun, onOpenLog }: TestClientPanelProps) {
  if (!open) return null;
  return (
    <Dialog
      title="Run Test Client (Fabric)"
      description="Executa `gradlew runClient` em workspace temporário e guarda log local."
      onClose={onClose}
      width={720}
      testId="test-client"
    >
      <div className="test-client__bar">
        <Button variant="primary" size="sm" disabled={running} onClick={onRun}>
          {running ? 'Executando...' : 'Executar runClient'}
        </Button>
        {logPath && (
          <Button size="sm" onClick={() => onOpenLog(logPath)}>
            Abrir log
          </Button>
        )}
      </div>
      <CodeBlock wrap maxHeight={360} testId="test-client-log">
        {lines.length === 0 ? 'Sem logs ainda.' : lines.join('\n')}
      </CodeBlock>
      {logPath && <p className="test-client__path">Log: {logPath}</p>}
    </Dialog>
  );
}
