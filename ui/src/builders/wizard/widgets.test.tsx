// The shared builder controls whose rules every builder relies on: chips that choose one or several values
// and hand over their row, and summary lists with or without a row element per pair.
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ChipChoice, SummaryList } from './widgets';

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
    expect(group.className).toBe('builder-chips');
    const iron = screen.getByRole('button', { name: 'Ferro' });
    const gold = screen.getByRole('button', { name: 'Ouro' });
    expect([iron.getAttribute('aria-pressed'), gold.getAttribute('aria-pressed')]).toEqual(['false', 'true']);
    expect(iron.querySelector('.builder-swatch')).not.toBeNull();
    expect(gold.querySelector('.builder-swatch')).toBeNull();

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
    const { container } = render(<SummaryList rows={rows} rowClassName="armour-summary__row" />);
    const list = container.querySelector('dl')!;
    expect([...list.children].map((child) => `${child.className}:${child.textContent}`)).toEqual([
      'armour-summary__row:Nome:Rubi',
      'armour-summary__row:Raridade:Raro',
    ]);
  });
});
