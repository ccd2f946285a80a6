// @vitest-environment jsdom
// A download clicks a hidden link named for the file, over an address of the content that is released after.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { offerDownload } from './download';

/** The blob's bytes (jsdom's Blob reads only through a FileReader). */
function bytesOf(blob: Blob): Promise<Uint8Array> {
  return new Promise((resolve) => {
    const reader = new FileReader();
    reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer));
    reader.readAsArrayBuffer(blob);
  });
}

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('offerDownload', () => {
  it.each([
    ['a text', '# Relatório', 'relatorio.md', 'text/markdown'],
    ['bytes', Uint8Array.from([0x50, 0x4b, 3, 4]), 'ruby-1.0.jar', 'application/java-archive'],
  ] as const)('hands %s to the browser under its name and type', async (_what, content, fileName, type) => {
    vi.useFakeTimers();
    const blobs: Blob[] = [];
    const create = vi.fn((blob: Blob) => (blobs.push(blob), 'blob:velkor/1'));
    const revoke = vi.fn();
    vi.stubGlobal('URL', { ...URL, createObjectURL: create, revokeObjectURL: revoke });
    const clicked: Array<{ href: string; download: string; attached: boolean }> = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push({ href: this.href, download: this.download, attached: document.body.contains(this) });
    });

    offerDownload(content, fileName, type);

    expect(clicked).toEqual([{ href: 'blob:velkor/1', download: fileName, attached: true }]);
    expect(document.querySelector('a')).toBeNull();
    expect(revoke).not.toHaveBeenCalled();
    vi.runAllTimers();
    expect(revoke).toHaveBeenCalledWith('blob:velkor/1');
    vi.useRealTimers();
    expect(blobs[0].type).toBe(type);
    const sent = typeof content === 'string' ? new TextEncoder().encode(content) : content;
    expect(Array.from(await bytesOf(blobs[0]))).toEqual(Array.from(sent));
  });
});
