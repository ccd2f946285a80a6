import test from 'node:test';
import assert from 'node:assert/strict';
import { copyFile, mkdtemp, readFile, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';

import { harnessSettings, resolved, startProgram, webProcesses } from './lib/program.mjs';

// Texts that tend to be lost between a web page and native code: a NUL, the line and paragraph separators
// (line ends in JS source, not in JSON), characters of two, three and four UTF-8 bytes, quotes and
// backslashes, and lone surrogates, which have no UTF-8 form and arrive as U+FFFD.
const TRICKY = 'nul:\u0000 sep:\u2028\u2029 ação 日本 🎉 "q" \\ </script> \ud800 \udfff end';
const TRICKY_STORED = TRICKY.replace('\ud800', '\ufffd').replace('\udfff', '\ufffd');

// Creates and saves a mod of several megabytes with every kind of text in `program`'s page, and checks what
// the page got back and what reached the disk, and whether the requests went in pieces (through the
// extension's memory file) as `pieced` says.
async function crossesWhole(program, pieced) {
  const projectPath = path.join(program.dirs.work, 'grande');

  // The mod is made and compared in the page, so that only a summary passes through the driver.
  const summary = resolved(
    await program.call(
      async (folder, tricky, stored) => {
        const filler = 'abcdefghij'.repeat(10_000);
        const files = (text) =>
          Array.from({ length: 48 }, (_, i) => ({
            path: `src/main/java/com/example/big/Part${i}.java`,
            content: `// ${i} ${text}\n${filler}\n${text}\n`,
          }));
        const mod = (text) => ({ name: `Grande ${text}`, modid: 'grande', description: text, files: files(text) });
        let pieces = 0;
        const countPiece = () => { pieces += 1; };
        window.addEventListener('velkor-ipc-piece', countPiece, true);
        const args = {
          mode: 'exact',
          basePath: folder,
          version: '1.21.1',
          loader: 'Fabric',
          prompt: tricky,
          projectName: 'Grande',
          projectNameMode: 'linked',
        };
        const created = await window.velkorDesktop.workspace.create({ ...args, mod: mod(tricky) });
        const saved = await window.velkorDesktop.workspace.save({
          ...args,
          path: folder,
          lastBuildStatus: null,
          mod: mod(`${tricky} 2`),
        });
        window.removeEventListener('velkor-ipc-piece', countPiece, true);
        const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
        return {
          pieces,
          requestChars: JSON.stringify(mod(tricky)).length,
          answerChars: JSON.stringify(saved).length,
          createdMod: same(created.mod, mod(stored)),
          savedMod: same(saved.mod, mod(`${stored} 2`)),
          prompt: saved.prompt,
          first: saved.mod.files[0].content.slice(0, 80),
        };
      },
      projectPath,
      TRICKY,
      TRICKY_STORED,
    ),
  );
  assert.ok(summary.requestChars > 4_000_000 && summary.answerChars > 4_000_000, JSON.stringify(summary));
  assert.equal(summary.first, `// 0 ${TRICKY_STORED} 2\n${'abcdefghij'.repeat(10_000)}`.slice(0, 80));
  assert.equal(summary.createdMod, true, 'the created mod is answered as sent');
  assert.equal(summary.savedMod, true, 'the saved mod is answered as sent');
  assert.equal(summary.prompt, TRICKY_STORED.trim());
  // Pieces of about a million characters: the two requests of over four million each go in several.
  if (pieced) assert.ok(summary.pieces >= 6, JSON.stringify(summary));
  else assert.equal(summary.pieces, 0);

  // On disk each text is whole too.
  const onDisk = await readFile(path.join(projectPath, 'src/main/java/com/example/big/Part47.java'), 'utf8');
  assert.ok(onDisk.startsWith(`// 47 ${TRICKY_STORED} 2\n`), JSON.stringify(onDisk.slice(0, 80)));
  assert.ok(onDisk.endsWith(`\n${TRICKY_STORED} 2\n`));
}

test('a mod of several megabytes crosses both ways whole, with every kind of text', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
  // The web process has the extension built beside the program.
  const extension = path.join(path.dirname(harnessSettings().binary), 'web-extensions', 'libvelkor-bridge.so');
  const pages = await webProcesses(await program.programPid());
  assert.ok(pages.length > 0 && pages.every((page) => page.extension === extension), JSON.stringify(pages));
  await crossesWhole(program, true);
});

test('without its web-process extension the bridge keeps to the script channels, whole', async (t) => {
  // The program alone in a folder of its own, with no extension beside it or below an install.
  const alone = await mkdtemp(path.join(os.tmpdir(), 'velkor-alone-'));
  t.after(() => rm(alone, { recursive: true, force: true }));
  const binary = path.join(alone, 'velkor-desktop');
  await copyFile(harnessSettings().binary, binary);
  const program = await startProgram(t, { binary });
  await program.waitForBridge();
  const pages = await webProcesses(await program.programPid());
  assert.ok(pages.length > 0 && pages.every((page) => page.extension === null), JSON.stringify(pages));
  await crossesWhole(program, false);
});

