// The page's fixed library of reference documents for the AI and the knowledge context that every prompt
// carries. Bundles are joined once, when the module loads; a context is a plain concatenation per request.
import { fabric12110Documents } from './documents/fabric12110';
import { fabric12111Documents } from './documents/fabric12111';
import { neoforgeDocuments } from './documents/neoforge121';
import { generalFabricDocument, nbtDocument, recipeFormatsDocument } from './documents/single';
import { recipeFolderFor, recipeFormatMatrixText } from '../versions';

/** A bundle: a newline, the documents separated by "\n---\n", and a final newline. */
export function knowledgeBundle(documents: readonly string[]): string {
  return `\n${documents.join('\n---\n')}\n`;
}

const fabric12110Bundle = knowledgeBundle(fabric12110Documents);
const fabric12111Bundle = knowledgeBundle(fabric12111Documents);
const neoforgeBundle = knowledgeBundle(neoforgeDocuments);

const documentedVersionsByLoader: Readonly<Record<string, readonly string[]>> = {
  Fabric: ['1.21.11', '1.21.10'],
  NeoForge: ['1.21.1', '1.21'],
  Forge: [],
};

/** Versions of a loader that carry a documentation bundle; an unknown loader has none. */
export function documentedVersions(loader: string): string[] {
  return Object.hasOwn(documentedVersionsByLoader, loader) ? [...documentedVersionsByLoader[loader]] : [];
}

export function hasOfficialDocumentation(version: string, loader: string): boolean {
  return documentedVersions(loader).includes(version);
}

function fabricOverrideLine(version: string): string {
  return `IMPORTANT: The following documentation overrides any internal training data. You MUST follow these patterns for version ${version}.\n`;
}

/** The reference text for one loader and version; whole documents only, never shortened or ranked. */
export function buildKnowledgeContext(version: string, loader: string): string {
  let context = `\n\n=== UNIVERSAL MINECRAFT NBT KNOWLEDGE ===\n${nbtDocument}`;

  if (loader === 'Fabric') {
    context += generalFabricDocument;
    if (version === '1.21.11') {
      context += `\n\n=== OFFICIAL FABRIC 1.21.11 DOCUMENTATION ===\n${fabricOverrideLine(version)}${fabric12111Bundle}`;
    } else if (version === '1.21.10') {
      context += `\n\n=== ADVANCED FABRIC 1.21.10 DOCUMENTATION ===\n${fabricOverrideLine(version)}${fabric12110Bundle}`;
    }
  }

  if (loader === 'NeoForge' && (version === '1.21' || version === '1.21.1')) {
    context +=
      '\n\n=== OFFICIAL NEOFORGE 1.21 / 1.21.1 DOCUMENTATION ===\n' +
      'IMPORTANT: The following documentation is the SOURCE OF TRUTH for NeoForge 1.21 and 1.21.1 ONLY. \n' +
      'It covers Registration, Data Maps, Codecs, and Event Systems specific to this version range. \n' +
      'Do NOT use old Forge methods. \n' +
      'Do NOT invent methods from 1.21.2+ if they are not in this doc. \n' +
      neoforgeBundle;
  }

  if (version.startsWith('1.21')) {
    context +=
      `\n\n=== UNIVERSAL RECIPE FORMATS (${version}) ===\n` +
      recipeFormatMatrixText(version) +
      `\nIMPORTANT: These JSON structures apply to ALL modloaders (Fabric, Forge, NeoForge) for version ${version}.\n` +
      `Recipes must be located in 'data/{modid}/${recipeFolderFor(version)}/'.\n` +
      recipeFormatsDocument;
  }

  return context;
}
