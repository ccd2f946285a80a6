import { useCallback, useEffect, useState } from 'react';
import { desktopBridge } from '../bridge/bridge';
import './TitleBar.css';

function desktopWindow() {
  return desktopBridge()?.window;
}

/** The page's own title bar inside the undecorated window. Window operations ignore failures. */
export function TitleBar() {
  const [maximized, setMaximized] = useState(false);

  const refreshMaximized = useCallback(async () => {
    const win = desktopWindow();
    if (!win) return;
    try {
      const answer = await win.isMaximized();
      if (typeof answer === 'boolean') setMaximized(answer);
    } catch {
      // Keep the last known state.
    }
  }, []);

  useEffect(() => {
    // The state is set only once the window's answer arrives, never synchronously in the effect.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void refreshMaximized();
  }, [refreshMaximized]);

  const minimize = async () => {
    try {
      await desktopWindow()?.minimize();
    } catch {
      // Nothing to report: the window simply stays as it is.
    }
  };

  const toggleMaximize = async () => {
    try {
      await desktopWindow()?.toggleMaximize();
    } catch {
      // Nothing to report: the window simply stays as it is.
    }
    await refreshMaximized();
  };

  const close = async () => {
    try {
      await desktopWindow()?.close();
    } catch {
      // Nothing to report: the window simply stays open.
    }
  };

  return (
    <header className="titlebar" data-testid="titlebar" data-velkor-drag-region="">
      <div className="titlebar__brand">
        <img className="titlebar__logo" src="/icon.svg" alt="Logo Velkor" width={20} height={20} draggable={false} />
        <span className="titlebar__title">Velkor Desktop</span>
      </div>
      <div className="titlebar__spacer" />
      <div className="titlebar__controls" data-velkor-no-drag="">
        <button
          type="button"
          className="titlebar__button"
          data-testid="titlebar-minimize"
          data-velkor-no-drag=""
          title="Minimizar"
          aria-label="Minimizar"
          onClick={minimize}
        >
          <svg viewBox="0 0 12 12" aria-hidden="true">
            <path d="M2 6.5h8" />
          </svg>
        </button>
        <button
          type="button"
          className="titlebar__button"
          data-testid="titlebar-maximize"
          data-velkor-no-drag=""
          data-maximized={maximized ? 'true' : 'false'}
          title={maximized ? 'Restaurar' : 'Maximizar'}
          aria-label={maximized ? 'Restaurar' : 'Maximizar'}
          onClick={toggleMaximize}
        >
          {maximized ? (
            <svg viewBox="0 0 12 12" aria-hidden="true">
              <path d="M3.5 4.5h5v5h-5z M5 4.5V3h4.5v4.5H8.5" />
            </svg>
          ) : (
            <svg viewBox="0 0 12 12" aria-hidden="true">
              <path d="M2.5 2.5h7v7h-7z" />
            </svg>
          )}
        </button>
        <button
          type="button"
          className="titlebar__button titlebar__button--close"
          data-testid="titlebar-close"
          data-velkor-no-drag=""
          title="Fechar"
          aria-label="Fechar"
          onClick={close}
        >
          <svg viewBox="0 0 12 12" aria-hidden="true">
            <path d="M3 3l6 6M9 3l-6 6" />
          </svg>
        </button>
      </div>
    </header>
  );
}
