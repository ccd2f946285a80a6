// The Win32 window of the real program under Wine: its size and minimum in logical pixels, its own resize
// borders, the four window operations the page's title bar uses, and the close handshake with the page.

import test from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { setTimeout as sleep } from 'node:timers/promises';

import { waitFor, windowsWorld } from './lib/harness.mjs';

const run = promisify(execFile);

// The codes of WM_NCHITTEST.
const HT = { CLIENT: 1, LEFT: 10, RIGHT: 11, TOP: 12, TOPLEFT: 13, BOTTOM: 15, BOTTOMLEFT: 16, BOTTOMRIGHT: 17 };

const size = (info) => [info.rect[2] - info.rect[0], info.rect[3] - info.rect[1]];

async function shownWindow(world) {
  return waitFor('the program window', async () => {
    const info = await world.probe.window();
    return info.found && info.visible && info;
  });
}

async function mouse(world, ...steps) {
  for (const step of steps) {
    await run('xdotool', step, { env: { ...process.env, DISPLAY: world.display }, timeout: 10_000 });
    await sleep(60);
  }
}

test('the window opens at 1420 x 920 and keeps at least 1100 x 700, with resize borders of its own', async (t) => {
  const world = await windowsWorld(t);
  const program = await world.start();
  const info = await shownWindow(world);
  assert.equal(info.title, 'Velkor Desktop');
  assert.equal(info.dpi, 96);
  assert.deepEqual(size(info), [1420, 920]);
  assert.deepEqual(info.client, [1420, 920], 'no frame: the page has the whole window');
  assert.equal(info.foreground, true, 'focused at start');

  // The borders resize, the rest is the page's; the page's own title bar drags through the bridge.
  const [left, top, right, bottom] = info.rect;
  const middle = [(left + right) >> 1, (top + bottom) >> 1];
  const hits = [
    [left, middle[1], HT.LEFT],
    [right - 1, middle[1], HT.RIGHT],
    [middle[0], top, HT.TOP],
    [middle[0], bottom - 1, HT.BOTTOM],
    [left, top, HT.TOPLEFT],
    [left, bottom - 1, HT.BOTTOMLEFT],
    [right - 1, bottom - 1, HT.BOTTOMRIGHT],
    [left + 40, middle[1], HT.CLIENT],
    [middle[0], top + 20, HT.CLIENT],
  ];
  for (const [x, y, expected] of hits) {
    assert.equal((await world.probe.ask(`hit ${x} ${y}`)).hit, expected, `hit test at ${x - left},${y - top}`);
  }

  // A smaller size asked of the window stops at the minimum, and so does a user dragging the right border.
  assert.deepEqual(size(await world.probe.ask('size 500 400')), [1100, 700]);
  await world.probe.ask('size 1420 920');
  await mouse(
    world,
    ['mousemove', String(right - 1), String(middle[1])],
    ['mousedown', '1'],
    ...[1, 2, 3, 4, 5, 6, 7, 8].map((i) => ['mousemove', String(right - 1 - i * 80), String(middle[1])]),
    ['mouseup', '1'],
  );
  assert.deepEqual(size(await world.probe.window()), [1100, 920]);

  // Maximised, the edges are the page's and the page's whole area stays on the screen.
  assert.deepEqual(await program.page.window('toggleMaximize'), { value: null });
  const maximized = await waitFor('the window maximised', async () => {
    const now = await world.probe.window();
    return now.zoomed && now;
  });
  assert.deepEqual(maximized.client, [2560, 1600]);
  assert.equal((await world.probe.ask(`hit ${maximized.rect[0] + 5} 800`)).hit, HT.CLIENT);
});

test('at 144 DPI the same logical sizes take one and a half times the pixels', async (t) => {
  const world = await windowsWorld(t);
  // The display's DPI, as Windows' display settings set it, which a session reads as it starts; put back
  // before the test ends, for the tests after it.
  const key = 'HKCU\\Control Panel\\Desktop';
  await world.wine(['reg', 'add', key, '/v', 'LogPixels', '/t', 'REG_DWORD', '/d', '144', '/f']);
  try {
    await world.newSession();
    await world.start();
    const info = await shownWindow(world);
    assert.equal(info.dpi, 144);
    assert.deepEqual(size(info), [2130, 1380]);
    assert.deepEqual(size(await world.probe.ask('size 800 600')), [1650, 1050]);
  } finally {
    await world.newSession();
    await world.wine(['reg', 'delete', key, '/v', 'LogPixels', '/f']);
  }
});

test('the title bar operations act on the window and the page reads its state', async (t) => {
  const world = await windowsWorld(t);
  const { page, exited } = await world.start();
  const first = await shownWindow(world);

  assert.deepEqual(await page.window('isMaximized'), { value: false });
  await page.window('toggleMaximize');
  await waitFor('maximised', async () => (await world.probe.window()).zoomed);
  assert.deepEqual(await page.window('isMaximized'), { value: true });
  await page.window('toggleMaximize');
  // Wine clears the state before it moves the window back: the restore is done at the window's own size.
  await waitFor('restored at 1420 x 920', async () => {
    const info = await world.probe.window();
    return !info.zoomed && size(info).join(' x ') === '1420 x 920';
  });

  // A drag region's press starts the system's move, which follows the button until it goes up.
  await mouse(world, ['mousemove', '600', '400'], ['mousedown', '1']);
  assert.deepEqual(await page.window('startDragging'), { value: null });
  await sleep(300);
  await mouse(world, ...[1, 2, 3, 4, 5].map((i) => ['mousemove', String(600 + i * 40), String(400 + i * 20)]), [
    'mouseup',
    '1',
  ]);
  const moved = await world.probe.window();
  assert.deepEqual(
    [moved.rect[0] - first.rect[0], moved.rect[1] - first.rect[1]],
    [200, 100],
    'the window moved with the pointer',
  );
  // Without a press held, a late request starts nothing.
  await page.window('startDragging');
  await mouse(world, ['mousemove', '100', '100']);
  assert.deepEqual((await world.probe.window()).rect, moved.rect);

  await page.window('minimize');
  await waitFor('minimised', async () => (await world.probe.window()).iconic);

  assert.deepEqual(await page.window('close'), { value: null });
  const end = await exited;
  assert.equal(end.code, 0, end.stderr);
  assert.equal((await world.probe.window()).found, false);
});

test('a close from outside the page waits for a page that listens, which then closes the window itself', async (t) => {
  const world = await windowsWorld(t);
  const { page, exited } = await world.start();
  await shownWindow(world);
  assert.equal(typeof (await page.listen('velkor://close-requested')).value, 'number');

  await world.probe.ask('close');
  await waitFor('the close request', () => page.eventsNamed('velkor://close-requested').length === 1);
  assert.deepEqual(page.eventsNamed('velkor://close-requested')[0].payload, null);
  await sleep(500);
  assert.equal((await world.probe.window()).found, true, 'the window waits for the page');
  // A second request while the page saves asks nothing more.
  await world.probe.ask('close');
  await sleep(300);
  assert.equal(page.eventsNamed('velkor://close-requested').length, 1);

  await page.window('close');
  assert.equal((await exited).code, 0);
});

test('a close from outside closes at once when the page does not listen', async (t) => {
  const world = await windowsWorld(t);
  const { exited } = await world.start();
  await shownWindow(world);
  await world.probe.ask('close');
  assert.equal((await exited).code, 0);
});
