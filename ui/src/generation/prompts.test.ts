// @vitest-environment node
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it, vi } from 'vitest';
import { buildKnowledgeContext } from '../mod/knowledge';
import {
  buildChatPrompt,
  buildEditPrompt,
  buildGenerationPrompt,
  buildScratchPrompt,
  buildTemplatePrompt,
  chatTextToString,
  binaryFileNote,
  fileListing,
  lessonsText,
} from './prompts';
import type { PromptDetails } from './prompts';
import type { ChatMessage } from './types';

// Small stand-ins for the three project templates: each names itself and carries every token.
vi.mock('./workshop', () => ({
  projectTemplateFiles: (kind: string) => [
    {
      path: 'src/main/java/{{PACKAGE_PATH}}/{{MOD_NAME}}.java',
      content:
        `// template ${kind}\npackage {{PACKAGE_PATH}};\nclass {{MOD_NAME}} { String id = "{{MOD_ID}}"; String v = "{{MOD_VERSION}}"; ` +
        `String d = "{{MOD_DESCRIPTION}}"; String a = "{{MOD_AUTHOR}}"; String g = "{{MAVEN_GROUP}}"; ` +
        `String m = "{{MAIN_CLASS}}"; String dg = "{{DATAGEN_CLASS}}"; }`,
    },
    { path: 'src/main/java/com/example/TemplateMod.java', content: 'x' },
  ],
}));

const details = (name: string, author = ''): PromptDetails => ({
  name,
  author,
  website: '',
  license: 'MIT',
  description: '',
});

/** A mod of two small files, as the edit and chat prompts list them. */
const rubyMod = {
  name: 'Ruby',
  modid: 'ruby',
  description: '',
  files: [
    { path: 'a.java', content: 'A' },
    { path: 'b.json', content: '{}' },
  ],
};

function order(text: string, parts: string[]): void {
  let at = -1;
  for (const part of parts) {
    const next = text.indexOf(part, at + 1);
    expect(next, `"${part}" after position ${at}`).toBeGreaterThan(at);
    at = next;
  }
}

describe('shared prompt pieces', () => {
  it('renders lessons and file listings', () => {
    expect(lessonsText('')).toBe('');
    expect(lessonsText('\n- [10:00] FEEDBACK: x')).toBe('\n\n=== SESSÃO ATUAL ===\n\n- [10:00] FEEDBACK: x');
    expect(
      fileListing([
        { path: 'a', content: '1' },
        { path: 'b', content: '2' },
      ]),
    ).toBe('// File: a\n1\n\n---\n\n// File: b\n2\n\n---\n\n');
    // A binary file is named with a note: its bytes would be weight the model cannot read.
    expect(fileListing([{ path: 'assets/m/textures/item/ruby.PNG', content: 'iVBORw0KGgoAAAANSUhEUg==' }])).toBe(
      `// File: assets/m/textures/item/ruby.PNG\n${binaryFileNote}\n\n---\n\n`,
    );
    expect(chatTextToString(undefined)).toBe('');
    expect(chatTextToString({ a: 1 })).toBe('{"a":1}');
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(chatTextToString(cyclic)).toBe('[object Object]');
  });
});

