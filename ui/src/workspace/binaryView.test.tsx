import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CodeViewer } from './CodeViewer';

describe('the code viewer on a binary file', () => {
  afterEach(cleanup);

  // A binary type, and a file of a text name whose bytes are no UTF-8 text (it comes as a data URL).
  it.each([
    ['gradle/wrapper/gradle-wrapper.jar', 'UEsDBAoAAAAA', 9],
    ['gradlew', 'data:application/octet-stream;base64,IyEvYmluL3NoCiMgqQo=', 14],
  ])('shows %s with its size and no editor, so its bytes cannot change as text', (path, content, size) => {
    const onFileChange = vi.fn();
    const { getByTestId } = render(
      <CodeViewer
        file={{ path, content }}
        previousFile={null}
        onFileChange={onFileChange}
        onAskAboutSelection={() => {}}
      />,
    );
    expect(getByTestId('binary-file').textContent).toBe(
      `Arquivo binário (${size} bytes): mantido byte a byte, sem edição como texto.`,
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
