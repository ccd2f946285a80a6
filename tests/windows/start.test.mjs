// Starting the real program under Wine: a second start brings the first one's window back and hands over
// its velkor:// link, and a start that cannot make its window tells the user in a box and ends with 101.

import test from 'node:test';
import assert from 'node:assert/strict';

import { waitFor, windowsWorld } from './lib/harness.mjs';

const CALLBACK = 'velkor://auth/callback?code=abc123&state=xyz';

test('a second start shows, restores and focuses the first window and hands over its link', async (t) => {
  const world = await windowsWorld(t);
  const { page } = await world.start();
  await waitFor('the program window', async () => (await world.probe.window()).visible);
  assert.equal(typeof (await page.listen('velkor://oauth-callback')).value, 'number');

  await world.probe.ask('minimize');
  await waitFor('minimised', async () => (await world.probe.window()).iconic);

  const second = world.second([CALLBACK]);
  const end = await second.exited;
  assert.equal(end.code, 0, `the second start hands over and ends: ${end.stderr}`);

  // Wine clears the minimised state before it moves the window back: back in front at its own size.
  await waitFor('the window back in front at 1420 x 920', async () => {
    const info = await world.probe.window();
    const [width, height] = [info.rect[2] - info.rect[0], info.rect[3] - info.rect[1]];
    return info.visible && !info.iconic && info.foreground && width === 1420 && height === 920;
  });

  // The link arrives through the deep-link event and through the second start's own arguments.
  await waitFor('the callbacks', () => page.eventsNamed('velkor://oauth-callback').length === 2);
  assert.deepEqual(
    page.eventsNamed('velkor://oauth-callback').map((e) => e.payload),
    [CALLBACK, CALLBACK],
  );
  assert.deepEqual(await page.invoke('auth_consume_pending_oauth_callback'), { value: CALLBACK });

  // A second start without a link only brings the window back.
  await world.probe.ask('minimize');
  await waitFor('minimised again', async () => (await world.probe.window()).iconic);
  assert.equal((await world.second([]).exited).code, 0);
  await waitFor('restored again', async () => !(await world.probe.window()).iconic);
  assert.equal(page.eventsNamed('velkor://oauth-callback').length, 2);
});

test('the program built without a web view says so in a box and ends with 101', async (t) => {
  const world = await windowsWorld(t);
  const { exited } = await world.start([], { page: false });
  const text =
    'erro ao iniciar app desktop: a visualização web (WebView2) não foi incluída nesta compilação do programa';

  const box = await world.probe.dialog('Velkor Desktop');
  assert.equal(box.controls.find((c) => c.id === 65535)?.text, text);
  assert.equal((await world.probe.window()).found, false, 'no window opened');
  let ended = false;
  exited.then(() => (ended = true));
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.equal(ended, false, 'the program waits for the user to read the box');

  await world.probe.press(box, 1);
  const end = await exited;
  assert.equal(end.code, 101);
  assert.equal(end.stderr, `${text}\n`, 'and the error stream has the same text');
});
