// Prism with the languages the chat's code blocks name. Only Prism's escaped output ever reaches
// innerHTML; a language without a grammar is escaped here as plain text.
import Prism from 'prismjs';
import 'prismjs/components/prism-clike';
import 'prismjs/components/prism-java';
import 'prismjs/components/prism-groovy';
import 'prismjs/components/prism-bash';
import 'prismjs/components/prism-json';
import 'prismjs/components/prism-properties';

export function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

export function highlightCode(text: string, language: string): string {
  const grammar = language ? Prism.languages[language] : undefined;
  return grammar ? Prism.highlight(text, grammar, language) : escapeHtml(text);
}
