// The dialog contract, checked on every dialog of the page: focus moves inside on opening, Tab and Shift+Tab stay
// inside, Escape and the "Fechar" button close it, and focus goes back to the element that opened it. A required
// dialog (the sign-in gate, the update while it installs) has no close button and ignores Escape and the backdrop.
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installVelkorDesktop } from '../bridge/bridge';
import type { GeneratedModPayload } from '../bridge/records';
import { createFakeTransport } from '../bridge/testing/fakeTransport';
import { clearDesktopGlobals, installTestTransport } from '../bridge/testing/globals';
import { initialUpdateState, updateStore } from '../runtime/state';
import { LoginDialog } from '../session/LoginDialog';
import { createSessionState } from '../session/SessionGate';
import { ShellSessionProvider } from './AppShell';
import { createShellServices } from './AppShell';
import { ShellProvider, type ShellServices } from './context';
import { Overlays } from './Overlays';

const MOD: GeneratedModPayload = {
  name: 'Rubi',
  modid: 'rubymod',
  description: 'Ferramentas de rubi',
  timestamp: 1,
  files: [
    { path: 'gradle.properties', content: 'minecraft_version=1.21.10' },
    { path: 'src/main/resources/assets/rubymod/models/item/ruby.json', content: '{"parent":"item/generated"}' },
  ],
};

const UPDATE = { hasUpdate: true, currentVersion: '0.6.0', latestVersion: '0.7.0', notes: 'Novidades' };

function openUpdate(services: ShellServices, installing: boolean) {
  updateStore.update({ installing, result: UPDATE as never });
  services.queueDialog('update');
}

interface ShellCase {
  name: string;
  open(services: ShellServices): void;
}

const SHELL_DIALOGS: readonly ShellCase[] = [
  { name: 'Como Compilar', open: (s) => s.openDialog('compileGuide') },
  {
    name: 'Erro na Geração',
    open: (s) => {
      s.store.update({ generationError: 'A resposta veio vazia.' });
      s.openDialog('generationError');
    },
  },
  { name: 'Construtor Visual', open: (s) => s.openDialog('builderChooser') },
  { name: 'Integração GitHub', open: (s) => s.openDialog('githubExport') },
  { name: 'Adicionar Conhecimento (Base de Referência)', open: (s) => s.openDialog('referenceCode') },
  { name: 'Escola de Modding', open: (s) => s.openDialog('learnGuide') },
  { name: 'Relatar um Problema', open: (s) => s.openDialog('feedback') },
  { name: 'Build Local e Runtime Java', open: (s) => s.openDialog('buildJavaPanel') },
  { name: 'Riziz Arudez', open: (s) => s.openDialog('doctor') },
  { name: 'Gerenciador de Versões', open: (s) => s.openDialog('versions') },
  { name: 'Testes e Compilação', open: (s) => s.openDialog('testReport') },
  { name: 'Run Test Client (Fabric)', open: (s) => s.openDialog('testClient') },
  { name: 'Histórico de Builds', open: (s) => s.openDialog('buildHistory') },
  { name: 'Dependências do Mod', open: (s) => s.openDialog('dependencies') },
  { name: 'Version Diff', open: (s) => s.openDialog('versionDiff') },
  { name: 'Telemetria Local de Build', open: (s) => s.openDialog('telemetry') },
  { name: 'Assistente de Migração', open: (s) => s.openDialog('migration') },
  { name: 'Project Health', open: (s) => s.openDialog('projectHealth') },
  { name: 'Atualização disponível', open: (s) => openUpdate(s, false) },
];

let services: ShellServices;

beforeEach(() => {
  installTestTransport(createFakeTransport());
  installVelkorDesktop();
  services = createShellServices();
  services.store.update({ mod: MOD, previewModelFile: MOD.files[1] });
});

afterEach(() => {
  cleanup();
  updateStore.update(initialUpdateState());
  clearDesktopGlobals();
});

const TABBABLE = 'button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled])';

/** Renders `children` beside a button that opens the dialog, focuses that button and clicks it. */
function openFrom(children: React.ReactNode, open: () => void): HTMLElement {
  render(
    <>
      <button type="button" data-testid="opener" onClick={open}>
        Abrir
      </button>
      {children}
    </>,
  );
  const opener = screen.getByTestId('opener');
  opener.focus();
  act(() => fireEvent.click(opener));
  return opener;
}

function expectFocusInsideAndTrapped(dialog: HTMLElement) {
  expect(dialog.getAttribute('aria-modal')).toBe('true');
  expect(dialog.contains(document.activeElement)).toBe(true);
  const tabbable = Array.from(dialog.querySelectorAll<HTMLElement>(TABBABLE)).filter(
    (e) => e.tabIndex >= 0 && !e.matches(':disabled'),
  );
  if (tabbable.length === 0) {
    // Nothing to reach (everything is disabled): Tab leaves focus on the dialog itself.
    fireEvent.keyDown(document.activeElement as HTMLElement, { key: 'Tab' });
    expect(document.activeElement).toBe(dialog);
    return;
  }
  const first = tabbable[0];
  const last = tabbable[tabbable.length - 1];
  last.focus();
  fireEvent.keyDown(last, { key: 'Tab' });
  expect(document.activeElement).toBe(first);
  fireEvent.keyDown(first, { key: 'Tab', shiftKey: true });
  expect(document.activeElement).toBe(last);
}

