// Reference code for the AI: the code files of a public GitHub repository or of a .zip archive, as one text.
import { Base64 } from 'js-base64';
import JSZip from 'jszip';
import { escapeRegExp } from '../lib/text';

export const MAX_REFERENCE_FILES = 50;
/**
 * Files larger than this are not read, so a repository or an archive cannot make the page run out of memory.
 * The sizes that a tree or an archive's directory declare are only a first check: reading counts the bytes that
 * arrive and stops at the cap.
 */
export const MAX_REFERENCE_FILE_BYTES = 2 * 1024 * 1024;
/** What all the files of one import may hold together; the files past it are noted, not read. */
export const MAX_REFERENCE_TOTAL_BYTES = 8 * 1024 * 1024;

const TOO_LARGE = 'arquivo grande demais';
const OVER_TOTAL = 'limite total de leitura atingido';

export interface ExampleProject {
  name: string;
  description: string;
  /** The repository's path on GitHub ("owner/repo"). */
  repository: string;
}

export const exampleProjects: readonly ExampleProject[] = [
  {
    name: 'Fabric Example Mod',
    description:
      'O mod de exemplo oficial da Fabric. Ótimo para aprender o básico de blocos, itens e configuração de projeto.',
    repository: 'FabricMC/fabric-example-mod',
  },
  {
    name: 'GeckoLib Fabric Examples',
    description:
      'Exemplos para a popular biblioteca GeckoLib. Perfeito para aprender sobre entidades animadas e modelos 3D complexos.',
    repository: 'bernie-g/geckolib-examples-fabric',
  },
  {
    name: 'Additional Additions',
    description:
      'Um mod bem estruturado com uma variedade de blocos, itens e mecânicas. Bom para ver um projeto mais completo.',
    repository: 'Dqu1J/additional-additions-1.17',
  },
];

/**
 * Whether a file is code worth showing the AI: a Java, JSON or Gradle file, outside tests ("test" anywhere in
 * lower case) and run folders, and not a lock file.
 */
export function qualifiesAsCode(path: string, isFolder = false): boolean {
  if (isFolder) return false;
  const kind = path.endsWith('.java') || path.endsWith('.json') || path.toLowerCase().includes('gradle');
  return kind && !path.includes('test') && !path.includes('run/') && !path.endsWith('.lock');
}

const LINE_BREAKS = /[\n\r\v\f\u0085\u2028\u2029]/g;

/**
 * A name as one line: line breaks are written as escapes, so a file named by a repository or an archive cannot
 * put lines of its own into the text sent to the AI.
 */
export function oneLine(name: string): string {
  return name.replace(LINE_BREAKS, (c) =>
    c === '\n' ? '\\n' : c === '\r' ? '\\r' : `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`,
  );
}

export function referencePart(path: string, text: string): string {
  return `// File: ${oneLine(path)}\n${text}\n\n---\n\n`;
}

function notePart(path: string, note: string): string {
  return `// File: ${oneLine(path)} (${note})\n---\n`;
}

/**
 * Hands out the bytes one import may read: each file's share is what it declares (or the per-file cap when it
 * declares nothing), taken in the files' order so that the result does not depend on which answer comes first.
 */
function readingBudget() {
  let left = MAX_REFERENCE_TOTAL_BYTES;
  return (declared: number | null): number | string => {
    if (declared !== null && declared > MAX_REFERENCE_FILE_BYTES) return TOO_LARGE;
    const share = declared ?? MAX_REFERENCE_FILE_BYTES;
    if (share > left) return OVER_TOTAL;
    left -= share;
    return share;
  };
}

class ReadCapExceeded extends Error {}

/** The body of an answer, read while counting; throws ReadCapExceeded as soon as it passes `cap` bytes. */
async function boundedBody(response: Response, cap: number): Promise<Uint8Array> {
  const declared = Number(response.headers.get('Content-Length') ?? NaN);
  if (declared > cap) {
    await response.body?.cancel();
    throw new ReadCapExceeded();
  }
  if (!response.body) return new Uint8Array(await response.arrayBuffer());
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.byteLength;
    if (size > cap) {
      await reader.cancel();
      throw new ReadCapExceeded();
    }
    chunks.push(value);
  }
  return joinChunks(chunks, size);
}

