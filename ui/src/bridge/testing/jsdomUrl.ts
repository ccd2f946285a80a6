// Moves the test page to another address (protocol and host checks read window.location).
interface ReconfigurableDom {
  reconfigure(options: { url: string }): void;
}

export function setPageUrl(url: string): void {
  (globalThis as unknown as { jsdom: ReconfigurableDom }).jsdom.reconfigure({ url });
}

export const DEFAULT_TEST_URL = 'http://localhost:3000/';
