// Finding and checking the mod object in the AI's answer. The answer is free text from a model: it may
// carry a byte-order mark, prose around the object, a fenced block, or trailing chatter after the object.
import { errorMessage } from '../lib/errors';
import type { PageMod, ModFile } from './types';

export const emptyAnswerMessage = 'Resposta vazia ou invalida da IA';
export const noJsonMessage = 'Nao foi possivel encontrar JSON valido na resposta da IA';

/** Step 3: from a leading "{", the text up to the brace that closes it (braces inside strings count). */
function leadingObject(text: string): string {
  let depth = 0;
  for (let i = 0; i < text.length; i += 1) {
    const c = text[i];
    if (c === '{') depth += 1;
    else if (c === '}') {
      depth -= 1;
      if (depth === 0) return text.slice(0, i + 1);
    }
  }
  return text;
}

const fencedBlock = /```(?:json)?([\s\S]*?)```/;

/**
 * Step 5, the greedy match of `\{[\s\S]*"name"\s*:\s*"[^"]*"[\s\S]*"files"\s*:\s*\[[\s\S]*\]\s*\}`,
 * found in one linear pass instead of by a backtracking regular expression (answers can be large).
 */
function greedyModObject(text: string): string | null {
  const start = text.indexOf('{');
  if (start < 0) return null;
  const nameKey = /"name"\s*:\s*"[^"]*"/g;
  nameKey.lastIndex = start + 1;
  const name = nameKey.exec(text);
  if (!name) return null;
  const filesKey = /"files"\s*:\s*\[/g;
  filesKey.lastIndex = name.index + name[0].length;
  const files = filesKey.exec(text);
  if (!files) return null;
  const openBracket = files.index + files[0].length - 1;
  // The last "]" followed by optional blanks and a "}", after the opening bracket.
  for (let end = text.length - 1; end > openBracket; end -= 1) {
    if (text[end] !== '}') continue;
    let j = end - 1;
    while (j > openBracket && /\s/.test(text[j])) j -= 1;
    if (j > openBracket && text[j] === ']') return text.slice(start, end + 1);
  }
  return null;
}

export function extractModJson(answer: unknown): string {
  if (typeof answer !== 'string' || answer === '') throw new Error(emptyAnswerMessage);
  const text = (answer.startsWith('\uFEFF') ? answer.slice(1) : answer).trim();

  if (text.startsWith('{')) return leadingObject(text);

  const fenced = fencedBlock.exec(text);
  if (fenced) {
    const content = fenced[1].trim();
    if (content.startsWith('{')) return content;
  }

  const greedy = greedyModObject(text);
  if (greedy !== null) return greedy;

  const first = text.indexOf('{');
  const last = text.lastIndexOf('}');
  if (first >= 0 && last > first) return text.slice(first, last + 1);

  throw new Error(noJsonMessage);
}

function isModFile(value: unknown): value is ModFile {
  if (!value || typeof value !== 'object') return false;
  const file = value as { path?: unknown; content?: unknown };
  return typeof file.path === 'string' && typeof file.content === 'string';
}

/** The parsed and checked mod object; only object entries with a string path and content are kept. */
export function validateGeneratedMod(answer: unknown): PageMod {
  const json = extractModJson(answer);
  try {
    const parsed: unknown = JSON.parse(json);
    if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) {
      throw new Error("Campo 'name' ausente ou inválido");
    }
    const mod = parsed as Record<string, unknown>;
    const { name } = mod;
    if (typeof name !== 'string') throw new Error("Campo 'name' ausente ou inválido");
    const modid = typeof mod.modid === 'string' ? mod.modid : name.toLowerCase().replace(/[^a-z0-9]/g, '_');
    if (!Array.isArray(mod.files)) throw new Error("Campo 'files' ausente ou não é um array");
    if (mod.files.length === 0) throw new Error('O mod não contém nenhum arquivo');
    const files = mod.files.filter(isModFile);
    if (files.length === 0) throw new Error('Nenhum arquivo válido encontrado no mod');
    // The answer's other fields stay as they came (the description is the model's to give).
    return { ...mod, name, modid, files } as PageMod;
  } catch (error) {
    console.error('Resposta bruta da IA:', answer);
    const reason = errorMessage(error, 'JSON malformado');
    throw new Error(`Falha ao interpretar resposta da IA: ${reason}`, { cause: error });
  }
}
