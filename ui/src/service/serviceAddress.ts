// The one reading of the service's address, on the page and on the native side alike (the native side's is
// `check_api_base_override`): the URL Standard's, which fetch uses, limited to addresses that every reader
// takes the same way. What is kept is the address in normal form, which reads back as itself.

export type ServiceAddressFault = 'invalid' | 'plain-http';
export type ServiceAddressReading = { ok: true; base: string } | { ok: false; fault: ServiceAddressFault };

export const MAX_SERVICE_ADDRESS_LENGTH = 2048;

// The characters with the Unicode White_Space property, the set the native side trims.
const WHITE_SPACE = '\\t-\\r \\u0085\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000';
const EDGE_WHITE_SPACE = new RegExp(`^[${WHITE_SPACE}]+|[${WHITE_SPACE}]+$`, 'g');
// RFC 3986's characters and '\': the others (a quote, '^', '|', braces…) are escaped by some readers and
// not by others.
const ADDRESS_CHARACTERS = /^[A-Za-z0-9\-._~:/?#[\]@!$&'()*+,;=%\\]*$/;
const PLAIN_HOST_NAME = /^[a-z0-9._-]+$/;
const PLAIN_PATH = /^(?:\/(?:[A-Za-z0-9\-._~!$&'()*+,;=:@]|%[0-9A-Fa-f]{2})*)+$/;
// The hosts the page's content policy lets plain http reach: this machine.
const LOOPBACK_HOSTS = new Set(['localhost', '127.0.0.1', '[::1]']);

/** The text trimmed of white space and of every trailing '/'. */
export function trimServiceAddress(text: string): string {
  return text.replace(EDGE_WHITE_SPACE, '').replace(/\/+$/, '');
}

/** Reads an address (trimmed first); an empty one is refused too. */
export function readServiceAddress(text: string): ServiceAddressReading {
  const invalid: ServiceAddressReading = { ok: false, fault: 'invalid' };
  const value = trimServiceAddress(text);
  if (!value || value.length > MAX_SERVICE_ADDRESS_LENGTH || !ADDRESS_CHARACTERS.test(value)) return invalid;
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return invalid;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return invalid;
  // A '?' or '#' stays in the serialization only as the start of a query or a fragment.
  if (url.username || url.password || /[?#]/.test(url.href)) return invalid;
  const host = url.hostname;
  if (!host.startsWith('[')) {
    if (!PLAIN_HOST_NAME.test(host) || host.split('.').some((label) => label.startsWith('xn--'))) return invalid;
  }
  if (!PLAIN_PATH.test(url.pathname)) return invalid;
  // Passwords and tokens go to this address: in the clear only where they stay on this machine.
  if (url.protocol === 'http:' && !LOOPBACK_HOSTS.has(host)) return { ok: false, fault: 'plain-http' };
  return { ok: true, base: url.href.replace(/\/+$/, '') };
}

/** The base every request is made on: the address in normal form, or '' when it is empty or refused. */
export function serviceBase(text: string | null | undefined): string {
  const reading = readServiceAddress(text ?? '');
  return reading.ok ? reading.base : '';
}
