// What a mod's Gradle build reads, found in its own scripts: the scripts, properties and version catalog Gradle
// itself reads; the source and resource folders of its source sets (the defaults, those the scripts add or set
// with srcDir/srcDirs, the data generators' output folders); and the folders a ProcessResources or Copy task
// expands into the resources (the templates of a mod's metadata). Every check that can refuse a build judges
// only these files; the rest of a project folder (CI workflows, documentation, editor settings) is never read
// by the build and never a reason to refuse it.
import type { ModFilePayload } from '../../bridge/records';

export type BuildRole = 'script' | 'source' | 'resource' | 'template';

export interface BuildReads {
  /** Lower-case paths of the files Gradle reads as build configuration. */
  scripts: ReadonlySet<string>;
  /** Lower-case folders, relative to the project, without a trailing slash. */
  sourceRoots: readonly string[];
  resourceRoots: readonly string[];
  templateRoots: readonly string[];
}

export interface BuildFileRole {
  role: BuildRole;
  /** The folder the file lies in (lower case), '' for a script. */
  root: string;
  /** Its path inside that folder as the jar holds it (letter case kept); for a script, its whole path. */
  inner: string;
}

/** Backslashes as slashes, without a leading "./" or leading slashes. */
export function projectPath(path: string): string {
  return String(path ?? '')
    .replace(/\\/g, '/')
    .replace(/^(?:\.\/|\/)+/, '');
}

// ---------------------------------------------------------------------------------------------------------
// Comments

type CommentStyle = 'c' | 'json' | 'hash' | 'properties' | 'none';

function commentStyleOf(path: string): CommentStyle {
  const lower = path.toLowerCase();
  if (/\.(?:java|kt|kts|gradle|groovy|scala)$/.test(lower)) return 'c';
  if (/\.(?:json|json5|jsonc|mcmeta)$/.test(lower)) return 'json';
  if (lower.endsWith('.properties')) return 'properties';
  if (/\.(?:toml|ya?ml|cfg|ini|conf|mcfunction)$/.test(lower)) return 'hash';
  return 'none';
}

/** The text with every character but the line breaks made a space. */
const blank = (text: string) => (text.includes('\n') ? text.replace(/[^\n]/g, ' ') : ' '.repeat(text.length));

