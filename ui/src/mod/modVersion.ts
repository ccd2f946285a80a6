// The mod's own version number written where its build reads it: `mod_version` in gradle.properties (the
// jar's name and the metadata's expanded "${version}" come from it), or a version the build script or the
// metadata file spells out itself.
import type { GeneratedModPayload } from '../bridge/records';
import { hasGradleProperty, setGradleProperty } from './gradleProperties';

export interface VersionedMod<T extends GeneratedModPayload> {
  /** The mod with the number written; the same object when nothing was written. */
  mod: T;
  /** The files that now carry the number. */
  written: string[];
  /** Why nothing was written, when nothing was. */
  unwritten: string | null;
}

/** A number a properties line, a Groovy string and a TOML string all hold as it is. */
const WRITABLE = /^[0-9A-Za-z][0-9A-Za-z.+_-]*$/;

const slash = (path: string) => String(path ?? '').replace(/\\/g, '/');
const isRoot = (path: string, ...names: string[]) => names.includes(slash(path).toLowerCase());

// A literal version in each place that may spell one: the script's own `version = '1.0.0'` (at the start of a
// line, so not one inside a block), fabric.mod.json's "version", a mods.toml's `version="1.0.0"`. A value
// that reads a property ("${version}", project.mod_version) has no quotes around a plain number and stays.
const LITERALS: readonly [(path: string) => boolean, RegExp][] = [
  [(path) => isRoot(path, 'build.gradle', 'build.gradle.kts'), /^(version\s*=\s*)(["'])[^"'$\n]*\2/m],
  [(path) => slash(path).toLowerCase().endsWith('fabric.mod.json'), /("version"\s*:\s*)(")[^"$\n]*"/],
  [(path) => /(^|\/)(neoforge\.)?mods\.toml$/i.test(slash(path)), /^(\s*version\s*=\s*)(")[^"$\n]*"/m],
];

export function withModVersion<T extends GeneratedModPayload>(mod: T, version: string): VersionedMod<T> {
  const number = String(version ?? '').trim();
  if (!WRITABLE.test(number)) {
    return { mod, written: [], unwritten: 'o número tem espaços, aspas ou outros sinais que o build não lê' };
  }
  const readsModVersion = mod.files.some(
    (file) => isRoot(file.path, 'build.gradle', 'build.gradle.kts') && /\bmod_version\b/.test(file.content),
  );
  const written: string[] = [];
  let changed = false;
  const files = mod.files.map((file) => {
    let content = file.content;
    let place = false;
    if (isRoot(file.path, 'gradle.properties') && (hasGradleProperty(content, 'mod_version') || readsModVersion)) {
      content = setGradleProperty(content, 'mod_version', number);
      place = true;
    }
    for (const [applies, literal] of LITERALS) {
      if (!applies(file.path) || !literal.test(content)) continue;
      content = content.replace(literal, (_all, head: string, quote: string) => `${head}${quote}${number}${quote}`);
      place = true;
    }
    if (place) written.push(file.path);
    if (content === file.content) return file;
    changed = true;
    return { ...file, content };
  });
  if (written.length === 0) {
    return {
      mod,
      written,
      unwritten:
        'o projeto não tem mod_version em gradle.properties nem uma versão escrita no build.gradle ou nos metadados',
    };
  }
  return { mod: changed ? { ...mod, files, timestamp: Date.now() } : mod, written, unwritten: null };
}