describe('creation prompts', () => {
  it('uses the 1.21.1 template for Fabric 1.21.11 with the 1.21.11 knowledge context', () => {
    const prompt = buildTemplatePrompt('Um mod de rubi', '1.21.11', 'Fabric', details('Ruby Mod', 'Ana Lu'), '', '');
    order(prompt, [
      'You are an expert Minecraft Fabric mod developer for version 1.21.11.',
      'Your Goal: Take a base template project and add the features requested by the user.',
      'CRITICAL RESOURCE RULE:',
      "'src/main/resources/data/{modid}/recipe/{name}.json'",
      'Your output must be a COMPLETE mod structure for the requested features.',
      'FABRIC SPECIFIC INSTRUCTIONS:',
      'User Request: "Um mod de rubi"',
      'Base Template Project:',
      '--- START TEMPLATE ---',
      '// File: src/main/java/com/analu/rubymod/RubyMod.java\n// template fabric-1.21.1\npackage com.analu.rubymod;',
      '--- END TEMPLATE ---',
      '--- API DOCUMENTATION ---',
      'IMPORTANT: This section contains the OFFICIAL documentation for Fabric 1.21.11. ',
      'IGNORE your internal training data if it conflicts with this.',
    ]);
    expect(prompt).toContain(
      'String id = "rubymod"; String v = "1.0.0"; String d = "Um mod de rubi"; String a = "Ana Lu"; String g = "com.analu"; String m = "{{MAIN_CLASS}}"; String dg = "{{DATAGEN_CLASS}}";',
    );
    expect(prompt).toContain('// File: src/main/java/com/example/TemplateMod.java\n');
    expect(prompt.endsWith(buildKnowledgeContext('1.21.11', 'Fabric'))).toBe(true);
    expect(prompt).not.toContain('--- REFERENCE CODE');
    expect(prompt).not.toContain('LIÇÕES APRENDIDAS');
  });

  it('chooses the template and the loader block by loader and version', () => {
    const rows: Array<[string, string, string, string]> = [
      ['1.21.10', 'Fabric', 'template fabric-1.21.10', 'FABRIC SPECIFIC INSTRUCTIONS:'],
      ['1.21.4', 'Fabric', 'template fabric-1.21.1', 'FABRIC SPECIFIC INSTRUCTIONS:'],
      ['1.21', 'NeoForge', 'template neoforge', 'NEOFORGE SPECIFIC INSTRUCTIONS:'],
      ['1.21.1', 'NeoForge', 'template neoforge', 'NEOFORGE SPECIFIC INSTRUCTIONS:'],
    ];
    for (const [version, loader, template, block] of rows) {
      const prompt = buildTemplatePrompt('x', version, loader, details(''), '', '');
      expect(prompt, `${loader} ${version}`).toContain(template);
      expect(prompt).toContain(block);
      expect(prompt.endsWith(buildKnowledgeContext(version, loader))).toBe(true);
    }
    const neo = buildTemplatePrompt('x', '1.21.1', 'NeoForge', details(''), '', '');
    expect(neo).toContain('You are an expert Minecraft NeoForge mod developer for version 1.21.1.');
    expect(neo).toContain(
      "Use 'DeferredRegister' and register it to the mod's 'IEventBus' in the main mod class constructor.",
    );
  });

  it('names the class from the request when the details have no name, else "unnamedmod"', () => {
    expect(buildTemplatePrompt('Lava-Boots que andam', '1.21.11', 'Fabric', details(''), '', '')).toContain(
      '// File: src/main/java/com/user/lavaboots/LavaBoots.java',
    );
    expect(buildTemplatePrompt('!!! boots', '1.21.11', 'Fabric', details('  '), '', '')).toContain(
      'String id = "unnamedmod"',
    );
  });

  it('falls back to the scratch prompt for Forge, old Fabric and other NeoForge versions', () => {
    for (const [version, loader] of [
      ['1.21.1', 'Forge'],
      ['1.20.1', 'Fabric'],
      ['1.21.4', 'NeoForge'],
    ]) {
      expect(buildTemplatePrompt('x', version, loader, details('A'), 'code', 'l')).toBe(
        buildScratchPrompt('x', version, loader, 'code', 'l'),
      );
    }
  });

  it('lays out the scratch prompt with its optional parts', () => {
    const prompt = buildScratchPrompt('espada', '1.20.1', 'Forge', 'class Ref {}', '- lição');
    order(prompt, [
      'Create a functional Minecraft Mod from scratch.',
      'Parameters:\n- Minecraft Version: 1.20.1\n- Modloader: Forge\n- User Request: "espada"',
      '--- USER PROVIDED REFERENCE CODE (HIGHEST PRIORITY) ---\nUse the following code as your STRICT guide for syntax and API usage.\nclass Ref {}\n---',
      '--- LIÇÕES APRENDIDAS (CRÍTICO) ---\nA IA aprendeu com feedback de usuários anteriores. NÃO REPITA esses erros:\n\n\n=== SESSÃO ATUAL ===\n- lição\n---',
      'CRITICAL RULES:',
      '**USE OFFICIAL DOCUMENTATION**',
      'Forge 1.20.1',
      'You MUST use it. Do not guess or use outdated training data.',
      '**MIMIC**',
      '**NO DATA GENERATOR DEPENDENCY**',
      '**GENERATE ONLY NECESSARY FILES**',
      '**NO FAKE PNG FILES**: Never write text such as "#FF0000" inside a .png file. If you need a placeholder asset, use a textual placeholder file instead.',
      buildKnowledgeContext('1.20.1', 'Forge'),
      'Return the response strictly as a JSON object matching the provided schema.',
    ]);
    expect(buildScratchPrompt('x', '1.20.1', 'Forge', '', '')).not.toMatch(/REFERENCE CODE|LIÇÕES/);
  });

  it('wraps the creation prompt with a leading newline and the final output rules', () => {
    const rules = (folders: string) =>
      '\n\nFINAL OUTPUT RULES:\n- Generate only necessary files.\n- Do not invent extra files to reach a quota.\n' +
      '- Never fake PNG files using text content.\n- If a texture placeholder is needed, use a textual placeholder file.\n' +
      `- Use the data folder names of ${folders}.\n- Return only valid JSON.\n`;
    expect(buildGenerationPrompt('x', '1.21.11', 'Fabric', details('A'), '', '')).toBe(
      `\n${buildTemplatePrompt('x', '1.21.11', 'Fabric', details('A'), '', '')}${rules('1.21.11: "data/{modid}/recipe/", "data/{modid}/loot_table/", "data/{modid}/tags/block/", "data/{modid}/tags/item/", "data/{modid}/advancement/"')}`,
    );
    expect(buildGenerationPrompt('x', '1.20.1', 'Fabric', details('A'), '', '')).toBe(
      `\n${buildScratchPrompt('x', '1.20.1', 'Fabric', '', '')}${rules('1.20.1: "data/{modid}/recipes/", "data/{modid}/loot_tables/", "data/{modid}/tags/blocks/", "data/{modid}/tags/items/", "data/{modid}/advancements/"')}`,
    );
  });

  it('adds the reference code and lessons sections to the template prompt', () => {
    const prompt = buildTemplatePrompt('x', '1.21.1', 'NeoForge', details('A'), 'REF', '- l');
    order(prompt, [
      '--- END TEMPLATE ---',
      '--- REFERENCE CODE / KNOWLEDGE BASE (THE TRUTH) ---\nThe user has provided the following code from an existing, working mod.\nYOU MUST TREAT THIS AS THE SOURCE OF TRUTH.\nREF\nSTRICT INSTRUCTIONS FOR REFERENCE CODE:',
      'If the reference code registers an item using a specific helper method, you MUST use that exact pattern.',
      '**MIMIC STRUCTURE**',
      '**NO HALLUCINATIONS**',
      '--- END REFERENCE CODE ---',
      '--- LIÇÕES APRENDIDAS DO BANCO DE DADOS (NÃO REPITA ERROS) ---\n\n\n=== SESSÃO ATUAL ===\n- l\n---',
      '--- API DOCUMENTATION ---',
    ]);
  });
});

