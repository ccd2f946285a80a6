import { SessionAccount, SessionGate, SessionProvider } from '../session/SessionGate';
import { TitleBar } from './TitleBar';
import './AppShell.css';

export type RuntimeVariant = 'desktop' | 'web';

export interface AppShellProps {
  runtimeVariant?: RuntimeVariant;
}

export function AppShell({ runtimeVariant = 'web' }: AppShellProps) {
  return (
    <div className="app-shell" data-testid="app-shell" data-runtime-variant={runtimeVariant}>
      <SessionProvider enabled={runtimeVariant === 'desktop'}>
        {runtimeVariant === 'desktop' && <TitleBar />}
        <main className="app-main" data-testid="app-main">
          <SessionGate>
            <SessionAccount />
            <div className="app-welcome">
              <img className="app-welcome__logo" src="/icon.svg" alt="" width={72} height={72} draggable={false} />
              <h1 className="app-welcome__title">Bem-vindo ao Velkor Desktop</h1>
              <p className="app-welcome__text">Descreva seu mod, gere os arquivos e compile o .jar localmente.</p>
            </div>
          </SessionGate>
        </main>
      </SessionProvider>
    </div>
  );
}
