import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { FeedbackModal } from './FeedbackModal';

afterEach(cleanup);

const MOD = {
  name: 'M',
  modid: 'm',
  description: '',
  files: [
    { path: 'a/ModItems.java', content: '' },
    { path: 'b/fabric.mod.json', content: '' },
    { path: 'c/Mod.java', content: '' },
  ],
};

it('keeps the ticks and the comment on reopening and hands them over in file order', () => {
  const onSubmit = vi.fn<(positive: false, paths: string[], comment: string) => void>();
  const props = { onClose: () => undefined, onSubmit };
  const view = render(<FeedbackModal open mod={MOD} {...props} />);
  const boxes = () => screen.getAllByTestId<HTMLInputElement>('feedback-file');
  expect(screen.getByLabelText('b/fabric.mod.json')).toBe(boxes()[1]);
  fireEvent.click(boxes()[2]);
  fireEvent.click(boxes()[0]);
  fireEvent.click(boxes()[1]);
  fireEvent.click(boxes()[1]);
  fireEvent.change(screen.getByTestId('feedback-comment'), { target: { value: 'import faltando' } });

  view.rerender(<FeedbackModal open={false} mod={MOD} {...props} />);
  expect(screen.queryByTestId('feedback-dialog')).toBeNull();
  view.rerender(<FeedbackModal open mod={null} {...props} />);
  expect(screen.queryByTestId('feedback-dialog')).toBeNull();
  view.rerender(<FeedbackModal open mod={MOD} {...props} />);
  expect(boxes().map((box) => box.checked)).toEqual([true, false, true]);
  expect(screen.getByTestId<HTMLTextAreaElement>('feedback-comment').value).toBe('import faltando');

  fireEvent.click(screen.getByTestId('feedback-submit'));
  expect(onSubmit).toHaveBeenCalledWith(false, ['a/ModItems.java', 'c/Mod.java'], 'import faltando');
});