describe('edit prompt', () => {
  it('lists every file of the mod and ends with the return rules', () => {
    const prompt = buildEditPrompt(rubyMod, 'mais rubis', '1.21.1', 'NeoForge', 'REF', '- l');
    order(prompt, [
      'You are a Strict Code Verification Agent editing an existing Minecraft Mod (NeoForge 1.21.1).',
      'Current Mod Name: Ruby',
      'User Request for Changes: "mais rubis"',
      '--- REFERENCE CODE (THE TRUTH) ---\nThe user has provided external code to use as a ground-truth example.\nAnalyze this code to understand how to implement the requested features correctly.\nREF\n--- END REFERENCE ---',
      '--- LIÇÕES APRENDIDAS DO BANCO DE DADOS ---\nEvite estes erros passados identificados por usuários:\n\n\n=== SESSÃO ATUAL ===\n- l\n---',
      'Here are the current files:\n--- START CURRENT FILES ---\n// File: a.java\nA\n\n---\n\n// File: b.json\n{}\n\n---\n\n\n--- END CURRENT FILES ---',
      'INSTRUCTIONS:',
      '**VERIFY API USAGE**: Only use methods found in the current files, the Reference Code, or the API Documentation below. Do not invent methods.',
      '**MANDATORY RESOURCES WHEN NEEDED**',
      '**NO FAKE PNG FILES**',
      '**CONSISTENCY**',
      '**CORRECT DATA PATHS**: Use the data folder names of 1.21.1: "data/{modid}/recipe/", "data/{modid}/loot_table/", "data/{modid}/tags/block/", "data/{modid}/tags/item/", "data/{modid}/advancement/".',
      '--- API DOCUMENTATION ---',
      buildKnowledgeContext('1.21.1', 'NeoForge'),
      'IMPORTANT: Return ONLY a valid JSON object. Do NOT include markdown code blocks, explanations, or any text before/after the JSON.\nReturn the updated mod structure as a JSON object matching the schema, with every file you add or change in full; files you leave out are kept as they are.',
    ]);
    expect(buildEditPrompt(rubyMod, 'x', '1.20.1', 'Fabric', '', '')).toContain(
      '"data/{modid}/recipes/", "data/{modid}/loot_tables/"',
    );
  });
});

