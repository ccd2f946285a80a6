// @vitest-environment node
import { expect, it } from 'vitest';
import { isOpenableLink } from './links';

it.each<[string | undefined, boolean]>([
  ['http://x', true],
  ['https://x', true],
  ['HTTPS://example.org/a?b#c', true],
  ['mailto:x', true],
  ['javascript:alert(1)', false],
  ['data:text/html,<b>x</b>', false],
  ['file:///etc/passwd', false],
  ['velkor://x', false],
  ['/relative/path', false],
  ['', false],
  [undefined, false],
])('%s opens: %s', (href, openable) => {
  expect(isOpenableLink(href)).toBe(openable);
});
