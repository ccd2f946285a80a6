// The service address override that the user types in the projects home. Passwords and tokens go to that
// address, so only a complete address is accepted, read as every request will read it: https anywhere, plain
// http only where it stays on this machine. The native side reads it the same way before it stores anything.
import { readServiceAddress } from '../service/serviceAddress';

export type OverrideCheck = { ok: true } | { ok: false; message: string };

export const OVERRIDE_INVALID_TEXT =
  'API Base Override inválido: informe um endereço completo começando com http:// ou https://.';
export const OVERRIDE_PLAIN_HTTP_TEXT =
  'API Base Override inválido: http sem criptografia só é aceito neste computador (localhost); use https://.';

/** An empty text clears the override; anything else must be an address the service can be reached at. */
export function checkApiBaseOverride(text: string): OverrideCheck {
  if (!text.trim()) return { ok: true };
  const reading = readServiceAddress(text);
  if (reading.ok) return { ok: true };
  return { ok: false, message: reading.fault === 'plain-http' ? OVERRIDE_PLAIN_HTTP_TEXT : OVERRIDE_INVALID_TEXT };
}
