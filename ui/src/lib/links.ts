// Which addresses a link may hand to the system browser.

const OPENABLE_PROTOCOLS = new Set(['http:', 'https:', 'mailto:']);

/** Whether a link's address is one the page opens: an absolute http, https or mailto address, nothing else
 * (the native opener refuses a mailto address that names an attachment). */
export function isOpenableLink(href: string | undefined): href is string {
  if (!href) return false;
  try {
    return OPENABLE_PROTOCOLS.has(new URL(href).protocol);
  } catch {
    return false;
  }
}
