// Everything above the screens, in this order: toasts, the file context menu, the compile guide, the
// generation error, the dialogs, the update dialog last.
import type { ReactNode } from 'react';
import { AlertCircle, CheckCircle2, Info } from 'lucide-react';
import type { ToastType } from '../lib/reporting';
import type { DialogId } from '../projects/types';
import { Button } from '../ui/Button';
import { Dialog } from '../ui/Dialog';
import { GenerationErrorDialog } from '../generation/GenerationErrorDialog';
import { FileContextMenu } from '../workspace/FileContextMenu';
import * as actions from './actions';
import { useDispatch, useShell, useShellServices } from './context';
import { NOT_AVAILABLE_YET } from './pending';
import { ShellDoctor, ShellRuntimePanel, ShellUpdateDialog } from './BuildArea';
import { ShellProjectDialogs } from './ProjectDialogs';
import './Overlays.css';

const TOAST_ICONS: Record<ToastType, ReactNode> = {
  success: <CheckCircle2 size={15} />,
  error: <AlertCircle size={15} />,
  info: <Info size={15} />,
};

function Toasts() {
  const toasts = useShell((s) => s.toasts);
  return (
    <div className="toasts" aria-live="polite" data-testid="toasts">
      {toasts.map((toast) => (
        <div key={toast.id} className={`toast toast--${toast.type}`} data-testid="toast" data-type={toast.type}>
          {TOAST_ICONS[toast.type]}
          <span>{toast.message}</span>
        </div>
      ))}
    </div>
  );
}

/** The file context menu of the workspace, over the shell's menu state and the actions each item runs. */
function ShellFileContextMenu() {
  const { files, generation } = useShellServices();
  const dispatch = useDispatch();
  const menu = useShell((s) => s.contextMenu);
  return (
    <FileContextMenu
      menu={menu}
      onClose={() => dispatch(actions.closeContextMenu)}
      onPreviewModel={(file) => dispatch(actions.previewModel, file)}
      onAskAboutFile={(file) => {
        dispatch(actions.showSideTab, 'chat');
        void generation.sendChat(`Poderia me explicar o que o arquivo ${file.path} faz?`);
      }}
      onRename={(file) => void files.renameFileInteractively(file)}
      onDelete={(file) => void files.deleteFile(file)}
    />
  );
}

function CompileGuide() {
  const { closeDialog } = useShellServices();
  return (
    <Dialog title="Como Compilar" onClose={() => closeDialog('compileGuide')} testId="compile-guide">
      <p>Para compilar no app desktop, siga estes passos:</p>
      <ol className="compile-guide__steps">
        <li>Abra a aba Runtime Java.</li>
        <li>Instale Java 21 (botão Baixar Java 21) ou selecione uma instalação Java 21 x64 válida.</li>
        <li>Volte ao projeto e clique em Build (.jar).</li>
        <li>Acompanhe o progresso: Fila, Compilando, Empacotando, Concluído.</li>
        <li>
          Após concluir, mova o arquivo .jar para a pasta <code>mods</code> do Minecraft.
        </li>
      </ol>
    </Dialog>
  );
}

/** Titles of the dialogs whose content arrives with its own area. */
export const DIALOG_TITLES: Partial<Record<DialogId, string>> = {
  referenceCode: 'Base de Conhecimento',
  learnGuide: 'Escola de Modding',
  versions: 'Versões',
  githubExport: 'GitHub',
  testReport: 'Testes',
  preview3d: 'Visualizar em 3D',
  builderChooser: 'Construtor Visual',
  buildJavaPanel: 'Runtime Java',
  riziz: 'Riziz Arudez',
  buildHistory: 'Histórico',
  dependencies: 'Dependências',
  versionDiff: 'Version Diff',
  telemetry: 'Telemetria',
  migration: 'Migração',
  projectHealth: 'Project Health',
  testClient: 'Run Test Client',
  feedback: 'Feedback',
  update: 'Atualização',
};

/** Dialogs that need a mod to show anything. */
const NEEDS_MOD: ReadonlySet<DialogId> = new Set(['versions', 'githubExport', 'testReport']);

function PendingDialog({ id }: { id: DialogId }) {
  const { closeDialog } = useShellServices();
  const title = DIALOG_TITLES[id] ?? id;
  return (
    <Dialog title={title} onClose={() => closeDialog(id)} testId={`dialog-${id}`}>
      <p className="pending-dialog__text">
        {title} {NOT_AVAILABLE_YET}
      </p>
      <div className="pending-dialog__actions">
        <Button onClick={() => closeDialog(id)}>Fechar</Button>
      </div>
    </Dialog>
  );
}

/** The dialogs whose content comes later, in the order they stack. */
export const PENDING_DIALOGS: readonly DialogId[] = [
  'referenceCode',
  'learnGuide',
  'builderChooser',
  'githubExport',
  'feedback',
  'preview3d',
];

export function Overlays() {
  const dialogs = useShell((s) => s.dialogs);
  const hasMod = useShell((s) => s.mod !== null);
  const previewFile = useShell((s) => s.previewModelFile);
  return (
    <>
      <Toasts />
      <ShellFileContextMenu />
      {dialogs.compileGuide && <CompileGuide />}
      <GenerationErrorDialog />
      {PENDING_DIALOGS.filter((id) => dialogs[id])
        .filter((id) => !NEEDS_MOD.has(id) || hasMod)
        .filter((id) => id !== 'preview3d' || previewFile !== null)
        .map((id) => (
          <PendingDialog key={id} id={id} />
        ))}
      <ShellProjectDialogs />
      <ShellRuntimePanel />
      <ShellDoctor />
      <ShellUpdateDialog />
    </>
  );
}