describe('chat prompt', () => {
  const history: ChatMessage[] = [
    { id: '1', role: 'user', text: 'oi', timestamp: 1 },
    { id: '2', role: 'model', text: 'olá', timestamp: 2 },
  ];

  it('sends the history, the question, the context and the rules in Portuguese', () => {
    const prompt = buildChatPrompt(rubyMod, rubyMod.files[0], history, 'como?', '1.21.11', 'Fabric');
    order(prompt, [
      'user: oi\nmodel: olá\nUser: como?',
      'CONTEXTO:\n- Modloader: Fabric\n- Versão: 1.21.11',
      "O usuário está trabalhando no mod 'Ruby', que tem os seguintes arquivos: a.java, b.json.",
      "O usuário está atualmente visualizando o arquivo 'a.java'. Seu conteúdo é:\n```\nA\n```",
      'REGRAS ESTRITAS:',
      'Responda em Português do Brasil.',
      'NÃO ALUCINE CÓDIGO',
      'USE A BASE DE CONHECIMENTO',
      'REGRA DOS RECURSOS',
      'APRENDA COM ERROS PASSADOS',
      'NÃO FINJA PNG REAL',
      '--- BASE DE CONHECIMENTO (OFICIAL) ---',
    ]);
    expect(prompt.endsWith(buildKnowledgeContext('1.21.11', 'Fabric'))).toBe(true);
  });

  it('says so when no mod is loaded and no file is selected', () => {
    const prompt = buildChatPrompt(null, null, [], 'oi', '1.21.1', 'NeoForge');
    expect(prompt.startsWith('\nUser: oi\n')).toBe(true);
    expect(prompt).toContain('Nenhum mod está carregado no momento.');
    expect(prompt).toContain('Nenhum arquivo está selecionado no momento.');
  });
});

describe('the data folders the prompts name', () => {
  const { dataFolders } = JSON.parse(
    readFileSync(fileURLToPath(new URL('../../../tests/fixtures/rules/version-facts.json', import.meta.url)), 'utf8'),
  ) as { dataFolders: { renames: [string, string][]; cases: { version: string; singular: boolean }[] } };

  it.each(dataFolders.cases)('$version: the names the version reads, never the others', ({ version, singular }) => {
    for (const loader of ['Fabric', 'NeoForge']) {
      const prompts = [
        buildGenerationPrompt('um bloco de rubi', version, loader, details('Ruby'), '', ''),
        buildEditPrompt(rubyMod, 'um bloco de rubi', version, loader, '', ''),
      ];
      for (const prompt of prompts) {
        for (const name of ['loot_table', 'tags/block', 'tags/item']) {
          const [plural, single] = dataFolders.renames.find(([, entry]) => entry === name)!;
          expect(prompt, `${loader} ${version}`).toContain(`data/{modid}/${singular ? single : plural}/`);
          expect(prompt, `${loader} ${version}`).not.toMatch(
            new RegExp(`data/(?:\\{modid\\}|minecraft)/${singular ? plural : single}/`),
          );
        }
      }
    }
  });
});
