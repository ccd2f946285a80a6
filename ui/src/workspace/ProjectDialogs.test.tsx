import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { PageMod } from '../mod/types';
import type { BuildHistoryEntry } from '../stores/buildHistory';
import { lastFinishedBuild, TestReportModal } from './TestReportModal';
import { certifyQuality, VersionsModal } from './VersionsModal';

afterEach(cleanup);

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 5)));
const mod: PageMod = {
  name: 'Gems',
  modid: 'gems',
  description: '',
  files: [
    { path: 'src/main/java/A.java', content: 'class A {}' },
    { path: 'b.json', content: '{' },
  ],
};

describe('TestReportModal', () => {
  it('goes from idle to the complete results and downloads the report', async () => {
    const download = vi.fn<(text: string, name: string) => void>();
    render(<TestReportModal mod={mod} version="1.21.11" loader="Fabric" onClose={vi.fn()} download={download} />);
    expect(
      screen.getByText('Vamos validar seu mod com 2 arquivos, verificar sintaxe, estrutura e simular a compilação.'),
    ).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Iniciar Testes' }));
    expect(screen.getByText('Executando Testes...')).toBeTruthy();
    await settle();
    await settle();
    expect(screen.getByTestId('test-report-passed').textContent).toBe('3/9');
    expect(screen.getAllByTestId('test-report-test')).toHaveLength(9);
    fireEvent.click(screen.getByRole('button', { name: 'Baixar Relatório' }));
    const [text, name] = download.mock.calls[0];
    expect(name).toBe('Gems-test-report.md');
    expect(text.startsWith('# Relatório de testes e compilação\n\n## Resumo\n- **Testes passados**: 3/9\n')).toBe(true);
  });

  // The simulation finds nothing blocking in these two files.
  const valid: PageMod = {
    ...mod,
    files: [
      { path: 'build.gradle', content: "plugins { id 'java' }\n" },
      {
        path: 'src/main/resources/fabric.mod.json',
        content: JSON.stringify({ schemaVersion: 1, id: 'gems', version: '1.0.0', name: 'Gems' }),
      },
    ],
  };
  const entry = (status: BuildHistoryEntry['status'], modid = 'gems'): BuildHistoryEntry => ({
    id: `${status}-${modid}`,
    startedAt: 1,
    status,
    version: '1.21.11',
    loader: 'Fabric',
    modid,
    modName: 'Gems',
    message: status === 'failed' ? 'Falha na compilação' : 'Build concluído',
    phase: 'build',
    mainCause: status === 'failed' ? 'error: cannot find symbol Registry' : undefined,
  });

  it.each([
    ['with no real build', null, 'Nenhum build real deste mod ainda', undefined],
    ['after a failed real build', entry('failed'), 'falhou', 'error: cannot find symbol Registry'],
    ['after a real build that worked', entry('success'), 'concluído com sucesso', undefined],
  ])('calls its clean compilation simulated and shows the last real build %s', async (_name, last, said, cause) => {
    render(<TestReportModal mod={valid} version="1.21.11" loader="Fabric" onClose={vi.fn()} lastBuild={last} />);
    fireEvent.click(screen.getByRole('button', { name: 'Iniciar Testes' }));
    await settle();
    await settle();
    expect(screen.getByTestId('test-report-simulated').textContent).toContain('Compilação simulada');
    expect(screen.getByText('Nenhum erro bloqueante encontrado na simulação.')).toBeTruthy();
    expect(screen.queryByText('Compilação bem-sucedida!')).toBeNull();
    expect(screen.queryByText(/Tamanho estimado do JAR/)).toBeNull();
    const shown = screen.getByTestId('test-report-last-build');
    expect(shown.textContent).toContain(said);
    if (cause) expect(shown.textContent).toContain(cause);
  });

  it('takes the newest finished build of the same mod as the last real build', () => {
    const newestFirst = [entry('running'), entry('success', 'other'), entry('failed'), entry('success')];
    expect(lastFinishedBuild(newestFirst, 'gems')).toBe(newestFirst[2]);
    expect(lastFinishedBuild(newestFirst, 'none')).toBeNull();
  });
});

