// Everything above the screens, in this order: toasts, the file context menu, the compile guide, the
// generation error, the dialogs, the update dialog last.
import type { ReactNode } from 'react';
import { AlertCircle, CheckCircle2, Info } from 'lucide-react';
import type { ToastType } from '../lib/reporting';
import { Dialog } from '../ui/Dialog';
import { GenerationErrorDialog } from '../generation/GenerationErrorDialog';
import { ModelPreviewDialog } from '../builders/preview3d/ModelPreviewDialog';
import { modTextureFiles } from '../builders/preview3d/model';
import { FileContextMenu } from '../workspace/FileContextMenu';
import { addCustomKnowledge } from '../generation/flows';
import { GithubExportModal } from '../github/GithubExportModal';
import { ReferenceCodeDialog } from '../github/ReferenceCodeDialog';
import { FeedbackModal } from '../guide/FeedbackModal';
import { LearnGuide } from '../guide/LearnGuide';
import * as actions from './actions';
import { isDialogOpen } from './dialogHost';
import { useDispatch, useShell, useShellServices } from './context';
import { ShellDoctor, ShellRuntimePanel, ShellUpdateDialog } from './BuildArea';
import { BuilderHost } from './BuilderHost';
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
/** The GitHub export, the reference import, the learning guide and the problem report. */
function HelpAndExportDialogs() {
  const { closeDialog, generation } = useShellServices();
  const dialogs = useShell((s) => s.dialogs);
  const mod = useShell((s) => s.mod);
  return (
    <>
      <ReferenceCodeDialog
        open={isDialogOpen(dialogs, 'referenceCode')}
        onClose={() => closeDialog('referenceCode')}
        onSubmit={(text) => addCustomKnowledge(generation.port, text)}
      />
      <LearnGuide open={isDialogOpen(dialogs, 'learnGuide')} onClose={() => closeDialog('learnGuide')} />
      {isDialogOpen(dialogs, 'githubExport') && mod && (
        <GithubExportModal mod={mod} onClose={() => closeDialog('githubExport')} />
      )}
      <FeedbackModal
        open={isDialogOpen(dialogs, 'feedback')}
        onClose={() => closeDialog('feedback')}
        mod={mod}
        onSubmit={(_positive, paths, comment) => generation.submitFeedback(paths, comment)}
      />
    </>
  );
}

export function Overlays() {
  const dialogs = useShell((s) => s.dialogs);
  const previewFile = useShell((s) => s.previewModelFile);
  const modFiles = useShell((s) => s.mod?.files);
  const { closeDialog } = useShellServices();
  return (
    <>
      <Toasts />
      <ShellFileContextMenu />
      {isDialogOpen(dialogs, 'compileGuide') && <CompileGuide />}
      <GenerationErrorDialog open={isDialogOpen(dialogs, 'generationError')} />
      <HelpAndExportDialogs />
      <BuilderHost />
      {isDialogOpen(dialogs, 'preview3d') && previewFile && (
        <ModelPreviewDialog
          modelFile={previewFile}
          textureFiles={modTextureFiles(modFiles ?? [])}
          onClose={() => closeDialog('preview3d')}
        />
      )}
      <ShellProjectDialogs />
      <ShellRuntimePanel />
      <ShellDoctor />
      <ShellUpdateDialog />
    </>
  );
}
