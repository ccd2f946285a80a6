import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Button } from './Button';
import { Field } from './Field';
import { FileInput } from './FileInput';
import { Markdown } from './Markdown';
import { Tabs } from './Tabs';

afterEach(cleanup);

type Pane = 'a' | 'b' | 'c' | 'd';

function TabsHost({ disabled = [] as Pane[] }) {
  const [value, setValue] = useState<Pane>('a');
  return (
    <Tabs
      label="Painéis"
      items={(['a', 'b', 'c', 'd'] as const).map((id) => ({
        id,
        label: id.toUpperCase(),
        disabled: disabled.includes(id),
      }))}
      value={value}
      onChange={setValue}
    >
      painel {value}
    </Tabs>
  );
}

describe('Tabs', () => {
  it('labels the panel by the selected tab and keeps only that tab in the Tab order', () => {
    render(<TabsHost />);
    expect(screen.getByRole('tablist', { name: 'Painéis' })).toBeTruthy();
    const panel = screen.getByRole('tabpanel', { name: 'A' });
    expect(panel.textContent).toBe('painel a');
    expect(screen.getAllByRole('tab').map((tab) => tab.tabIndex)).toEqual([0, -1, -1, -1]);
    expect(screen.getByRole('tab', { name: 'A' }).getAttribute('aria-controls')).toBe(panel.id);
    fireEvent.click(screen.getByRole('tab', { name: 'C' }));
    expect(screen.getByRole('tabpanel', { name: 'C' }).textContent).toBe('painel c');
    expect(screen.getByRole('tab', { name: 'C' }).getAttribute('aria-selected')).toBe('true');
  });

  it.each<[string, Pane[], string[], Pane]>([
    ['ArrowRight moves on and wraps', [], ['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight'], 'a'],
    ['ArrowLeft wraps to the end', [], ['ArrowLeft'], 'd'],
    ['End and Home jump', [], ['End', 'Home', 'End'], 'd'],
    ['disabled tabs are skipped', ['b', 'c'], ['ArrowRight'], 'd'],
    ['End stops at the last enabled tab', ['d'], ['End'], 'c'],
  ])('%s', (_name, disabled, keys, expected) => {
    render(<TabsHost disabled={disabled} />);
    screen.getByRole('tab', { name: 'A' }).focus();
    for (const key of keys) fireEvent.keyDown(document.activeElement as HTMLElement, { key });
    const selected = screen.getByRole('tab', { name: expected.toUpperCase() });
    expect(selected.getAttribute('aria-selected')).toBe('true');
    expect(document.activeElement).toBe(selected);
    expect(screen.getByRole('tabpanel').textContent).toBe(`painel ${expected}`);
  });
});

describe('Field', () => {
  it('labels its control and describes it by its hint and its error', () => {
    render(
      <Field label="Email" hint="O do cadastro." error="Email inválido.">
        <input data-testid="email" aria-describedby="outro" />
      </Field>,
    );
    const input = screen.getByLabelText('Email');
    expect(input).toBe(screen.getByTestId('email'));
    expect(input.className).toBe('ui-field__control');
    expect(input.getAttribute('aria-invalid')).toBe('true');
    const described = (input.getAttribute('aria-describedby') ?? '').split(' ');
    expect(described[0]).toBe('outro');
    expect(described.slice(1).map((id) => document.getElementById(id)?.textContent)).toEqual([
      'O do cadastro.',
      'Email inválido.',
    ]);
  });

  it('hands the ids to a control placed inside its own wrapper, and keeps a control id of its own', () => {
    render(
      <>
        <Field label="Senha">
          {(control) => (
            <span>
              <input {...control} data-testid="senha" />
            </span>
          )}
        </Field>
        <Field label="Nome">
          <input id="nome" />
        </Field>
      </>,
    );
    expect(screen.getByLabelText('Senha')).toBe(screen.getByTestId('senha'));
    expect(screen.getByTestId('senha').hasAttribute('aria-describedby')).toBe(false);
    expect(screen.getByLabelText('Nome').id).toBe('nome');
  });
});