describe('VersionsModal', () => {
  const none = async () => [];
  const fill = (changelog: string) => {
    fireEvent.change(screen.getByLabelText('Changelog'), { target: { value: changelog } });
    fireEvent.click(screen.getByRole('button', { name: 'Salvar Versão' }));
  };

  it('shows the quality score and asks for a changelog before saving', () => {
    const createVersion = vi.fn(async () => 'v1');
    const alert = vi.fn();
    render(
      <VersionsModal
        mod={mod}
        onClose={vi.fn()}
        createVersion={createVersion}
        listVersions={none}
        loadVersion={vi.fn()}
        alert={alert}
      />,
    );
    expect(screen.getByTestId('quality-score').textContent).toBe('50/100');
    expect(screen.getByText('Problemas Críticos (1)')).toBeTruthy();
    fill('   ');
    expect(alert).toHaveBeenCalledWith('Preencha número da versão e changelog');
    expect(createVersion).not.toHaveBeenCalled();
  });

  it.each([
    ['a saved version resets the form and says so', 'v1', '1.0.1', '', ['Versão criada com sucesso!']],
    ['a failed save keeps the form and says nothing', null, '2.0.0', 'Novo', []],
  ])('%s', async (_name, answer, number, changelog, alerts) => {
    const createVersion = vi.fn(async () => answer);
    const alert = vi.fn();
    const certify = vi.fn();
    const onVersionSaved = vi.fn();
    render(
      <VersionsModal
        mod={mod}
        onClose={vi.fn()}
        createVersion={createVersion}
        listVersions={none}
        loadVersion={vi.fn()}
        onVersionSaved={onVersionSaved}
        alert={alert}
        certify={certify}
      />,
    );
    fireEvent.change(screen.getByLabelText('Número da Versão'), { target: { value: '2.0.0' } });
    fireEvent.change(screen.getByLabelText('Tag'), { target: { value: 'beta' } });
    fill('Novo');
    await settle();
    expect(createVersion).toHaveBeenCalledWith('gems', '2.0.0', 'beta', 'Novo', mod.files);
    expect((screen.getByLabelText('Número da Versão') as HTMLInputElement).value).toBe(number);
    expect((screen.getByLabelText('Changelog') as HTMLTextAreaElement).value).toBe(changelog);
    expect(alert.mock.calls.map((call) => call[0])).toEqual(alerts);
    expect(onVersionSaved.mock.calls).toEqual(answer ? [['2.0.0']] : []);
    expect(certify.mock.calls).toEqual(
      answer ? [['gems', answer, { tag: 'tested', score: 50, issues: ['b.json: JSON inválido'] }]] : [],
    );
    expect(screen.getByRole('button', { name: 'Salvar Versão' })).toBeTruthy();
  });
});

describe('VersionsModal versions', () => {
  it('lists what is stored, again after a save, and loads the version chosen', async () => {
    const stored = [{ id: 'a', version_number: '1.0.0', version_tag: 'dev', changelog: 'Primeira', files: mod.files }];
    const listVersions = vi.fn(async (modid: string) => (modid === 'gems' ? [...stored] : []));
    const createVersion = vi.fn(async () => {
      stored.unshift({ id: 'b', version_number: '1.1.0', version_tag: 'beta', changelog: 'Rubi', files: [] });
      return 'b';
    });
    const loadVersion = vi.fn();
    render(
      <VersionsModal
        mod={mod}
        onClose={vi.fn()}
        createVersion={createVersion}
        listVersions={listVersions}
        loadVersion={loadVersion}
        alert={vi.fn()}
      />,
    );
    expect(screen.getByText('Carregando versões...')).toBeTruthy();
    await settle();
    const entries = () => screen.getAllByTestId('versions-entry').map((entry) => entry.textContent);
    expect(entries()).toEqual(['v1.0.0 (dev) — PrimeiraCarregar']);

    fireEvent.change(screen.getByLabelText('Changelog'), { target: { value: 'Rubi' } });
    fireEvent.click(screen.getByRole('button', { name: 'Salvar Versão' }));
    await settle();
    expect(entries()).toEqual(['v1.1.0 (beta) — RubiCarregar', 'v1.0.0 (dev) — PrimeiraCarregar']);
    // A version stored without files has nothing to load.
    const [empty, full] = screen.getAllByRole<HTMLButtonElement>('button', { name: 'Carregar' });
    expect(empty.disabled).toBe(true);
    fireEvent.click(full);
    expect(loadVersion).toHaveBeenCalledWith(stored[1]);
  });

  it('says so when nothing is stored', async () => {
    render(
      <VersionsModal
        mod={mod}
        onClose={vi.fn()}
        createVersion={vi.fn(async () => null)}
        listVersions={async () => []}
        loadVersion={vi.fn()}
      />,
    );
    await settle();
    expect(screen.getByText('Nenhuma versão salva ainda. Crie sua primeira versão acima.')).toBeTruthy();
  });
});

describe('certifyQuality', () => {
  it.each([
    [90, [], 'verified'],
    [100, ['a'], 'stable'],
    [75, ['a', 'b'], 'stable'],
    [89, ['a', 'b', 'c'], 'tested'],
    [74, [], 'tested'],
  ])('score %s with issues %j → %s', (score, issues, tag) => {
    expect(certifyQuality({ score, issues })).toEqual({ tag, score, issues });
  });
});
