// The reference dialog: an example project and an address through the loopback stand-in of GitHub's API, an
// archive built here with JSZip, and what the dialog keeps between openings.
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import JSZip from 'jszip';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { ReferenceCodeDialog } from './ReferenceCodeDialog';
import { referencePart } from './reference';
import { startGithubStandIn, type GithubStandIn } from './testing/standIn';

let github: GithubStandIn;
let web: string;

beforeAll(async () => {
  github = await startGithubStandIn();
  web = `http://127.0.0.1:${github.port}`;
});
afterAll(() => github.close());
afterEach(cleanup);
beforeEach(() => github.reset());

function renderDialog(open = true) {
  const props = {
    onClose: vi.fn<() => void>(),
    onSubmit: vi.fn<(text: string) => void>(),
    addresses: () => Promise.resolve({ apiBase: github.url, webBase: web }),
  };
  const view = render(<ReferenceCodeDialog open={open} {...props} />);
  return { props, rerender: (next: boolean) => view.rerender(<ReferenceCodeDialog open={next} {...props} />) };
}

const text = () => screen.getByTestId<HTMLTextAreaElement>('reference-text');

describe('ReferenceCodeDialog', () => {
  it('imports the first example project and hands the text over', async () => {
    github.addRepo('FabricMC', 'fabric-example-mod', { 'build.gradle': 'plugins {}' });
    const { props } = renderDialog();
    const submit = screen.getByTestId<HTMLButtonElement>('reference-submit');
    expect(submit.disabled).toBe(true);
    fireEvent.click(screen.getAllByTestId('reference-example')[0]);
    const expected =
      `Conhecimento extraído do repositório GitHub: ${web}/FabricMC/fabric-example-mod\n\n` +
      referencePart('build.gradle', 'plugins {}');
    await waitFor(() => expect(text().value).toBe(expected));
    fireEvent.click(submit);
    expect(props.onSubmit).toHaveBeenCalledWith(expected);
  });

  it('keeps its tab, address and error between openings, and empties the text at a new import', async () => {
    const { rerender } = renderDialog();
    fireEvent.click(screen.getByTestId('reference-tab-text'));
    fireEvent.change(text(), { target: { value: 'class Colado {}' } });
    fireEvent.click(screen.getByTestId('reference-tab-github'));
    fireEvent.change(screen.getByTestId('reference-address'), { target: { value: `${web}/ana/nada` } });
    rerender(false);
    expect(screen.queryByTestId('reference-dialog')).toBeNull();
    rerender(true);
    expect(screen.getByTestId<HTMLInputElement>('reference-address').value).toBe(`${web}/ana/nada`);
    expect(text().value).toBe('class Colado {}');

    fireEvent.click(screen.getByTestId('reference-fetch'));
    expect((await screen.findByTestId('reference-error')).textContent).toBe(
      "Repositório não encontrado. Verifique o link ou se o branch principal é 'main'.",
    );
    expect(text().value).toBe('');
  });

  it('reads a chosen archive and lets the same file be chosen again', async () => {
    const zip = new JSZip();
    zip.file('src/main/java/a/A.java', 'class A {}');
    const file = new File([(await zip.generateAsync({ type: 'uint8array' })) as BlobPart], 'ref.zip');
    renderDialog();
    fireEvent.click(screen.getByTestId('reference-tab-zip'));
    const chooser = screen.getByTestId<HTMLInputElement>('reference-zip');
    // The page's own chooser button, never the web view's English one.
    expect(chooser.closest('.ui-file')?.textContent).toBe('Escolher arquivoNenhum arquivo selecionado');
    fireEvent.change(chooser, { target: { files: [file] } });
    await waitFor(() =>
      expect(text().value).toBe(
        `Conhecimento extraído do arquivo: ref.zip\n\n${referencePart('src/main/java/a/A.java', 'class A {}')}`,
      ),
    );
    expect(chooser.value).toBe('');
  });

  it('shows the fallback text for an archive it cannot read without a message', async () => {
    renderDialog();
    fireEvent.click(screen.getByTestId('reference-tab-zip'));
    // A reader failing with an empty message.
    vi.spyOn(JSZip, 'loadAsync').mockRejectedValue(new Error(''));
    fireEvent.change(screen.getByTestId('reference-zip'), { target: { files: [new File(['x'], 'broken.zip')] } });
    expect((await screen.findByTestId('reference-error')).textContent).toBe(
      'Erro ao processar o arquivo .zip. Verifique se o arquivo é válido.',
    );
  });
});