/** The characters that may start a string or a comment in each style. */
const OPENERS: Record<Exclude<CommentStyle, 'none' | 'properties'>, RegExp> = {
  c: /["'/]/g,
  json: /["'/#]/g,
  hash: /["'#]/g,
};

/**
 * The text with its comments blanked out (same length, line breaks kept), by the comment syntax of the file's
 * kind: `//` and `/* *\/` in Java, Kotlin and Gradle scripts; those and `#` in JSON (the game's lenient
 * reading); `#` in TOML, YAML and the like; whole `#` or `!` lines in properties. Strings are kept as they are.
 */
export function withoutComments(path: string, text: string): string {
  const style = commentStyleOf(path);
  const source = String(text ?? '');
  if (style === 'none') return source;
  if (style === 'properties') return source.replace(/^[ \t\f]*[#!][^\n]*/gm, blank);
  const openers = new RegExp(OPENERS[style]);
  const out: string[] = [];
  const length = source.length;
  // The text from `kept` on is not yet in `out`; it is copied in runs up to each string or comment.
  let kept = 0;
  let at = 0;
  while (at < length) {
    openers.lastIndex = at;
    const found = openers.exec(source);
    if (!found) break;
    at = found.index;
    const char = source[at];
    const next = source[at + 1];
    // Strings: triple-quoted ones (Kotlin, Groovy, Java text blocks) first.
    if ((style === 'c' || style === 'hash') && (source.startsWith('"""', at) || source.startsWith("'''", at))) {
      const end = source.indexOf(source.slice(at, at + 3), at + 3);
      at = end < 0 ? length : end + 3;
      continue;
    }
    if (char === '"' || char === "'") {
      let end = at + 1;
      while (end < length && source[end] !== char) {
        if (source[end] === '\\') end += 1;
        else if (source[end] === '\n' && style !== 'json') break;
        end += 1;
      }
      at = Math.min(length, end + (source[end] === char ? 1 : 0));
      continue;
    }
    const lineComment =
      (style !== 'hash' && char === '/' && next === '/') ||
      (style === 'json' && char === '#') ||
      // In TOML and the like a `#` starts a comment at a line's start or after white space.
      (style === 'hash' && char === '#' && (at === 0 || /\s/.test(source[at - 1])));
    if (lineComment) {
      const end = source.indexOf('\n', at);
      const stop = end < 0 ? length : end;
      out.push(source.slice(kept, at), blank(source.slice(at, stop)));
      at = kept = stop;
      continue;
    }
    if (style !== 'hash' && char === '/' && next === '*') {
      const end = source.indexOf('*/', at + 2);
      const stop = end < 0 ? length : end + 2;
      out.push(source.slice(kept, at), blank(source.slice(at, stop)));
      at = kept = stop;
      continue;
    }
    at += 1;
  }
  if (kept === 0) return source;
  out.push(source.slice(kept));
  return out.join('');
}

// ---------------------------------------------------------------------------------------------------------
// Gradle scripts

interface Token {
  kind: 'ident' | 'string' | 'punct' | 'newline';
  text: string;
}

/** Identifiers, strings (their inner text), single punctuation characters and line breaks of a script. */
function tokens(code: string): Token[] {
  const out: Token[] = [];
  let at = 0;
  while (at < code.length) {
    const char = code[at];
    if (char === '\n') {
      out.push({ kind: 'newline', text: '\n' });
      at += 1;
    } else if (/\s/.test(char)) {
      at += 1;
    } else if (/[A-Za-z_$]/.test(char)) {
      const match = /^[A-Za-z_$][\w$]*/.exec(code.slice(at, at + 200))![0];
      out.push({ kind: 'ident', text: match });
      at += match.length;
    } else if (/\d/.test(char)) {
      const match = /^[\w.]+/.exec(code.slice(at, at + 200))![0];
      out.push({ kind: 'punct', text: match });
      at += match.length;
    } else if (code.startsWith('"""', at) || code.startsWith("'''", at)) {
      const quote = code.slice(at, at + 3);
      const end = code.indexOf(quote, at + 3);
      const stop = end < 0 ? code.length : end;
      out.push({ kind: 'string', text: code.slice(at + 3, stop) });
      at = Math.min(code.length, stop + 3);
    } else if (char === '"' || char === "'") {
      let end = at + 1;
      while (end < code.length && code[end] !== char && code[end] !== '\n') end += code[end] === '\\' ? 2 : 1;
      out.push({ kind: 'string', text: code.slice(at + 1, Math.min(end, code.length)) });
      at = code[end] === char ? end + 1 : end;
    } else {
      out.push({ kind: 'punct', text: char });
      at += 1;
    }
  }
  return out;
}

/** A statement's tokens as one text: identifiers and punctuation as written, strings in double quotes. */
function joined(list: readonly Token[]): string {
  return list.map((token) => (token.kind === 'string' ? `"${token.text}"` : token.text)).join(' ');
}

interface ScriptEvent {
  /** srcDir, srcDirs, setSrcDirs or from. */
  name: string;
  /** The heads of the blocks around it (outermost first) and its statement up to it, as one text. */
  context: string;
  /** The block heads alone, innermost last. */
  heads: string[];
  args: Token[];
}

const EVENT_NAMES = new Set(['srcDir', 'srcDirs', 'setSrcDirs', 'from']);
const CONTINUES_AFTER = new Set(['.', ',', '=', '+', '(', '[', ':', '?', '&', '|', '-', '*', '/']);

/** The srcDir and from statements of a script, each with the blocks it stands in and its arguments. */
function scriptEvents(code: string): ScriptEvent[] {
  const list = tokens(code);
  const events: ScriptEvent[] = [];
  const heads: string[] = [];
  let statement: Token[] = [];
  let depth = 0;
  let pending: { event: ScriptEvent; from: number }[] = [];
  const close = () => {
    for (const { event, from } of pending) event.args = statement.slice(from);
    pending = [];
    statement = [];
    depth = 0;
  };
  for (let i = 0; i < list.length; i += 1) {
    const token = list[i];
    if (token.kind === 'newline') {
      const last = statement[statement.length - 1];
      let n = i + 1;
      while (list[n]?.kind === 'newline') n += 1;
      const following = list[n];
      const continues =
        depth > 0 ||
        (last?.kind === 'punct' && CONTINUES_AFTER.has(last.text)) ||
        (following?.kind === 'punct' && (following.text === '.' || following.text === '?'));
      if (!continues) close();
      continue;
    }
    if (token.kind === 'punct') {
      if (token.text === '(' || token.text === '[') depth += 1;
      if ((token.text === ')' || token.text === ']') && depth > 0) depth -= 1;
      if (token.text === ';' && depth === 0) {
        close();
        continue;
      }
      if (token.text === '{') {
        const head = joined(statement);
        close();
        heads.push(head);
        continue;
      }
      if (token.text === '}') {
        close();
        heads.pop();
        continue;
      }
    }
    if (token.kind === 'ident' && EVENT_NAMES.has(token.text)) {
      const event: ScriptEvent = {
        name: token.text,
        context: [...heads, joined(statement)].join(' / '),
        heads: [...heads],
        args: [],
      };
      events.push(event);
      pending.push({ event, from: statement.length + 1 });
    }
    statement.push(token);
  }
  close();
  return events;
}

const PROJECT_DIR_PREFIX =
  /^\$(?:\{(?:project\.)?projectDir\}|projectDir|\{rootDir\}|rootDir|\{rootProject\.projectDir\})\//;

/** A folder named by a script, relative to the project, lower case; none for one outside it or computed. */
function scriptFolder(text: string): string | null {
  let path = text.replace(/\\/g, '/').replace(PROJECT_DIR_PREFIX, '');
  if (path.includes('$') || path.includes('://') || /^(?:[A-Za-z]:)?\//.test(path)) return null;
  path = path.replace(/^(?:\.\/)+/, '').replace(/\/+$/, '');
  if (!path || path.split('/').includes('..')) return null;
  return path.toLowerCase();
}

const SOURCE_KIND = /\b(resources|java|kotlin)\b/g;
const SET_AFTER_SOURCE_SETS =
  /\bsourceSets\b\s*(?:[./]\s*)?(?:(?:named|getByName|maybeCreate|create|register)\s*\(\s*)?(?:\[\s*)?"?(\w+)"?/;
const SET_BY_DELEGATE = /\bval\s+(\w+)\s+by\s+sourceSets\b/;

function sourceSetOf(context: string): string {
  const delegated = SET_BY_DELEGATE.exec(context);
  if (delegated) return delegated[1];
  const named = SET_AFTER_SOURCE_SETS.exec(context);
  if (named && !['named', 'getByName', 'maybeCreate', 'create', 'register', 'getting'].includes(named[1])) {
    return named[1];
  }
  const bare = [...context.matchAll(/\b(main|test|client)\b/g)];
  return bare.length > 0 ? bare[bare.length - 1][1] : 'main';
}

const TASK_TYPES = new Set(['ProcessResources', 'Copy', 'Sync']);
const REGISTERED_TASK = /\btasks\s*\.\s*(?:register|create)\s*(?:<\s*(\w+)\s*>\s*)?\(\s*"([\w.-]+)"\s*(?:,\s*(\w+))?/;
const DECLARED_TASK = /\btask\s+(\w+)\s*\(\s*type\s*:\s*(\w+)/;
const DELEGATED_TASK = /\bval\s+(\w+)\s+by\s+tasks\s*\.\s*(?:registering|creating)\s*\(\s*(\w+)/;
const TASK_VARIABLE = /\b(?:def|var|val)\s+(\w+)\s*(?::[^=]*)?=\s*tasks\b/;
const PROCESS_RESOURCES_BLOCK =
  /\bprocessResources\b|\bwithType\s*(?:<\s*ProcessResources\s*>|\(\s*ProcessResources\b)/;

interface CopyTask {
  names: string[];
}

/** The task a block head declares when it is a ProcessResources, Copy or Sync task, with its names. */
function copyTaskOf(head: string): CopyTask | null {
  const registered = REGISTERED_TASK.exec(head);
  const declared = DECLARED_TASK.exec(head);
  const delegated = DELEGATED_TASK.exec(head);
  let name: string | null = null;
  let type: string | undefined;
  if (registered) [name, type] = [registered[2], registered[1] ?? registered[3]];
  else if (declared) [name, type] = [declared[1], declared[2]];
  else if (delegated) [name, type] = [delegated[1], delegated[2]];
  if (!name || !type || !TASK_TYPES.has(type)) return null;
  const variable = TASK_VARIABLE.exec(head);
  return { names: variable ? [name, variable[1]] : [name] };
}

interface ScriptFacts {
  events: ScriptEvent[];
  code: string;
}

// ---------------------------------------------------------------------------------------------------------
// The build

const ROOT_SCRIPTS = [
  'build.gradle',
  'build.gradle.kts',
  'settings.gradle',
  'settings.gradle.kts',
  'gradle.properties',
  'gradle/libs.versions.toml',
  'gradle/wrapper/gradle-wrapper.properties',
];
/** Folders of data generators' output that mod builds read as resources. */
export const GENERATED_RESOURCE_ROOTS = ['src/main/generated', 'src/generated/resources'];
const APPLIED_SCRIPT = /\bapply\s*\(?\s*from\s*[:=]\s*(?:(?:project\s*\.\s*)?file\s*\(\s*)?(["'])([^"'\n]+)\1/g;

function isGradleScript(path: string): boolean {
  return /\.gradle(?:\.kts)?$/.test(path);
}

function isBuildSrcScript(lower: string): boolean {
  return lower.startsWith('buildsrc/src/main/') || /^buildsrc\/[^/]+\.gradle(?:\.kts)?$/.test(lower);
}

/** What the mod's build reads, from its root project's scripts. */
export function readBuild(files: readonly ModFilePayload[]): BuildReads {
  const byPath = new Map<string, string>();
  for (const file of files) {
    if (!file || typeof file.path !== 'string') continue;
    const path = projectPath(file.path).toLowerCase();
    if (!byPath.has(path)) byPath.set(path, typeof file.content === 'string' ? file.content : '');
  }
  const scripts = new Set(ROOT_SCRIPTS.filter((path) => byPath.has(path)));
  // Scripts the build applies from other files, followed one step at a time.
  const queue = [...scripts].filter(isGradleScript);
  const facts: ScriptFacts[] = [];
  while (queue.length > 0) {
    const path = queue.shift()!;
    const code = withoutComments(path, byPath.get(path) ?? '');
    facts.push({ code, events: scriptEvents(code) });
    for (const match of code.matchAll(APPLIED_SCRIPT)) {
      const applied = scriptFolder(match[2]);
      if (applied && byPath.has(applied) && !scripts.has(applied)) {
        scripts.add(applied);
        if (isGradleScript(applied)) queue.push(applied);
      }
    }
  }

  const sets = ['main', 'test'];
  if (facts.some((fact) => /\bsplitEnvironmentSourceSets\b/.test(fact.code))) sets.push('client');
  const roots = new Map<string, string[]>();
  for (const set of sets) {
    for (const kind of ['java', 'kotlin', 'resources']) roots.set(`${set}:${kind}`, [`src/${set}/${kind}`]);
  }
  const tasks: { names: string[]; folders: string[] }[] = [];
  const templateRoots = new Set<string>();
  const referenced = new Set<string>();
  for (const { events } of facts) {
    for (const event of events) {
      if (event.name === 'from') {
        // The innermost block that is a copying task or the resources' own processing owns the `from`.
        for (let i = event.heads.length - 1; i >= 0; i -= 1) {
          const task = copyTaskOf(event.heads[i]);
          const folders = event.args
            .filter((token) => token.kind === 'string')
            .map((token) => scriptFolder(token.text))
            .filter((folder): folder is string => folder !== null);
          if (task) {
            tasks.push({ names: task.names, folders });
            break;
          }
          if (PROCESS_RESOURCES_BLOCK.test(event.heads[i])) {
            for (const folder of folders) templateRoots.add(folder);
            break;
          }
        }
        continue;
      }
      const kinds = [...event.context.matchAll(SOURCE_KIND)];
      if (kinds.length === 0) continue;
      const kind = kinds[kinds.length - 1][1];
      const key = `${sourceSetOf(event.context)}:${kind}`;
      const list = roots.get(key);
      if (!list) continue;
      const replaces = event.name === 'setSrcDirs' || event.args[0]?.text === '=';
      const named: string[] = [];
      for (const token of event.args) {
        // A task among a resource folder's sources puts what it makes into the resources.
        if (kind === 'resources' && token.kind !== 'punct') referenced.add(token.text);
        if (token.kind !== 'string') continue;
        const folder = scriptFolder(token.text);
        if (folder) named.push(folder);
      }
      if (replaces) list.splice(0, list.length, ...named);
      else list.push(...named);
    }
  }
  for (const task of tasks) {
    if (task.names.some((name) => referenced.has(name))) for (const folder of task.folders) templateRoots.add(folder);
  }
  const taskNames = new Set(tasks.flatMap((task) => task.names.map((name) => name.toLowerCase())));
  const collect = (kind: string) =>
    [...new Set(sets.flatMap((set) => roots.get(`${set}:${kind}`) ?? []))].filter((root) => !taskNames.has(root));
  return {
    scripts,
    sourceRoots: [...collect('java'), ...collect('kotlin')],
    resourceRoots: [...new Set([...collect('resources'), ...GENERATED_RESOURCE_ROOTS])],
    templateRoots: [...templateRoots],
  };
}

/** Where the build reads a file from, or none when it does not read it. */
export function buildRoleOf(reads: BuildReads, path: string): BuildFileRole | null {
  const normal = projectPath(path);
  const lower = normal.toLowerCase();
  if (reads.scripts.has(lower) || isBuildSrcScript(lower)) return { role: 'script', root: '', inner: normal };
  let found: BuildFileRole | null = null;
  const consider = (role: BuildRole, roots: readonly string[]) => {
    for (const root of roots) {
      if (lower.startsWith(`${root}/`) && (!found || root.length > found.root.length)) {
        found = { role, root, inner: normal.slice(root.length + 1) };
      }
    }
  };
  consider('source', reads.sourceRoots);
  consider('resource', reads.resourceRoots);
  consider('template', reads.templateRoots);
  return found;
}

const DOCUMENTATION = /\.(?:md|markdown|adoc|asciidoc|rst)$/i;

/** Whether the build checks judge a file: the build reads it and it is no documentation. */
export function judgedByBuildChecks(reads: BuildReads, path: string): boolean {
  return !DOCUMENTATION.test(path) && buildRoleOf(reads, path) !== null;
}

/** The Gradle scripts the build reads, in the mod's order: the texts that declare its dependencies. */
export function buildScriptsOf<T extends ModFilePayload>(reads: BuildReads, files: readonly T[]): T[] {
  return files.filter((file) => {
    const role = buildRoleOf(reads, file.path);
    return role?.role === 'script' && isGradleScript(projectPath(file.path).toLowerCase());
  });
}

// ---------------------------------------------------------------------------------------------------------
// The mod's metadata

export const FABRIC_METADATA_NAME = 'fabric.mod.json';
export const NEOFORGE_METADATA_NAMES = ['meta-inf/neoforge.mods.toml', 'meta-inf/mods.toml'];

/** The metadata files at the root of what the build puts into the jar: its resources and expanded templates. */
export function metadataFilesOf<T extends ModFilePayload>(
  reads: BuildReads,
  files: readonly T[],
): { fabric: T[]; neoforge: T[] } {
  const fabric: T[] = [];
  const neoforge: T[] = [];
  for (const file of files) {
    if (!file || typeof file.path !== 'string') continue;
    const role = buildRoleOf(reads, file.path);
    if (!role || (role.role !== 'resource' && role.role !== 'template')) continue;
    const inner = role.inner.toLowerCase();
    if (inner === FABRIC_METADATA_NAME) fabric.push(file);
    if (NEOFORGE_METADATA_NAMES.includes(inner)) neoforge.push(file);
  }
  return { fabric, neoforge };
}

/**
 * The mod's metadata of each kind: the files the build puts into the jar; when the build's scripts name none
 * of a kind that the checks can follow, a file of that kind anywhere in the project (its build may take it from
 * there in a way the checks do not read, and a check that refuses a build must be sure).
 */
export function modMetadataOf<T extends ModFilePayload>(
  reads: BuildReads,
  files: readonly T[],
): { fabric: T[]; neoforge: T[] } {
  const built = metadataFilesOf(reads, files);
  const named = (test: (lower: string) => boolean) =>
    files.filter((file) => file && typeof file.path === 'string' && test(projectPath(file.path).toLowerCase()));
  // In a folder: a fabric.mod.json at the project's root is in no jar.
  const endsWith = (lower: string, name: string) =>
    lower.endsWith(`/${name}`) || (name.includes('/') && lower === name);
  return {
    fabric: built.fabric.length > 0 ? built.fabric : named((lower) => endsWith(lower, FABRIC_METADATA_NAME)),
    neoforge:
      built.neoforge.length > 0
        ? built.neoforge
        : named((lower) => NEOFORGE_METADATA_NAMES.some((name) => endsWith(lower, name))),
  };
}

/** The recipe folder ("recipe" or "recipes") of a JSON file the build packs under data/{namespace}/, or none. */
export function recipeFolderIn(reads: BuildReads, path: string): 'recipe' | 'recipes' | null {
  if (!/\.json$/i.test(path)) return null;
  const role = buildRoleOf(reads, path);
  if (!role || (role.role !== 'resource' && role.role !== 'template')) return null;
  const found = /^data\/[^/]+\/(recipes?)\//i.exec(role.inner);
  return found ? (found[1].toLowerCase() as 'recipe' | 'recipes') : null;
}

// ---------------------------------------------------------------------------------------------------------
// The version catalog

export const VERSION_CATALOG = 'gradle/libs.versions.toml';

export interface CatalogLibrary {
  /** "group:name", or none when the entry names neither. */
  module: string | null;
  version: string | null;
}

export interface VersionCatalog {
  versions: Map<string, string>;
  /** By accessor: the alias with '-', '_' and '.' as '.', lower case ("fabric-api" → "fabric.api"). */
  libraries: Map<string, CatalogLibrary>;
}

function catalogKey(alias: string): string {
  return alias
    .replace(/^["']|["']$/g, '')
    .replace(/[-_.]/g, '.')
    .toLowerCase();
}

function quoted(value: string): string | null {
  const found = /^\s*(["'])(.*?)\1/.exec(value);
  return found ? found[2] : null;
}

/** An inline table's entries: `{ module = "g:a", version.ref = "x" }`. */
function inlineTable(value: string): Map<string, string> {
  const entries = new Map<string, string>();
  const body = value
    .trim()
    .replace(/^\{/, '')
    .replace(/\}\s*$/, '');
  for (const match of body.matchAll(/([\w.-]+)\s*=\s*("[^"]*"|'[^']*'|\{[^}]*\}|[^,]+)/g)) {
    entries.set(match[1].trim(), match[2].trim());
  }
  return entries;
}

/** The `[versions]` and `[libraries]` of gradle/libs.versions.toml, as far as the checks use them. */
export function parseVersionCatalog(text: string): VersionCatalog {
  const catalog: VersionCatalog = { versions: new Map(), libraries: new Map() };
  let table = '';
  const lines = withoutComments('x.toml', String(text ?? '')).split(/\r?\n/);
  for (let i = 0; i < lines.length; i += 1) {
    let line = lines[i].trim();
    const header = /^\[\s*([^\]]+?)\s*\]$/.exec(line);
    if (header) {
      table = header[1];
      continue;
    }
    const entry = /^("[^"]+"|'[^']+'|[\w.-]+)\s*=\s*(.*)$/.exec(line);
    if (!entry) continue;
    let value = entry[2];
    // A value over several lines (an array, or an inline table as TOML 1.1 allows) ends where its bracket does.
    while (/^[[{]/.test(value) && !/[\]}]\s*$/.test(value) && i + 1 < lines.length) {
      i += 1;
      line = lines[i].trim();
      value += ` ${line}`;
    }
    const key = catalogKey(entry[1]);
    if (table === 'versions') {
      const version = quoted(value) ?? quoted(inlineTable(value).get('strictly') ?? '') ?? null;
      if (version !== null) catalog.versions.set(key, version);
    } else if (table === 'libraries') {
      const plain = quoted(value);
      if (plain !== null) {
        const [group, name, version] = plain.split(':');
        catalog.libraries.set(key, { module: name ? `${group}:${name}` : null, version: version ?? null });
        continue;
      }
      const fields = inlineTable(value);
      const module =
        quoted(fields.get('module') ?? '') ??
        (fields.has('group') && fields.has('name')
          ? `${quoted(fields.get('group')!) ?? ''}:${quoted(fields.get('name')!) ?? ''}`
          : null);
      const ref = quoted(fields.get('version.ref') ?? '');
      const version =
        ref !== null ? (catalog.versions.get(catalogKey(ref)) ?? null) : quoted(fields.get('version') ?? '');
      catalog.libraries.set(key, { module, version });
    }
  }
  return catalog;
}

/** The version catalog of the mod's build, or none. */
export function versionCatalogOf(files: readonly ModFilePayload[]): VersionCatalog | null {
  const file = files.find(
    (entry) => entry && typeof entry.path === 'string' && projectPath(entry.path).toLowerCase() === VERSION_CATALOG,
  );
  return file ? parseVersionCatalog(typeof file.content === 'string' ? file.content : '') : null;
}

/** The library a script's `libs.…` accessor names ("libs.fabric.api" → the `fabric-api` entry), or none. */
export function catalogLibrary(catalog: VersionCatalog | null, accessor: string): CatalogLibrary | null {
  if (!catalog) return null;
  return catalog.libraries.get(catalogKey(accessor.replace(/^libs\./, ''))) ?? null;
}