function joinChunks(chunks: Uint8Array[], size: number): Uint8Array {
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.byteLength;
  }
  return bytes;
}

/**
 * The most bytes a blob answer of `share` content bytes may take: its Base64 (4 per 3), whose line feeds and any
 * escaped characters at most double it, inside a small JSON object. The decoded content is checked again.
 */
function blobAnswerCap(share: number): number {
  return Math.ceil(share / 3) * 4 * 2 + 4096;
}

/** Owner and repository of an address on the site, each segment running to the next "/"; null otherwise. */
export function parseRepositoryAddress(address: string, webBase: string): { owner: string; repo: string } | null {
  let host: string;
  try {
    host = new URL(webBase).host;
  } catch {
    return null;
  }
  const match = new RegExp(`${escapeRegExp(host)}/([^/]+)/([^/]+)`).exec(address);
  return match ? { owner: match[1], repo: match[2] } : null;
}

interface TreeEntry {
  path: string;
  type: string;
  url: string;
  size?: unknown;
}

/** Whether an address belongs to the API's own origin (blob addresses come from the tree's answer). */
function sameOrigin(address: string, apiBase: string): boolean {
  try {
    return new URL(address).origin === new URL(apiBase).origin;
  } catch {
    return false;
  }
}

/**
 * One blob's part, reading at most `share` bytes of content. A blob address names the blob itself, so an answer
 * that redirects (anywhere: a browser does not show where to) is refused rather than followed.
 */
async function blobPart(entry: TreeEntry, apiBase: string, share: number): Promise<string> {
  try {
    if (!sameOrigin(entry.url, apiBase)) return notePart(entry.path, 'falha ao buscar');
    const response = await fetch(entry.url, {
      headers: { Accept: 'application/vnd.github.v3+json' },
      redirect: 'manual',
    });
    if (!response.ok || response.type === 'opaqueredirect') {
      await response.body?.cancel();
      return notePart(entry.path, 'falha ao buscar');
    }
    const body = new TextDecoder().decode(await boundedBody(response, blobAnswerCap(share)));
    const blob = JSON.parse(body) as { encoding?: unknown; content?: unknown };
    if (blob.encoding !== 'base64' || typeof blob.content !== 'string') {
      return notePart(entry.path, 'conteúdo não suportado');
    }
    const bytes = Base64.toUint8Array(blob.content);
    if (bytes.byteLength > share) return notePart(entry.path, TOO_LARGE);
    return referencePart(entry.path, new TextDecoder().decode(bytes));
  } catch (error) {
    return notePart(entry.path, error instanceof ReadCapExceeded ? TOO_LARGE : 'falha ao buscar');
  }
}

function declaredSize(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) && value >= 0 ? value : null;
}

/**
 * The reference text of a public repository's "main" branch: its code files (at most 50, in the tree's order),
 * fetched without a token and all at once. Throws an Error with the text to show.
 */
