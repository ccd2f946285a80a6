// The prompts the page sends to the AI gateway. Pure text functions; every one ends with the knowledge
// context of the mod's loader and version.
import { buildKnowledgeContext } from '../mod/knowledge';
import { isBinaryFilePath } from '../mod/binaryTypes';
import { dataFolderFor, neoforgeMetadataFile, recipeFolderFor } from '../mod/versionFacts';
import { projectTemplateFiles, type TemplateKind } from './workshop';
import type { ChatMessage, PageMod, ModDetails, ModFile } from './types';

/** The mod details a prompt reads. */
export type PromptDetails = Pick<ModDetails, 'name' | 'author' | 'website' | 'license' | 'description'>;

const closingDashes = '-------------------------------------------';

/** The current session's lessons, or the empty text when there are none. */
export function lessonsText(learnedLessons: string): string {
  return learnedLessons ? `\n\n=== SESSÃO ATUAL ===\n${learnedLessons}` : '';
}

/** What the listing shows of a binary file: the model can only know that it is there, not read its bytes. */
export const binaryFileNote = '[binary file already in the mod; its bytes are not shown and it is kept as it is]';

export function fileListing(files: readonly ModFile[]): string {
  return files
    .map((file) => `// File: ${file.path}\n${isBinaryFilePath(file.path) ? binaryFileNote : file.content}\n\n---\n\n`)
    .join('');
}

export function buildScratchPrompt(
  request: string,
  version: string,
  loader: string,
  referenceCode: string,
  learnedLessons: string,
): string {
  const lessons = lessonsText(learnedLessons);
  const reference = referenceCode
    ? [
        '--- USER PROVIDED REFERENCE CODE (HIGHEST PRIORITY) ---',
        'Use the following code as your STRICT guide for syntax and API usage.',
        referenceCode,
        closingDashes,
      ].join('\n')
    : '';
  const lessonsPart = lessons
    ? [
        '--- LIÇÕES APRENDIDAS (CRÍTICO) ---',
        'A IA aprendeu com feedback de usuários anteriores. NÃO REPITA esses erros:',
        lessons,
        closingDashes,
      ].join('\n')
    : '';
  return [
    'Create a functional Minecraft Mod from scratch.',
    '',
    'Parameters:',
    `- Minecraft Version: ${version}`,
    `- Modloader: ${loader}`,
    `- User Request: "${request}"`,
    '',
    reference,
    '',
    lessonsPart,
    '',
    'CRITICAL RULES:',
    `1. **USE OFFICIAL DOCUMENTATION**: The "API DOCUMENTATION" section below contains the specific rules for ${loader} ${version}. You MUST use it. Do not guess or use outdated training data.`,
    '2. **MIMIC**: If reference code is provided, copy its style, helper methods and registration patterns exactly.',
    "3. **NO DATA GENERATOR DEPENDENCY**: Register content in Java; write recipes, tags and loot tables as JSON files under 'src/main/resources'. Do not write Java data-generator providers unless the user asks for them.",
    '4. **GENERATE ONLY NECESSARY FILES**: Only the files the requested features need.',
    '5. **NO FAKE PNG FILES**: Never write text such as "#FF0000" inside a .png file. If you need a placeholder asset, use a textual placeholder file instead.',
    '',
    '--- API DOCUMENTATION ---',
    buildKnowledgeContext(version, loader),
    '',
    'Return the response strictly as a JSON object matching the provided schema.',
  ].join('\n');
}

function templateKindFor(version: string, loader: string): TemplateKind | null {
  if (loader === 'Fabric' && version.startsWith('1.21')) {
    // Every Fabric 1.21.x but 1.21.10 is shown the 1.21.1 template; the knowledge context still
    // follows the real version.
    return version === '1.21.10' ? 'fabric-1.21.10' : 'fabric-1.21.1';
  }
  if (loader === 'NeoForge' && (version === '1.21' || version === '1.21.1')) return 'neoforge';
  return null;
}

