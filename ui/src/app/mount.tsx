import { StrictMode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { AppShell } from './AppShell';
import { installVelkorDesktop } from '../bridge/bridge';
import { startSessionCheck } from '../session/SessionGate';
import { prefetchReadyAnswers } from './boot';

export const ROOT_MISSING_TEXT = 'Elemento root não encontrado para montar o app desktop.';

/**
 * Installs the bridge, starts the reads the first screen waits for (the session check and the answers of the
 * "ready" steps), then mounts the application shell in its desktop variant while they run.
 */
export function mountDesktopApp(): Root {
  installVelkorDesktop();
  startSessionCheck();
  prefetchReadyAnswers();
  const container = document.getElementById('root');
  if (!container) throw new Error(ROOT_MISSING_TEXT);
  const root = createRoot(container);
  root.render(
    <StrictMode>
      <AppShell runtimeVariant="desktop" />
    </StrictMode>,
  );
  return root;
}