export async function importGithubReference(address: string, apiBase: string, webBase: string): Promise<string> {
  const parsed = parseRepositoryAddress(address, webBase);
  if (!parsed) throw new Error(`URL do GitHub inválida. Formato: ${webBase}/owner/repo`);
  const { owner, repo } = parsed;
  const response = await fetch(
    `${apiBase}/repos/${encodeURIComponent(owner)}/${encodeURIComponent(repo)}/git/trees/main?recursive=1`,
    { headers: { Accept: 'application/vnd.github.v3+json' } },
  );
  if (!response.ok) {
    if (response.status === 404) {
      throw new Error("Repositório não encontrado. Verifique o link ou se o branch principal é 'main'.");
    }
    if (response.status === 403) {
      throw new Error('Limite de requisições da API do GitHub atingido. Tente novamente mais tarde.');
    }
    throw new Error(`Erro ao buscar repositório. Status: ${response.status}`);
  }
  const answer = (await response.json()) as { tree?: unknown };
  const tree = Array.isArray(answer.tree) ? (answer.tree as Partial<TreeEntry>[]) : [];
  const entries = tree
    .filter(
      (entry): entry is TreeEntry =>
        entry?.type === 'blob' && typeof entry.path === 'string' && typeof entry.url === 'string',
    )
    .filter((entry) => qualifiesAsCode(entry.path))
    .slice(0, MAX_REFERENCE_FILES);
  if (entries.length === 0) {
    throw new Error('Nenhum arquivo de código relevante (.java, .gradle, .json) encontrado no repositório.');
  }
  const budget = readingBudget();
  const parts = await Promise.all(
    entries.map((entry) => {
      const share = budget(declaredSize(entry.size));
      return typeof share === 'string' ? notePart(entry.path, share) : blobPart(entry, apiBase, share);
    }),
  );
  return `Conhecimento extraído do repositório GitHub: ${oneLine(address)}\n\n${parts.join('')}`;
}

/** The size JSZip read from the archive's directory, when it has one. */
function uncompressedSize(entry: JSZip.JSZipObject): number | null {
  const data = (entry as unknown as { _data?: { uncompressedSize?: unknown } })._data;
  return typeof data?.uncompressedSize === 'number' ? data.uncompressedSize : null;
}

/**
 * An entry's bytes, inflated while counting: null as soon as more than `cap` bytes come out, whatever size the
 * archive's directory declared for it.
 */
function inflateAtMost(entry: JSZip.JSZipObject, cap: number): Promise<Uint8Array | null> {
  return new Promise((resolve, reject) => {
    const chunks: Uint8Array[] = [];
    let size = 0;
    let stopped = false;
    // internalStream is part of JSZip's documented interface, though its type declarations leave it out.
    const stream = (
      entry as unknown as { internalStream(type: 'uint8array'): JSZip.JSZipStreamHelper<Uint8Array> }
    ).internalStream('uint8array');
    stream
      .on('data', (chunk) => {
        if (stopped) return;
        size += chunk.byteLength;
        if (size > cap) {
          stopped = true;
          chunks.length = 0;
          stream.pause();
          resolve(null);
          return;
        }
        chunks.push(chunk);
      })
      .on('error', (error) => {
        if (!stopped) reject(error);
      })
      .on('end', () => {
        if (!stopped) resolve(joinChunks(chunks, size));
      })
      .resume();
  });
}

function bytesOf(file: Blob): Promise<ArrayBuffer> {
  if (typeof file.arrayBuffer === 'function') return file.arrayBuffer();
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as ArrayBuffer);
    reader.onerror = () => reject(reader.error ?? new Error(''));
    reader.readAsArrayBuffer(file);
  });
}

/**
 * The reference text of an archive's code files (at most 50, in archive order). Throws an Error with the text to
 * show; an archive that cannot be read gives the message of its reader.
 */
export async function importZipReference(file: Blob & { name: string }): Promise<string> {
  const zip = await JSZip.loadAsync(await bytesOf(file));
  const entries: JSZip.JSZipObject[] = [];
  zip.forEach((_path, entry) => {
    if (qualifiesAsCode(entry.name, entry.dir)) entries.push(entry);
  });
  if (entries.length === 0) {
    throw new Error('Nenhum arquivo de código relevante (.java, .gradle, .json) encontrado no arquivo .zip.');
  }
  const budget = readingBudget();
  const parts: string[] = [];
  for (const entry of entries.slice(0, MAX_REFERENCE_FILES)) {
    const share = budget(uncompressedSize(entry));
    if (typeof share === 'string') {
      parts.push(notePart(entry.name, share));
      continue;
    }
    const bytes = await inflateAtMost(entry, share);
    parts.push(bytes ? referencePart(entry.name, new TextDecoder().decode(bytes)) : notePart(entry.name, TOO_LARGE));
  }
  return `Conhecimento extraído do arquivo: ${oneLine(file.name)}\n\n${parts.join('')}`;
}
