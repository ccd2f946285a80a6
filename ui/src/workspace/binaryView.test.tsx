import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CodeViewer } from './CodeViewer';

describe('the code viewer on a binary file', () => {
  afterEach(cleanup);

  it('shows its size and no editor, so its bytes cannot change as text', () => {
    const onFileChange = vi.fn();
    const { getByTestId } = render(
      <CodeViewer
        file={{ path: 'gradle/wrapper/gradle-wrapper.jar', content: 'UEsDBAoAAAAA' }}
        previousFile={null}
        onFileChange={onFileChange}
        onAskAboutSelection={() => {}}
      />,
    );
    expect(getByTestId('binary-file').textContent).toBe(
      'Arquivo binário (9 bytes): mantido byte a byte, sem edição como texto.',
    );
    expect(document.querySelector('textarea, [data-testid="code-editor"]')).toBeNull();
    expect(onFileChange).not.toHaveBeenCalled();
  });

  it('keeps the editor for a text file beside it', () => {
    const { queryByTestId } = render(
      <CodeViewer
        file={{ path: 'gradle/wrapper/gradle-wrapper.properties', content: 'networkTimeout=10000\n' }}
        previousFile={null}
        onFileChange={() => {}}
        onAskAboutSelection={() => {}}
      />,
    );
    expect(queryByTestId('binary-file')).toBeNull();
    expect(document.querySelector('textarea')).not.toBeNull();
  });
});