function resourceRules(version: string): string {
  const folder = recipeFolderFor(version);
  return [
    'CRITICAL RESOURCE RULE:',
    '1. **JAVA = LOGIC**: Java classes register content and implement behaviour.',
    '2. **JSON = DATA**: Models, blockstates, recipes, loot tables, tags and translations are JSON files.',
    '3. **NO LAZY DATAGEN**: Do not rely on data generators to produce the resources the mod needs at run time.',
    `4. **EXPLICIT FILES WHEN NEEDED**: A block brings 'src/main/resources/assets/{modid}/blockstates/{name}.json', its block and item models and 'src/main/resources/data/{modid}/${dataFolderFor(version, 'loot_table')}/blocks/{name}.json'. A recipe brings 'src/main/resources/data/{modid}/${folder}/{name}.json'.`,
    "5. **NO FAKE PNG FILES**: A texture placeholder is a textual file such as '.texture.txt' or '.texture.json', never text inside a .png.",
    `6. **TAGS**: Add mineable and tool-level tags for blocks that need the right tool ('src/main/resources/data/minecraft/${dataFolderFor(version, 'tags/block')}/mineable/pickaxe.json').`,
    '7. **DOCUMENTATION AUTHORITY**: The API documentation below overrides your training data.',
    '8. **KEEP IT MINIMAL**: Add only what the requested features need.',
    'Your output must be a COMPLETE mod structure for the requested features.',
  ].join('\n');
}

function loaderBlock(kind: TemplateKind, version: string): string {
  const neoforge = kind === 'neoforge';
  const instructions = neoforge
    ? [
        'NEOFORGE SPECIFIC INSTRUCTIONS:',
        "1. **REGISTRATION**: Use 'DeferredRegister' and register it to the mod's 'IEventBus' in the main mod class constructor.",
        `2. **METADATA**: Use 'META-INF/${neoforgeMetadataFile(version)}' for all metadata.`,
        "3. **PACKAGE AND NAMING**: Put new classes in the template's package '{{MAVEN_GROUP}}.{{MOD_ID}}' and keep its naming.",
        '4. **FINAL OUTPUT**: Return the COMPLETE file structure as a JSON object.',
      ]
    : [
        'FABRIC SPECIFIC INSTRUCTIONS:',
        "1. **REGISTRATION**: Use 'Registry.register' with the modern identifier patterns of this version.",
        "2. **ENTRYPOINTS**: Keep 'fabric.mod.json' coherent with the entrypoint classes.",
        "3. **PACKAGE AND NAMING**: Put new classes in '{{MAVEN_GROUP}}.{{MOD_ID}}'.",
        '4. **FINAL OUTPUT**: Return the COMPLETE file structure as a JSON object.',
      ];
  return [
    `You are an expert Minecraft ${neoforge ? 'NeoForge' : 'Fabric'} mod developer for version ${version}.`,
    'Your Goal: Take a base template project and add the features requested by the user.',
    '',
    resourceRules(version),
    '',
    ...instructions,
  ].join('\n');
}

