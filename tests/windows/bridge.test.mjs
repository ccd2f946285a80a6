// The bridge of the real program under Wine, end to end through the tests' page view: the page script it
// injects, requests routed to the command layer and answered once each, a mod of several megabytes written to
// disk and read back whole, and events reaching the page before the answer they precede.

import test from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

import { waitFor, windowsPath, windowsWorld } from './lib/harness.mjs';

// Texts that tend to be lost between a page and native code: a NUL, the line and paragraph separators,
// characters of two, three and four UTF-8 bytes, quotes, backslashes and a closing script tag.
const TRICKY = 'nul:\u0000 sep:\u2028\u2029 ação 日本 🎉 "q" \\ </script> end';

async function started(t) {
  const world = await windowsWorld(t);
  const program = await world.start();
  await waitFor('the program window', async () => (await world.probe.window()).visible);
  return { world, page: program.page };
}

test('the page gets the Windows page script and its requests reach the command layer', async (t) => {
  const { world, page } = await started(t);
  // What the view injects: the bridge's globals, naming this platform, the version and the data folder.
  assert.match(page.script, /__VELKOR_IPC__/);
  assert.match(page.script, /platform: 'windows'/);
  assert.match(page.script, /version: "0\.6\.4"/);
  const [, shown] = page.script.match(/dataFolder: (".*?"),/);
  assert.match(JSON.parse(shown), /^C:\\users\\[^\\]+\\AppData\\Local\\VelkorAI$/, 'under LOCALAPPDATA');

  assert.deepEqual(await page.invoke('get_capabilities'), {
    value: { localBuild: true, platform: 'windows', updater: true },
  });
  assert.deepEqual(await page.invoke('Get_capabilities'), { error: 'Command Get_capabilities not found' });
  assert.deepEqual(await page.invoke('state_store_read'), {
    error: 'invalid args `key` for command `state_store_read`: command state_store_read missing required key key',
  });

  // Calls made together are each answered once, under their own id.
  const keys = Array.from({ length: 40 }, (_, i) => `chave-${i}`);
  const written = await Promise.all(
    keys.map((key) => page.invoke('state_store_write', { payload: { key, value: `${key} ${TRICKY}` } })),
  );
  assert.ok(
    written.every((answer) => answer.value === true),
    JSON.stringify(written.slice(0, 3)),
  );
  const read = await Promise.all(keys.map((key) => page.invoke('state_store_read', { key })));
  assert.deepEqual(
    read.map((answer) => answer.value),
    keys.map((key) => `${key} ${TRICKY}`),
  );
});

test('a mod of several megabytes crosses both ways whole', async (t) => {
  const { world, page } = await started(t);
  const folder = path.join(world.home, 'grande');
  const filler = 'abcdefghij'.repeat(10_000);
  const files = Array.from({ length: 48 }, (_, i) => ({
    path: `src/main/java/com/example/big/Part${i}.java`,
    content: `// ${i} ${TRICKY}\n${filler}\n${TRICKY}\n`,
  }));
  const mod = { name: 'Grande', modid: 'grande', description: TRICKY, files };
  assert.ok(JSON.stringify(mod).length > 4_000_000);

  const created = await page.invoke('project_create', {
    payload: {
      mode: 'exact',
      basePath: windowsPath(folder),
      version: '1.21.1',
      loader: 'Fabric',
      prompt: TRICKY,
      projectName: 'Grande',
      projectNameMode: 'linked',
      mod,
    },
  });
  assert.equal(created.error, undefined, created.error);
  assert.equal(created.value.projectPath, windowsPath(folder));

  const onDisk = await readFile(path.join(folder, 'src/main/java/com/example/big/Part47.java'), 'utf8');
  assert.equal(onDisk, files[47].content);

  const opened = await page.invoke('project_open', { payload: { path: windowsPath(folder) } });
  assert.equal(opened.error, undefined, opened.error);
  const byPath = new Map(opened.value.mod.files.map((file) => [file.path, file.content]));
  for (const file of files) assert.equal(byPath.get(file.path), file.content, file.path);
  assert.equal(opened.value.prompt, TRICKY.trim());
});

test('a build refused before it starts sends its queue event before its answer', async (t) => {
  const { page } = await started(t);
  assert.equal(typeof (await page.listen('velkor://build-progress')).value, 'number');
  const mod = {
    name: 'Fuga',
    modid: 'fuga',
    description: '',
    files: [{ path: '../fora.txt', content: 'x' }],
  };
  const answer = await page.invoke('build_jar', { payload: { mod, version: '1.21.1', loader: 'Fabric' } });
  assert.equal(answer.value.success, false, JSON.stringify(answer));
  assert.match(answer.value.error.code, /^JAR_BUILD_/);
  const progress = page.eventsNamed('velkor://build-progress');
  assert.ok(progress.length >= 1, 'a progress event was sent');
  assert.equal(progress[0].payload.phase, 'queue');
  const order = page.received.map((m) => (m.kind === 'event' ? m.event : m.id));
  assert.ok(order.indexOf('velkor://build-progress') < order.indexOf(answer.id), JSON.stringify(order));
});

test('a page whose process ended is started again, told so, and the new page is answered', async (t) => {
  const { page } = await started(t);
  assert.match(page.script, /pageRestarted: false/);
  assert.ok('value' in (await page.listen('velkor://close-requested')));
  const script = await page.endProcess();
  assert.match(script, /__VELKOR_IPC__/);
  assert.match(script, /pageRestarted: true/);
  assert.deepEqual(await page.invoke('get_capabilities'), {
    value: { localBuild: true, platform: 'windows', updater: true },
  });
});
