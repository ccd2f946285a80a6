import { StrictMode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { AppShell } from './AppShell';
import { installVelkorDesktop } from '../bridge/bridge';

export const ROOT_MISSING_TEXT = 'Elemento root não encontrado para montar o app desktop.';

/** Installs the bridge, then mounts the application shell in its desktop variant. */
export function mountDesktopApp(): Root {
  installVelkorDesktop();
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
