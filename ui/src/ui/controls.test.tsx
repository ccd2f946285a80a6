// The design system's choice and display controls: chips that choose one or several values and hand over
// their row, summary lists with or without a row element per pair, check boxes and code blocks.
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Checkbox } from './Checkbox';
import { ChipChoice } from './Choices';
import { CodeBlock } from './CodeBlock';
import { SummaryList } from './SummaryList';

afterEach(cleanup);

const TIERS = [
  { value: 'iron', label: 'Ferro', colour: '#C0C0C0', durability: 250 },
  { value: 'gold', label: 'Ouro', durability: 32 },
] as const;

describe('chip choices', () => {
  it('presses the chosen chips, hands over the clicked row and draws a swatch only for a colour', () => {
    const onChoose = vi.fn();
    render(<ChipChoice label="Nível" options={TIERS} isChosen={(value) => value === 'gold'} onChoose={onChoose} />);
    const group = screen.getByRole('group', { name: 'Nível' });
    expect(group.className).toBe('ui-chips');
    const iron = screen.getByRole('button', { name: 'Ferro' });
    const gold = screen.getByRole('button', { name: 'Ouro' });
    expect([iron.getAttribute('aria-pressed'), gold.getAttribute('aria-pressed')]).toEqual(['false', 'true']);
    expect(iron.querySelector('.ui-swatch')).not.toBeNull();
    expect(gold.querySelector('.ui-swatch')).toBeNull();

    fireEvent.click(iron);
    fireEvent.click(gold);
    expect(onChoose.mock.calls).toEqual([
      ['iron', TIERS[0]],
      ['gold', TIERS[1]],
    ]);
  });

  it('presses several chips at once when several are chosen', () => {
    render(<ChipChoice label="Biomas" options={TIERS} isChosen={() => true} onChoose={() => undefined} />);
    expect(screen.getAllByRole('button').map((chip) => chip.getAttribute('aria-pressed'))).toEqual(['true', 'true']);
  });
});

describe('summary lists', () => {
  const rows = [
    ['Nome:', 'Rubi'],
    ['Raridade:', 'Raro', { color: 'rgb(85, 255, 255)' }],
  ] as const;

  it('writes each label and value as a pair in order, the value with its own style', () => {
    const { container } = render(<SummaryList className="builder-summary" rows={rows} />);
    const list = container.querySelector('dl.builder-summary')!;
    expect([...list.children].map((child) => `${child.tagName}:${child.textContent}`)).toEqual([
      'DT:Nome:',
      'DD:Rubi',
      'DT:Raridade:',
      'DD:Raro',
    ]);
    expect((list.children[3] as HTMLElement).style.color).toBe('rgb(85, 255, 255)');
    expect(list.children[1].getAttribute('style')).toBeNull();
  });

  it('puts each pair in its own row element when asked', () => {
    const { container } = render(<SummaryList rows={rows} rowClassName="armor-summary__row" />);
    const list = container.querySelector('dl')!;
    expect([...list.children].map((child) => `${child.className}:${child.textContent}`)).toEqual([
      'armor-summary__row:Nome:Rubi',
      'armor-summary__row:Raridade:Raro',
    ]);
  });
});

describe('check boxes', () => {
  it('names the box by its label, toggles from the whole row and shows the line of text', () => {
    const onChange = vi.fn();
    const { rerender } = render(
      <Checkbox label="Opcional" text="Pode faltar" checked={false} onChange={onChange} testId="row" />,
    );
    const box = screen.getByRole('checkbox', { name: /^Opcional/ });
    fireEvent.click(screen.getByText('Pode faltar'));
    expect(onChange).toHaveBeenLastCalledWith(true);
    rerender(<Checkbox label="Opcional" checked onChange={onChange} testId="row" />);
    fireEvent.click(box);
    expect(onChange).toHaveBeenLastCalledWith(false);
    expect(screen.getByTestId('row').textContent).toBe('Opcional');
  });

  it('stands alone under its accessible name without a label, disabled when asked', () => {
    const onChange = vi.fn();
    render(<Checkbox ariaLabel="src/A.java" checked onChange={onChange} disabled inputTestId="box" />);
    const box = screen.getByRole('checkbox', { name: 'src/A.java' });
    expect(box).toBe(screen.getByTestId('box'));
    expect(box.closest('label')).toBeNull();
    expect((box as HTMLInputElement).disabled).toBe(true);
  });
});

describe('code blocks', () => {
  it('shows plain text alone in a pre, with the test id and wrapping asked for', () => {
    render(
      <CodeBlock wrap testId="log">
        {'a <b>\nc'}
      </CodeBlock>,
    );
    const block = screen.getByTestId('log');
    expect(block.tagName).toBe('PRE');
    expect(block.textContent).toBe('a <b>\nc');
    expect(block.classList.contains('ui-code-block__code--wrap')).toBe(true);
  });

  it('puts a header with the title and actions above highlighted code', () => {
    render(
      <CodeBlock
        title="JAVA"
        actions={<button type="button">Copiar</button>}
        html={'<span class="token">x</span>'}
        languageClass="language-java"
        testId="block"
      >
        ignored
      </CodeBlock>,
    );
    const block = screen.getByTestId('block');
    expect(block.textContent).toBe('JAVACopiarx');
    const code = block.querySelector('pre.prism-code.language-java > code.language-java');
    expect(code?.innerHTML).toBe('<span class="token">x</span>');
  });
});
