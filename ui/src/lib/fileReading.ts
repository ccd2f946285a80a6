// Reading a picked file in the page: as plain Base64 or as text. A failed read rejects with the caller's text.

export const READ_FAILED_TEXT = 'Falha ao ler arquivo.';

function read<T>(failureText: string, start: (reader: FileReader) => void, take: (result: string) => T | null) {
  return new Promise<T>((resolve, reject) => {
    const fail = () => reject(new Error(failureText));
    const reader = new FileReader();
    reader.onload = () => {
      const value = take(typeof reader.result === 'string' ? reader.result : '');
      if (value === null) fail();
      else resolve(value);
    };
    reader.onerror = fail;
    reader.onabort = fail;
    try {
      start(reader);
    } catch {
      fail();
    }
  });
}

/** The file's bytes as plain Base64: the text after the first "," of its data URL. */
export function readFileBase64(file: Blob, failureText = READ_FAILED_TEXT): Promise<string> {
  return read(
    failureText,
    (reader) => reader.readAsDataURL(file),
    (url) => {
      const comma = url.indexOf(',');
      return comma < 0 ? null : url.slice(comma + 1);
    },
  );
}

/** The file's text. */
export function readFileText(file: Blob, failureText = READ_FAILED_TEXT): Promise<string> {
  return read(
    failureText,
    (reader) => reader.readAsText(file),
    (text) => text,
  );
}
