// @vitest-environment node
// The service address read as the native side reads it, checked against the shared vectors in
// tests/fixtures/rules/service-addresses.json (the native tests read the same file).
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it, vi } from 'vitest';
import { readServiceAddress, serviceBase } from './serviceAddress';

interface AddressCase {
  input: string;
  href: string | null;
  host: string | null;
  base?: string;
  refused?: 'invalid' | 'plain-http';
}

const url = new URL('../../../tests/fixtures/rules/service-addresses.json', import.meta.url);
const cases = (JSON.parse(readFileSync(fileURLToPath(url), 'utf8')) as { cases: AddressCase[] }).cases;
const label = (c: AddressCase) => JSON.stringify(c.input).slice(0, 80);

describe('the shared service address vectors', () => {
  it.each(cases.map((c) => [label(c), c] as const))('%s is read by the standard as the vector says', (_, c) => {
    const read = (() => {
      try {
        const parsed = new URL(c.input);
        return { href: parsed.href, host: parsed.hostname };
      } catch {
        return null;
      }
    })();
    expect(read).toEqual(c.href === null ? null : { href: c.href, host: c.host });
  });

  it.each(cases.map((c) => [label(c), c] as const))('%s is kept or refused as the native side does', (_, c) => {
    const expected = c.base !== undefined ? { ok: true, base: c.base } : { ok: false, fault: c.refused };
    expect(readServiceAddress(c.input)).toEqual(expected);
  });

  it('an address kept reads back as itself, and every request made on it goes to its host', async () => {
    vi.resetModules();
    const api = await import('./api');
    for (const c of cases.filter((item) => item.base !== undefined)) {
      const base = c.base as string;
      expect(readServiceAddress(base), label(c)).toEqual({ ok: true, base });
      api.setApiBaseOverride(c.input);
      const request = new URL(api.apiUrl('/api/desktop/me'));
      expect(request.hostname, label(c)).toBe(new URL(base).hostname);
      if (c.host !== null) expect(request.hostname, label(c)).toBe(c.host);
    }
  });

  it('a refused address gives no base, so nothing is sent to it', () => {
    for (const c of cases.filter((item) => item.refused !== undefined)) expect(serviceBase(c.input), label(c)).toBe('');
  });
});
