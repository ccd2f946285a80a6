// The service address override that the user types in the projects home. Passwords and tokens go to that
// address, so only a complete address is accepted: https anywhere, plain http only where it stays on this
// machine. The native side checks the same before it stores anything.

export type OverrideCheck = { ok: true } | { ok: false; message: string };

export const OVERRIDE_INVALID_TEXT =
  'API Base Override inválido: informe um endereço completo começando com http:// ou https://.';
export const OVERRIDE_PLAIN_HTTP_TEXT =
  'API Base Override inválido: http sem criptografia só é aceito neste computador (localhost); use https://.';

const LOOPBACK_HOSTS = new Set(['localhost', '127.0.0.1', '[::1]']);

function isLoopbackHost(hostname: string): boolean {
  const host = hostname.toLowerCase();
  return LOOPBACK_HOSTS.has(host) || host.endsWith('.localhost') || /^127\.\d+\.\d+\.\d+$/.test(host);
}

/** An empty text clears the override; anything else must be an absolute http or https address. */
export function checkApiBaseOverride(text: string): OverrideCheck {
  const value = text.trim();
  if (!value) return { ok: true };
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return { ok: false, message: OVERRIDE_INVALID_TEXT };
  }
  if ((url.protocol !== 'http:' && url.protocol !== 'https:') || !url.hostname || /\s/.test(value)) {
    return { ok: false, message: OVERRIDE_INVALID_TEXT };
  }
  if (url.protocol === 'http:' && !isLoopbackHost(url.hostname)) {
    return { ok: false, message: OVERRIDE_PLAIN_HTTP_TEXT };
  }
  return { ok: true };
}
