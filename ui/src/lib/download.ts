// Handing a text or bytes to the browser as a file download: an object address clicked from a hidden link,
// released once the click has taken it.

/** Offers `content` as a download named `fileName`, of the given media type. */
export function offerDownload(content: string | Uint8Array, fileName: string, type: string): void {
  const url = URL.createObjectURL(new Blob([content as BlobPart], { type }));
  const anchor = document.createElement('a');
  anchor.href = url;
  anchor.download = fileName;
  anchor.style.display = 'none';
  document.body.appendChild(anchor);
  anchor.click();
  anchor.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}
