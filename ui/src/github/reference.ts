// Reference code for the AI: the code files of a public GitHub repository or of a .zip archive, as one text.
import { Base64 } from 'js-base64';
import JSZip from 'jszip';
import { escapeRegExp } from '../lib/text';

export const MAX_REFERENCE_FILES = 50;
/** Entries larger than this (uncompressed) are not read, so an archive cannot make the page run out of memory. */
export const MAX_ZIP_ENTRY_BYTES = 2 * 1024 * 1024;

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

export function referencePart(path: string, text: string): string {
  return `// File: ${path}\n${text}\n\n---\n\n`;
}

function notePart(path: string, note: string): string {
  return `// File: ${path} (${note})\n---\n`;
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
}

/** Whether an address belongs to the API's own origin (blob addresses come from the tree's answer). */
function sameOrigin(address: string, apiBase: string): boolean {
  try {
    return new URL(address).origin === new URL(apiBase).origin;
  } catch {
    return false;
  }
}

async function blobPart(entry: TreeEntry, apiBase: string): Promise<string> {
  try {
    if (!sameOrigin(entry.url, apiBase)) return notePart(entry.path, 'falha ao buscar');
    const response = await fetch(entry.url, { headers: { Accept: 'application/vnd.github.v3+json' } });
    if (!response.ok) return notePart(entry.path, 'falha ao buscar');
    const blob = (await response.json()) as { encoding?: unknown; content?: unknown };
    if (blob.encoding !== 'base64' || typeof blob.content !== 'string') {
      return notePart(entry.path, 'conteúdo não suportado');
    }
    return referencePart(entry.path, Base64.decode(blob.content));
  } catch {
    return notePart(entry.path, 'falha ao buscar');
  }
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
  const parts = await Promise.all(entries.map((entry) => blobPart(entry, apiBase)));
  return `Conhecimento extraído do repositório GitHub: ${address}\n\n${parts.join('')}`;
}

/** The size JSZip read from the archive's directory, when it has one. */
function uncompressedSize(entry: JSZip.JSZipObject): number | null {
  const data = (entry as unknown as { _data?: { uncompressedSize?: unknown } })._data;
  return typeof data?.uncompressedSize === 'number' ? data.uncompressedSize : null;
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
  const parts: string[] = [];
  for (const entry of entries.slice(0, MAX_REFERENCE_FILES)) {
    const size = uncompressedSize(entry);
    if (size !== null && size > MAX_ZIP_ENTRY_BYTES) {
      parts.push(notePart(entry.name, 'arquivo grande demais'));
      continue;
    }
    parts.push(referencePart(entry.name, await entry.async('string')));
  }
  return `Conhecimento extraído do arquivo: ${file.name}\n\n${parts.join('')}`;
}