/** The header's close button: named and titled "Fechar". */
function closeButton(dialog: HTMLElement): HTMLElement {
  const found = dialog.querySelectorAll<HTMLElement>('button[aria-label="Fechar"][title="Fechar"]');
  expect(found).toHaveLength(1);
  return found[0];
}

function checkClosable(name: string, opener: HTMLElement, reopen: () => void) {
  let dialog = screen.getByRole('dialog', { name });
  expectFocusInsideAndTrapped(dialog);
  act(() => {
    fireEvent.keyDown(document.activeElement as HTMLElement, { key: 'Escape' });
  });
  expect(screen.queryByRole('dialog', { name })).toBeNull();
  expect(document.activeElement).toBe(opener);

  opener.focus();
  act(reopen);
  dialog = screen.getByRole('dialog', { name });
  expect(dialog.contains(document.activeElement)).toBe(true);
  act(() => fireEvent.click(closeButton(dialog)));
  expect(screen.queryByRole('dialog', { name })).toBeNull();
  expect(document.activeElement).toBe(opener);
}

function checkRequired(name: string) {
  const dialog = screen.getByRole('dialog', { name });
  expectFocusInsideAndTrapped(dialog);
  expect(within(dialog).queryByTitle('Fechar')).toBeNull();
  expect(within(dialog).queryByLabelText('Fechar')).toBeNull();
  act(() => {
    fireEvent.keyDown(document.activeElement as HTMLElement, { key: 'Escape' });
    fireEvent.mouseDown(dialog.parentElement as HTMLElement);
  });
  expect(screen.getByRole('dialog', { name })).toBe(dialog);
}

describe('every dialog of the shell', () => {
  it.each(SHELL_DIALOGS.map((entry) => [entry.name, entry] as const))('%s keeps the dialog contract', (name, entry) => {
    const opener = openFrom(
      <ShellProvider services={services}>
        <Overlays />
      </ShellProvider>,
      () => entry.open(services),
    );
    checkClosable(name, opener, () => entry.open(services));
  });

  it('closes on a press on the backdrop and not on one inside the dialog', () => {
    openFrom(
      <ShellProvider services={services}>
        <Overlays />
      </ShellProvider>,
      () => services.openDialog('compileGuide'),
    );
    const dialog = screen.getByRole('dialog', { name: 'Como Compilar' });
    act(() => fireEvent.mouseDown(dialog));
    expect(screen.getByRole('dialog', { name: 'Como Compilar' })).toBe(dialog);
    act(() => fireEvent.mouseDown(dialog.parentElement as HTMLElement));
    expect(screen.queryByRole('dialog', { name: 'Como Compilar' })).toBeNull();
  });

  it('keeps the update dialog open while it installs', () => {
    openFrom(
      <ShellProvider services={services}>
        <Overlays />
      </ShellProvider>,
      () => openUpdate(services, true),
    );
    checkRequired('Atualização disponível');
  });
});

function LoginHost({ required }: { required: boolean }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" data-testid="opener" onClick={() => setOpen(true)}>
        Entrar
      </button>
      <LoginDialog open={open} required={required} onClose={() => setOpen(false)} onAuthenticated={() => undefined} />
    </>
  );
}

describe('the sign-in dialog', () => {
  it('keeps the dialog contract when it may be closed', () => {
    render(<LoginHost required={false} />);
    const opener = screen.getByTestId('opener');
    const open = () => {
      opener.focus();
      fireEvent.click(opener);
    };
    act(open);
    checkClosable('Entrar no Velkor Desktop', opener, open);
  });

  it('is required while the gate is locked', () => {
    render(<LoginHost required />);
    act(() => fireEvent.click(screen.getByTestId('opener')));
    checkRequired('Entrar no Velkor Desktop');
  });
});

describe('one dialog at a time', () => {
  it('holds the update offer back until the sign-in dialog has closed', () => {
    const session = createSessionState(false);
    act(() => session.update({ gate: 'checking', user: null }));
    openUpdate(services, false);
    render(
      <ShellProvider services={services}>
        <ShellSessionProvider session={session} enabled={false}>
          <Overlays />
        </ShellSessionProvider>
      </ShellProvider>,
    );
    const dialogs = () => screen.queryAllByRole('dialog').map((dialog) => dialog.getAttribute('aria-label') ?? '');
    expect(screen.queryByTestId('update-dialog')).toBeNull();
    act(() => session.update({ gate: 'locked', user: null }));
    expect(screen.getByTestId('login-dialog')).toBeTruthy();
    expect(screen.queryByTestId('update-dialog')).toBeNull();
    act(() => session.update({ gate: 'ready', user: { id: 'u1', email: 'ana@example.com' } as never }));
    expect(screen.queryByTestId('login-dialog')).toBeNull();
    expect(screen.getByTestId('update-dialog')).toBeTruthy();
    expect(dialogs()).toHaveLength(1);
  });
});
