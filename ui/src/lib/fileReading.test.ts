// Reading picked files: Base64 from the data URL, text as it is, and every kind of failure as the caller's text.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { READ_FAILED_TEXT, readFileBase64, readFileText } from './fileReading';

const png = new Blob([Uint8Array.from([0x89, 0x50, 0x4e, 0x47])], { type: 'image/png' });

afterEach(() => vi.restoreAllMocks());

describe('reading files', () => {
  it('reads the bytes as plain Base64 and the text as it is', async () => {
    await expect(readFileBase64(png)).resolves.toBe('iVBORw==');
    await expect(readFileText(new Blob(['{"a":1}\nção']))).resolves.toBe('{"a":1}\nção');
  });

  const failures: [string, (reader: FileReader) => void][] = [
    ['an error', (reader) => reader.onerror?.(new ProgressEvent('error') as ProgressEvent<FileReader>)],
    ['an abort', (reader) => reader.onabort?.(new ProgressEvent('abort') as ProgressEvent<FileReader>)],
    [
      'a result that is no data URL',
      (reader) => {
        Object.defineProperty(reader, 'result', { value: 'no comma' });
        reader.onload?.(new ProgressEvent('load') as ProgressEvent<FileReader>);
      },
    ],
    [
      'a reader that throws',
      () => {
        throw new Error('busy');
      },
    ],
  ];

  it.each(failures)('rejects with the default or the given text on %s', async (_, happen) => {
    vi.spyOn(FileReader.prototype, 'readAsDataURL').mockImplementation(function (this: FileReader) {
      happen(this);
    });
    await expect(readFileBase64(png)).rejects.toThrow(READ_FAILED_TEXT);
    await expect(readFileBase64(png, 'Falha ao ler arquivo de ícone.')).rejects.toThrow(
      'Falha ao ler arquivo de ícone.',
    );
  });

  it('rejects a failed text read with the text', async () => {
    vi.spyOn(FileReader.prototype, 'readAsText').mockImplementation(function (this: FileReader) {
      this.onerror?.(new ProgressEvent('error') as ProgressEvent<FileReader>);
    });
    await expect(readFileText(png)).rejects.toThrow(READ_FAILED_TEXT);
  });
});