test('a failure text holding a NUL reaches the page whole', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
  const rejection = resolved(
    await program.call(async (folder) => {
      try {
        await window.velkorDesktop.workspace.create({
          mode: 'exact',
          basePath: folder,
          version: '1.21.1',
          loader: 'Fabric',
          mod: { name: 'X', modid: 'x', description: '', files: [{ path: 'a\u0000b.txt', content: 'x' }] },
        });
        return null;
      } catch (error) {
        return String(error);
      }
    }, path.join(program.dirs.work, 'nul')),
  );
  assert.equal(rejection, 'Caminho inseguro detectado: a\u0000b.txt');
});

test('a create and a save whose payload, mod and files are arrays of values answer the project with its files', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
  const folder = path.join(program.dirs.work, 'valores');
  const answered = resolved(
    await program.call(async (basePath) => {
      // The records' declaration order: the create payload's ten values, the save's, the mod's four, a file's two.
      const mod = (text) => ['Valores', 'valores', 'em valores', [['README.md', `# ${text}\n`], { path: 'b.txt', content: text }]];
      const created = await window.velkorDesktop.workspace.create(
        ['exact', basePath, null, '1.21.1', 'Fabric', '', null, 'Valores', 'linked', mod('um')],
      );
      const saved = await window.velkorDesktop.workspace.save(
        [basePath, '1.21.1', 'Fabric', 'o pedido', null, null, null, 'Valores', 'linked', mod('dois')],
      );
      return { created: created.mod, saved: saved.mod, prompt: saved.prompt, path: saved.projectPath };
    }, folder),
  );
  const heading = { name: 'Valores', modid: 'valores', description: 'em valores' };
  const files = (text) => [
    { path: 'README.md', content: `# ${text}\n` },
    { path: 'b.txt', content: text },
  ];
  assert.deepEqual(answered.created, { ...heading, files: files('um') });
  assert.deepEqual(answered.saved, { ...heading, files: files('dois') });
  assert.equal(answered.prompt, 'o pedido');
  assert.equal(await readFile(path.join(answered.path, 'README.md'), 'utf8'), '# dois\n');
  assert.equal(await readFile(path.join(answered.path, 'b.txt'), 'utf8'), 'dois');
});

test('stray begins, pieces and ends sent during a real save are refused, and the save settles with its files written', async (t) => {
  const program = await startProgram(t);
  await program.waitForBridge();
  const folder = path.join(program.dirs.work, 'estrangeiros');
  const seen = resolved(
    await program.call(async (basePath) => {
      const filler = 'abcdefghij'.repeat(100_000);
      const mod = (n) => ({
        name: 'Estrangeiros',
        modid: 'estrangeiros',
        description: 'x',
        files: Array.from({ length: 8 }, (_, i) => ({ path: `src/Part${i}.java`, content: `// ${n} ${i}\n${filler}` })),
      });
      const args = { mode: 'exact', basePath, version: '1.21.1', loader: 'Fabric', mod: mod(1) };
      await window.velkorDesktop.workspace.create(args);
      // What the page's own scripts could dispatch: each answers whether it was taken (not cancelled).
      const stray = (name, detail) => document.dispatchEvent(new CustomEvent(name, { detail, cancelable: true }));
      const refusals = {};
      let real = null;
      let timer = null;
      const onPiece = (event) => {
        if (real !== null || typeof event.detail !== 'string') return;
        real = event.detail.slice(0, event.detail.indexOf(':'));
        // In the middle of the save: a begin as the page's scripts could send it (no id, the save's own id, a
        // new one), pieces and ends that fit no request, and, between pieces, more begins from a timer.
        refusals.beginWithoutId = !stray('velkor-ipc-begin');
        refusals.beginOfTheSavesId = !stray('velkor-ipc-begin', real);
        refusals.pieceOfAnUnknownId = !stray('velkor-ipc-piece', 'nadaaqui:1:{');
        refusals.pieceOutOfOrder = !stray('velkor-ipc-piece', `${real}:9:{`);
        refusals.endOfAnUnknownId = !stray('velkor-ipc-end', 'nadaaqui:2:}');
        refusals.newBeginTaken = stray('velkor-ipc-begin', 'outro1');
        timer = setInterval(() => stray('velkor-ipc-begin'), 1);
      };
      document.addEventListener('velkor-ipc-piece', onPiece);
      const saved = await window.velkorDesktop.workspace.save({
        path: basePath,
        version: '1.21.1',
        loader: 'Fabric',
        mod: mod(2),
      });
      clearInterval(timer);
      document.removeEventListener('velkor-ipc-piece', onPiece);
      refusals.pieceAfterTheEnd = !stray('velkor-ipc-piece', `${real}:99:x`);
      return { refusals, files: saved.mod.files.length, pieced: real !== null };
    }, folder),
  );
  assert.equal(seen.pieced, true, 'the save went in pieces');
  assert.deepEqual(seen.refusals, {
    beginWithoutId: true,
    beginOfTheSavesId: true,
    pieceOfAnUnknownId: true,
    pieceOutOfOrder: true,
    endOfAnUnknownId: true,
    newBeginTaken: true,
    pieceAfterTheEnd: true,
  });
  assert.equal(seen.files, 8);
  for (const i of [0, 7]) {
    const text = await readFile(path.join(folder, `src/Part${i}.java`), 'utf8');
    assert.ok(text.startsWith(`// 2 ${i}\n`) && text.length === `// 2 ${i}\n`.length + 1_000_000, text.slice(0, 40));
  }
});
