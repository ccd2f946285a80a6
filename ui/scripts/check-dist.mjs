#!/usr/bin/env node
// Checks that dist holds exactly the files the program embeds: the fixed list plus one page
// script and one stylesheet under assets/.
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const FIXED_FILES = [
  'index.html',
  'icon.svg',
  'favicon.ico',
  'apple-icon.png',
  'icon-light-32x32.png',
  'icon-dark-32x32.png',
  'velkor-logo.png',
  'velkor-logo.svg',
  'placeholder.svg',
  'placeholder.jpg',
  'placeholder-logo.png',
  'placeholder-logo.svg',
  'placeholder-user.jpg',
];

async function listFiles(root, dir = '') {
  const entries = await readdir(path.join(root, dir), { withFileTypes: true });
  const files = [];
  for (const entry of entries) {
    const rel = dir ? `${dir}/${entry.name}` : entry.name;
    if (entry.isDirectory()) files.push(...(await listFiles(root, rel)));
    else files.push(rel);
  }
  return files;
}

/** Returns the list of problems found in a dist folder; empty when it is as expected. */
export async function checkDist(distDir) {
  const problems = [];
  let files;
  try {
    files = await listFiles(distDir);
  } catch (error) {
    return [`cannot read ${distDir}: ${error.message}`];
  }
  const present = new Set(files);
  for (const name of FIXED_FILES) {
    if (!present.has(name)) problems.push(`missing: ${name}`);
  }
  const scripts = files.filter((f) => /^assets\/[^/]+\.js$/.test(f));
  const styles = files.filter((f) => /^assets\/[^/]+\.css$/.test(f));
  if (scripts.length !== 1) problems.push(`expected one page script under assets/, found ${scripts.length}`);
  if (styles.length !== 1) problems.push(`expected one stylesheet under assets/, found ${styles.length}`);
  const allowed = new Set([...FIXED_FILES, ...scripts, ...styles]);
  for (const name of files) {
    if (!allowed.has(name)) problems.push(`unexpected: ${name}`);
  }
  if (present.has('icon-light-32x32.png') && present.has('icon-dark-32x32.png')) {
    const [light, dark] = await Promise.all([
      readFile(path.join(distDir, 'icon-light-32x32.png')),
      readFile(path.join(distDir, 'icon-dark-32x32.png')),
    ]);
    if (!light.equals(dark)) problems.push('icon-light-32x32.png and icon-dark-32x32.png differ');
  }
  if (present.has('index.html') && scripts.length === 1 && styles.length === 1) {
    const html = await readFile(path.join(distDir, 'index.html'), 'utf8');
    for (const asset of [scripts[0], styles[0]]) {
      if (!html.includes(asset)) problems.push(`index.html does not reference ${asset}`);
    }
  }
  return problems;
}

const invokedDirectly = process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url);
if (invokedDirectly) {
  const distDir = path.resolve(
    process.argv[2] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'dist'),
  );
  const problems = await checkDist(distDir);
  if (problems.length > 0) {
    for (const problem of problems) console.error(`check:dist: ${problem}`);
    process.exit(1);
  }
  console.log(`check:dist: ${distDir} holds the ${FIXED_FILES.length + 2} expected files`);
}
