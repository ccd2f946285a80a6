// Whether a game version meets a mod's dependency on the game, judged as each loader judges it: Fabric
// Loader's version predicates (fabric.mod.json) and the Maven version ranges of mods.toml. A predicate or
// range this reader does not fully understand answers `null`: no check may judge on a guess.

interface SemVersion {
  parts: number[];
  /** The pre-release after "-": none for a release; "" for a bare trailing "-" (below every pre-release). */
  pre: string | null;
}

function parseSemVersion(text: string): SemVersion | null {
  const plus = text.indexOf('+');
  const core = plus < 0 ? text : text.slice(0, plus);
  const dash = core.indexOf('-');
  const numbers = dash < 0 ? core : core.slice(0, dash);
  if (!/^\d+(?:\.\d+)*$/.test(numbers)) return null;
  return { parts: numbers.split('.').map(Number), pre: dash < 0 ? null : core.slice(dash + 1) };
}

function comparePre(a: string, b: string): number {
  const left = a.split('.');
  const right = b.split('.');
  for (let i = 0; i < Math.max(left.length, right.length); i += 1) {
    if (left[i] === undefined) return -1;
    if (right[i] === undefined) return 1;
    const x = /^\d+$/.test(left[i]) ? Number(left[i]) : null;
    const y = /^\d+$/.test(right[i]) ? Number(right[i]) : null;
    if (x !== null && y !== null && x !== y) return x < y ? -1 : 1;
    if (x !== null && y === null) return -1;
    if (x === null && y !== null) return 1;
    if (x === null && y === null && left[i] !== right[i]) return left[i] < right[i] ? -1 : 1;
  }
  return 0;
}

function compareSem(a: SemVersion, b: SemVersion): number {
  for (let i = 0; i < Math.max(a.parts.length, b.parts.length); i += 1) {
    const x = a.parts[i] ?? 0;
    const y = b.parts[i] ?? 0;
    if (x !== y) return x < y ? -1 : 1;
  }
  if (a.pre === null || b.pre === null) return a.pre === b.pre ? 0 : a.pre === null ? 1 : -1;
  return comparePre(a.pre, b.pre);
}

/** One term of a Fabric predicate ("~1.21.1", ">=1.21", "1.21.x", "*"), or none when it does not read. */
function fabricTermMatches(term: string, version: SemVersion): boolean | null {
  if (term === '*') return true;
  const found = /^(>=|<=|>|<|=|~|\^)?(.+)$/.exec(term);
  if (!found) return null;
  const operator = found[1] ?? '=';
  const text = found[2];
  const wildcard = /^(\d+(?:\.\d+)*)\.[xX*]$/.exec(text);
  if (wildcard) {
    if (operator !== '=') return null;
    const prefix = wildcard[1].split('.').map(Number);
    return prefix.every((part, i) => (version.parts[i] ?? 0) === part);
  }
  const wanted = parseSemVersion(text);
  if (!wanted) return null;
  const order = compareSem(version, wanted);
  switch (operator) {
    case '>=':
      return order >= 0;
    case '<=':
      return order <= 0;
    case '>':
      return order > 0;
    case '<':
      return order < 0;
    case '=':
      return order === 0;
    case '~': {
      // Same major and minor, at least the version given.
      const sameLine = wanted.parts.slice(0, 2).every((part, i) => (version.parts[i] ?? 0) === part);
      return order >= 0 && sameLine;
    }
    case '^':
      return order >= 0 && (version.parts[0] ?? 0) === wanted.parts[0];
    default:
      return null;
  }
}

/**
 * Whether Fabric Loader takes the game version for a `depends` value: a predicate text (space-separated terms,
 * all of which must hold) or a list of them (any of which may hold).
 */
export function fabricPredicateMatches(predicate: unknown, gameVersion: string): boolean | null {
  const version = parseSemVersion(gameVersion.trim());
  if (!version) return null;
  const alternatives = Array.isArray(predicate) ? predicate : [predicate];
  if (alternatives.length === 0) return null;
  let unknown = false;
  for (const alternative of alternatives) {
    if (typeof alternative !== 'string') return null;
    const terms = alternative.trim().split(/\s+/).filter(Boolean);
    if (terms.length === 0) return null;
    let holds = true;
    for (const term of terms) {
      const matches = fabricTermMatches(term, version);
      if (matches === null) unknown = true;
      if (matches !== true) holds = false;
    }
    if (holds) return true;
  }
  return unknown ? null : false;
}

/** Maven's order of two plain numeric versions; none when either has more than digits and dots. */
function compareNumeric(a: string, b: string): number | null {
  if (!/^\d+(?:\.\d+)*$/.test(a) || !/^\d+(?:\.\d+)*$/.test(b)) return null;
  return compareSem({ parts: a.split('.').map(Number), pre: null }, { parts: b.split('.').map(Number), pre: null });
}

/**
 * Whether a Maven version range of mods.toml (`[1.21.1]`, `[1.21,1.21.2)`, `[1.21.1,)`, several joined by ",")
 * holds the game version. A bare version is a recommendation, which any version meets.
 */
export function mavenRangeMatches(range: string, gameVersion: string): boolean | null {
  const written = range.trim();
  if (written === '') return null;
  if (!/^[[(]/.test(written)) return /^[^[\](),]+$/.test(written) ? true : null;
  const restriction = /\s*([[(])\s*([^,[\]()]*?)\s*(?:(,)\s*([^,[\]()]*?)\s*)?([\])])\s*(?:,|$)/y;
  let at = 0;
  let unknown = false;
  while (at < written.length) {
    restriction.lastIndex = at;
    const found = restriction.exec(written);
    if (!found) return null;
    at = restriction.lastIndex;
    const [, open, low, comma, high, close] = found;
    const upper = comma ? high : low;
    const lowOrder = low ? compareNumeric(gameVersion, low) : 1;
    const highOrder = upper ? compareNumeric(gameVersion, upper) : -1;
    if (lowOrder === null || highOrder === null) {
      unknown = true;
      continue;
    }
    const aboveLow = open === '[' ? lowOrder >= 0 : lowOrder > 0;
    const belowHigh = close === ']' ? highOrder <= 0 : highOrder < 0;
    if (!comma && (open !== '[' || close !== ']')) return null;
    if (aboveLow && belowHigh) return true;
  }
  return unknown ? null : false;
}