/** The template copy with the prompt's own token values; MAIN_CLASS and DATAGEN_CLASS stay as tokens. */
function fillTemplateForPrompt(files: readonly ModFile[], request: string, details: PromptDetails): ModFile[] {
  const author = details.author?.trim() || 'User';
  const className = (details.name?.trim() ? details.name : request.split(' ')[0]).replace(/[^A-Za-z0-9]/g, '');
  const modId = className.toLowerCase() || 'unnamedmod';
  const group = `com.${author.toLowerCase().replace(/[^a-z0-9]/g, '')}`;
  const packagePath = `${group.replace(/\./g, '/')}/${modId}`;
  return files.map((file) => ({
    path: file.path.split('{{PACKAGE_PATH}}').join(packagePath).split('{{MOD_NAME}}').join(className),
    content: file.content
      .split('{{MOD_NAME}}')
      .join(className)
      .split('{{MOD_ID}}')
      .join(modId)
      .split('{{MOD_VERSION}}')
      .join('1.0.0')
      .split('{{MOD_DESCRIPTION}}')
      .join(request)
      .split('{{MOD_AUTHOR}}')
      .join(author)
      .split('{{MAVEN_GROUP}}')
      .join(group)
      .split('{{PACKAGE_PATH}}')
      .join(packagePath.replace(/\//g, '.')),
  }));
}

export function buildTemplatePrompt(
  request: string,
  version: string,
  loader: string,
  details: PromptDetails,
  referenceCode: string,
  learnedLessons: string,
): string {
  const kind = templateKindFor(version, loader);
  if (kind === null) return buildScratchPrompt(request, version, loader, referenceCode, learnedLessons);
  const template = fillTemplateForPrompt(projectTemplateFiles(kind), request, details);
  const lessons = lessonsText(learnedLessons);

  const parts = [
    loaderBlock(kind, version),
    '',
    `User Request: "${request}"`,
    '',
    'Base Template Project:',
    '--- START TEMPLATE ---',
    fileListing(template),
    '--- END TEMPLATE ---',
    '',
  ];
  if (referenceCode) {
    parts.push(
      '--- REFERENCE CODE / KNOWLEDGE BASE (THE TRUTH) ---',
      'The user has provided the following code from an existing, working mod.',
      'YOU MUST TREAT THIS AS THE SOURCE OF TRUTH.',
      referenceCode,
      'STRICT INSTRUCTIONS FOR REFERENCE CODE:',
      '1. **COPY PATTERNS**: If the reference code registers an item using a specific helper method, you MUST use that exact pattern.',
      '2. **MIMIC STRUCTURE**: Follow its package layout, class structure and naming.',
      '3. **NO HALLUCINATIONS**: Do not use methods or classes that appear neither in the reference code nor in the API documentation.',
      '--- END REFERENCE CODE ---',
    );
  }
  parts.push('');
  if (lessons) parts.push('--- LIÇÕES APRENDIDAS DO BANCO DE DADOS (NÃO REPITA ERROS) ---', lessons, closingDashes);
  parts.push(
    '',
    '--- API DOCUMENTATION ---',
    `IMPORTANT: This section contains the OFFICIAL documentation for ${loader} ${version}. `,
    'IGNORE your internal training data if it conflicts with this.',
    buildKnowledgeContext(version, loader),
  );
  return parts.join('\n');
}

/** The data folders a mod most often writes, in the version's names: "data/{modid}/recipe/", "data/{modid}/loot_table/", … */
function dataFolderNames(version: string): string {
  const folders = [
    recipeFolderFor(version),
    ...['loot_table', 'tags/block', 'tags/item', 'advancement'].map((name) => dataFolderFor(version, name)),
  ];
  return folders.map((folder) => `"data/{modid}/${folder}/"`).join(', ');
}

/** The lines every creation prompt ends with, the scratch fallback included. */
export function finalOutputRules(version: string): string {
  const lines = [
    '- Generate only necessary files.',
    '- Do not invent extra files to reach a quota.',
    '- Never fake PNG files using text content.',
    '- If a texture placeholder is needed, use a textual placeholder file.',
    `- Use the data folder names of ${version}: ${dataFolderNames(version)}.`,
    '- Return only valid JSON.',
  ];
  return `\n\nFINAL OUTPUT RULES:\n${lines.map((line) => `${line}\n`).join('')}`;
}

export function buildGenerationPrompt(
  request: string,
  version: string,
  loader: string,
  details: PromptDetails,
  referenceCode: string,
  learnedLessons: string,
): string {
  return `\n${buildTemplatePrompt(request, version, loader, details, referenceCode, learnedLessons)}${finalOutputRules(version)}`;
}

export function buildEditPrompt(
  mod: PageMod,
  request: string,
  version: string,
  loader: string,
  referenceCode: string,
  learnedLessons: string,
): string {
  const lessons = lessonsText(learnedLessons);
  const parts = [
    `You are a Strict Code Verification Agent editing an existing Minecraft Mod (${loader} ${version}).`,
    `Current Mod Name: ${mod.name}`,
    `User Request for Changes: "${request}"`,
    '',
  ];
  if (referenceCode) {
    parts.push(
      '--- REFERENCE CODE (THE TRUTH) ---',
      'The user has provided external code to use as a ground-truth example.',
      'Analyze this code to understand how to implement the requested features correctly.',
      referenceCode,
      '--- END REFERENCE ---',
    );
  }
  parts.push('');
  if (lessons) {
    parts.push(
      '--- LIÇÕES APRENDIDAS DO BANCO DE DADOS ---',
      'Evite estes erros passados identificados por usuários:',
      lessons,
      closingDashes,
    );
  }
  parts.push(
    '',
    'Here are the current files:',
    '--- START CURRENT FILES ---',
    fileListing(mod.files),
    '--- END CURRENT FILES ---',
    '',
    'INSTRUCTIONS:',
    '1. **VERIFY API USAGE**: Only use methods found in the current files, the Reference Code, or the API Documentation below. Do not invent methods.',
    '2. **MANDATORY RESOURCES WHEN NEEDED**: New blocks and items bring their blockstates, models, loot tables, recipes and translations as JSON files.',
    '3. **NO FAKE PNG FILES**: Never write text inside a .png file; use a .txt or .json placeholder instead.',
    '4. **CONSISTENCY**: Keep package names, ids and registrations consistent across every file.',
    `5. **CORRECT DATA PATHS**: Use the data folder names of ${version}: ${dataFolderNames(version)}.`,
    '',
    '--- API DOCUMENTATION ---',
    buildKnowledgeContext(version, loader),
    '',
    'IMPORTANT: Return ONLY a valid JSON object. Do NOT include markdown code blocks, explanations, or any text before/after the JSON.',
    'Return the updated mod structure as a JSON object matching the schema, with every file you add or change in full; files you leave out are kept as they are.',
  );
  return parts.join('\n');
}

/** A chat line's text as the prompt shows it. */
export function chatTextToString(text: unknown): string {
  if (typeof text === 'string') return text;
  if (text === undefined || text === null) return '';
  try {
    const json = JSON.stringify(text);
    return json === undefined ? String(text) : json;
  } catch {
    return String(text);
  }
}

export function buildChatPrompt(
  mod: PageMod | null,
  selectedFile: ModFile | null,
  history: readonly ChatMessage[],
  question: string,
  version: string,
  loader: string,
): string {
  const historyText = history.map((message) => `${message.role}: ${chatTextToString(message.text)}`).join('\n');
  const modLine = mod
    ? `O usuário está trabalhando no mod '${mod.name}', que tem os seguintes arquivos: ${mod.files.map((f) => f.path).join(', ')}.`
    : 'Nenhum mod está carregado no momento.';
  const fileLine = selectedFile
    ? `O usuário está atualmente visualizando o arquivo '${selectedFile.path}'. Seu conteúdo é:\n\`\`\`\n${isBinaryFilePath(selectedFile.path) ? binaryFileNote : selectedFile.content}\n\`\`\``
    : 'Nenhum arquivo está selecionado no momento.';
  return [
    historyText,
    `User: ${question}`,
    '',
    'CONTEXTO:',
    `- Modloader: ${loader}`,
    `- Versão: ${version}`,
    `- ${modLine}`,
    `- ${fileLine}`,
    '',
    'REGRAS ESTRITAS:',
    '1. Responda em Português do Brasil.',
    '2. NÃO ALUCINE CÓDIGO: se não tiver certeza de uma API nesta versão, diga que ela precisa ser verificada ou pode ter mudado.',
    '3. USE A BASE DE CONHECIMENTO: baseie as respostas na documentação oficial abaixo.',
    "4. REGRA DOS RECURSOS: para texturas ou receitas, verifique se o arquivo JSON existe em 'src/main/resources'; não use DataGen para correções rápidas.",
    '5. APRENDA COM ERROS PASSADOS: não repita soluções que já falharam nesta conversa.',
    '6. NÃO FINJA PNG REAL: arquivos de texto não são imagens PNG reais.',
    '',
    '--- BASE DE CONHECIMENTO (OFICIAL) ---',
    buildKnowledgeContext(version, loader),
  ].join('\n');
}