describe('Button', () => {
  it('names an icon-only button by its label and keeps a given title', () => {
    render(
      <>
        <Button label="Fechar" icon={<svg />} />
        <Button label="Maximizar" title="Restaurar janela" icon={<svg />} />
        <Button label="ignorado">Salvar</Button>
      </>,
    );
    const close = screen.getByRole('button', { name: 'Fechar' });
    expect(close.title).toBe('Fechar');
    expect(close.className).toContain('ui-button--icon');
    expect(screen.getByRole('button', { name: 'Maximizar' }).title).toBe('Restaurar janela');
    const save = screen.getByRole('button', { name: 'Salvar' });
    expect(save.hasAttribute('aria-label')).toBe(false);
    expect(save.getAttribute('type')).toBe('button');
  });
});

describe('Markdown', () => {
  function Counter({ code }: { code: string }) {
    const [clicks, setClicks] = useState(0);
    return <Button onClick={() => setClicks(clicks + 1)}>{`${code} ${clicks}`}</Button>;
  }
  const counterBlock = (language: string, code: string) => <Counter code={`${language}:${code}`} />;

  it('hands openable links to the opener, shows the rest as text and renders code through the caller', () => {
    const onOpenLink = vi.fn((event: { preventDefault(): void }) => event.preventDefault());
    const text = '[a](https://example.org/a) [b](velkor://x) <i>x</i> `um`\n\n```java\nint a;\n```';
    const { container, rerender } = render(
      <Markdown
        text={text}
        renderCodeBlock={counterBlock}
        inlineCodeClassName="inline"
        linkClassName="link"
        inertLinkClassName="inert"
        onOpenLink={onOpenLink}
      />,
    );
    fireEvent.click(screen.getByText('a'));
    expect(onOpenLink).toHaveBeenCalledWith(expect.anything(), 'https://example.org/a');
    expect(screen.getByText('a').className).toBe('link');
    expect(screen.getByText('b').outerHTML).toBe('<span class="inert">b</span>');
    expect(container.querySelector('i')).toBeNull();
    expect(container.textContent).toContain('<i>x</i>');
    expect(container.querySelector('code.inline')?.textContent).toBe('um');

    // A code block keeps its own state while the text is shown again with the same renderers.
    fireEvent.click(screen.getByText('java:int a; 0'));
    rerender(
      <Markdown
        text={text}
        renderCodeBlock={counterBlock}
        inlineCodeClassName="inline"
        linkClassName="link"
        inertLinkClassName="inert"
        onOpenLink={onOpenLink}
      />,
    );
    expect(screen.getByText('java:int a; 1')).toBeTruthy();
  });

  it.each([
    ['![](http://x/p.png)', 'http://x/p.png', 'A'],
    ['![pixel](https://x/p.png?u=1)', 'pixel', 'A'],
    ['![ref][p]\n\n[p]: http://x/p.png', 'ref', 'A'],
    ['![local](data:image/png;base64,AAAA)', 'local', 'SPAN'],
  ])('loads no image of %s and shows it as a link', (text, shown, tag) => {
    const { container } = render(<Markdown text={text} renderCodeBlock={counterBlock} />);
    expect(container.querySelector('img')).toBeNull();
    expect(screen.getByText(shown).tagName).toBe(tag);
  });
});

describe('FileInput', () => {
  it('speaks Portuguese, keeps its label on the input and names the chosen file', () => {
    const onChange = vi.fn();
    render(
      <Field label="Textura (.png)">
        {(control) => <FileInput id={control.id} accept=".png" testId="png" onChange={onChange} />}
      </Field>,
    );
    const input = screen.getByLabelText('Textura (.png)') as HTMLInputElement;
    expect(input).toBe(screen.getByTestId('png'));
    expect(input.type).toBe('file');
    expect(screen.getByText('Escolher arquivo')).toBeTruthy();
    expect(screen.getByText('Nenhum arquivo selecionado')).toBeTruthy();
    const clicked = vi.spyOn(input, 'click');
    fireEvent.click(screen.getByText('Escolher arquivo'));
    expect(clicked).toHaveBeenCalled();
    fireEvent.change(input, { target: { files: [new File(['x'], 'ruby.png', { type: 'image/png' })] } });
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(screen.getByText('ruby.png')).toBeTruthy();
  });
});
