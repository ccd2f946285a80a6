// Times the page's pre-validation on a large mod: 2,000 files, about 50 MB (Java sources, Base64 textures,
// models, recipes and language files over the Fabric 1.21.11 scaffold). The target is a median under 100 ms;
// the ratio against one JSON.stringify of the same mod is printed beside it.
// Usage: node scripts/bench-prevalidate.mjs [--check]   (--check exits 1 when the median misses the target)
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import { runnerImport } from 'vite';

const TARGET_MS = 100;
const RUNS = 15;

const root = fileURLToPath(new URL('..', import.meta.url));
const load = async (path) => (await runnerImport(path, { root, configFile: false, logLevel: 'silent' })).module;
const { prevalidateBuild } = await load('/src/mod/checks/prevalidation.ts');
const { scaffoldModProject } = await load('/src/mod/scaffold.ts');

/** Deterministic filler, so every run measures the same mod. */
function seededText(seed, length, alphabet) {
  let state = seed >>> 0 || 1;
  const codes = new Uint8Array(length);
  for (let i = 0; i < length; i += 1) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    codes[i] = alphabet.charCodeAt((state >>> 8) % alphabet.length);
  }
  return Buffer.from(codes).toString('latin1');
}

const BASE64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

function javaSource(index) {
  const lines = [
    `package com.user.big_mod.content.group${index % 40};`,
    '',
    'import net.minecraft.world.item.Item;',
    'import net.minecraft.resources.ResourceLocation;',
    '',
    `public final class Content${index} {`,
  ];
  for (let i = 0; lines.join('\n').length < 10_000; i += 1) {
    lines.push(`    public static final Item ITEM_${i} = new Item(new Item.Properties().stacksTo(${(i % 64) + 1}));`);
    lines.push(`    // ${seededText(index * 1000 + i, 60, 'abcdefghij klmnopqrstuvwxyz')}`);
  }
  lines.push(`    private Content${index}() {}`, '}', '');
  return lines.join('\n');
}

function makeMod() {
  const mod = scaffoldModProject({ name: 'Big Mod' }, '1.21.11', 'Fabric');
  const files = [...mod.files];
  for (let i = 0; i < 1100; i += 1) {
    files.push({
      path: `src/main/java/com/user/big_mod/content/group${i % 40}/Content${i}.java`,
      content: javaSource(i),
    });
  }
  for (let i = 0; i < 700; i += 1) {
    files.push({
      path: `src/main/resources/assets/big_mod/textures/item/texture_${i}.png`,
      content: 'iVBORw0KGgoAAAANSUhEUgAA' + seededText(i + 7, 55_000, BASE64),
    });
  }
  for (let i = 0; i < 140; i += 1) {
    files.push({
      path: `src/main/resources/assets/big_mod/models/item/texture_${i}.json`,
      content: JSON.stringify({ parent: 'item/generated', textures: { layer0: `big_mod:item/texture_${i}` } }, null, 2),
    });
  }
  for (let i = 0; files.length < 2000; i += 1) {
    files.push({
      path: `src/main/resources/data/big_mod/recipe/recipe_${i}.json`,
      content: JSON.stringify(
        {
          type: 'minecraft:crafting_shaped',
          pattern: ['AA', 'AA'],
          key: { A: 'minecraft:stick' },
          result: { id: `big_mod:texture_${i}`, count: 1 },
        },
        null,
        2,
      ),
    });
  }
  return { ...mod, files };
}

const mod = makeMod();
const bytes = mod.files.reduce((sum, file) => sum + file.content.length, 0);
const input = { mod, requestedVersion: '1.21.11', requestedLoader: 'Fabric' };

let result;
for (let i = 0; i < 3; i += 1) result = prevalidateBuild(input);
const times = [];
for (let i = 0; i < RUNS; i += 1) {
  const start = performance.now();
  result = prevalidateBuild(input);
  times.push(performance.now() - start);
}
times.sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];

// The floor it is set against: one JSON.stringify of the same mod, which every save of it pays anyway.
const floors = [];
for (let i = 0; i < RUNS; i += 1) {
  const start = performance.now();
  JSON.stringify(mod);
  floors.push(performance.now() - start);
}
floors.sort((a, b) => a - b);
const floor = floors[Math.floor(floors.length / 2)];

console.log(
  `prevalidateBuild: ${mod.files.length} files, ${(bytes / 1e6).toFixed(1)} MB, ${result.issues.length} issue(s): ` +
    `median ${median.toFixed(1)} ms, best ${times[0].toFixed(1)} ms, worst ${times.at(-1).toFixed(1)} ms ` +
    `(target < ${TARGET_MS} ms: ${median < TARGET_MS ? 'met' : 'MISSED'})`,
);
console.log(
  `ratio against one JSON.stringify of the mod (median ${floor.toFixed(1)} ms): ${(median / floor).toFixed(2)}`,
);
if (process.argv.includes('--check') && median >= TARGET_MS) process.exit(1);
