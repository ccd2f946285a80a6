import { StrictMode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { AppShell } from './AppShell';
import { installVelkorDesktop } from '../bridge/bridge';
import { startSessionCheck } from '../session/SessionGate';
import { firstScreenAnswers, prefetchReadyAnswers } from './boot';

/** The longest the window stays without a screen while the session check runs. */
export const FIRST_SCREEN_WAIT_MS = 250;

export const ROOT_MISSING_TEXT = 'Elemento root não encontrado para montar o app desktop.';

/**
 * Installs the bridge, starts the reads the first screen waits for (the session check and the answers of the
 * "ready" steps), then mounts the application shell in its desktop variant while they run.
 */
export function mountDesktopApp(): Root {
  const container = document.getElementById('root');
  if (!container) throw new Error(ROOT_MISSING_TEXT);
  installVelkorDesktop();
  const check = startSessionCheck();
  prefetchReadyAnswers();
  const root = createRoot(container);
  let rendered = false;
  const render = () => {
    if (rendered) return;
    rendered = true;
    root.render(
      <StrictMode>
        <AppShell />
      </StrictMode>,
    );
  };
  // Local reads and one profile request usually answer within a frame or two: rendering the checking screen
  // first would cost the frames that build and paint it, then throw it away. A slower answer gets it after
  // FIRST_SCREEN_WAIT_MS.
  void firstScreenAnswers(check).then(render, render);
  setTimeout(render, FIRST_SCREEN_WAIT_MS);
  return root;
}
