// What an AI edit did to the mod, file by file, for the line that ends it. An edit adds and changes files; it
// never removes one (what the answer leaves out stays), so the line never speaks of a removal, and a request to
// delete a file is pointed at the file tree's "Excluir".
import type { PageMod } from '../mod/types';

export interface EditSummary {
  added: string[];
  changed: string[];
  kept: number;
}

export function editSummary(before: Pick<PageMod, 'files'>, after: Pick<PageMod, 'files'>): EditSummary {
  const earlier = new Map(before.files.map((file) => [file.path, file.content]));
  const summary: EditSummary = { added: [], changed: [], kept: 0 };
  for (const file of after.files) {
    const was = earlier.get(file.path);
    if (was === undefined) summary.added.push(file.path);
    else if (was !== file.content) summary.changed.push(file.path);
    else summary.kept += 1;
  }
  return summary;
}

const count = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** The line that ends an edit: what it added, changed and kept. */
export function editResultLine(name: string, summary: EditSummary): string {
  if (summary.added.length === 0 && summary.changed.length === 0) {
    return `✅ Mod "${name}" atualizado: nenhum arquivo mudou (${count(summary.kept, 'mantido', 'mantidos')}).`;
  }
  return (
    `✅ Sucesso! Mod "${name}" atualizado: ${count(summary.added.length, 'arquivo adicionado', 'arquivos adicionados')}, ` +
    `${count(summary.changed.length, 'alterado', 'alterados')}, ${count(summary.kept, 'mantido', 'mantidos')} como estava${summary.kept === 1 ? '' : 'm'}.`
  );
}

// A request that asks to remove files: "apague", "remova", "exclua", "delete", ... in any form.
const REMOVAL = /\b(apag|remov|exclu|delet|tir[ae]\b|elimin)/i;

/** The note for a request that asks to remove files, which an edit cannot do; null for any other request. */
export function removalNote(prompt: string): string | null {
  if (!REMOVAL.test(prompt)) return null;
  return 'ℹ️ A IA não apaga arquivos do projeto: para remover um arquivo, use "Excluir" no menu do arquivo na árvore de arquivos.';
}
