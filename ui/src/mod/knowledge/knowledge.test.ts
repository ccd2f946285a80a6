import { describe, expect, it } from 'vitest';
import { fabric12110Documents, fabric12110Topics } from './documents/fabric12110';
import { fabric12111Documents, fabric12111Topics } from './documents/fabric12111';
import { neoforgeDocuments, neoforgeTopics } from './documents/neoforge121';
import { generalFabricDocument, nbtDocument, recipeFormatsDocument } from './documents/single';
import { buildKnowledgeContext, documentedVersions, hasOfficialDocumentation, knowledgeBundle } from './index';

const nbtHeader = '\n\n=== UNIVERSAL MINECRAFT NBT KNOWLEDGE ===\n';

describe('knowledge library', () => {
  it('holds 125 documents in six groups with their heading forms and topic order', () => {
    expect(nbtDocument.startsWith('\n### MINECRAFT NBT (NAMED BINARY TAG) FORMAT SPECIFICATION\n')).toBe(true);
    expect(generalFabricDocument.startsWith('\n### GENERAL FABRIC MODDING KNOWLEDGE BASE (Multi-Version)\n')).toBe(
      true,
    );
    expect(
      recipeFormatsDocument.startsWith('\n### MINECRAFT RECIPE JSON FORMATS (UNIVERSAL: FABRIC, FORGE, NEOFORGE)\n'),
    ).toBe(true);

    expect(fabric12110Topics).toEqual([
      'Project Structure', 'Advanced Generation Rules', 'Data Generation', 'Items', 'Blocks', 'Blockstates',
      'Block Models', 'Item Models', 'Item Interactions', 'Creative Tabs', 'Tools', 'Armor', 'Potions',
      'Spawn Eggs', 'Recipes', 'Loot Tables', 'Tags', 'Advancements', 'Translations', 'Data Components',
      'Sounds', 'Commands', 'Events', 'Particles', 'Key Mappings', 'Rendering', 'Custom Enchantments',
      'Block Entities',
    ]); // prettier-ignore
    fabric12110Documents.forEach((doc, i) =>
      expect(doc.startsWith(`### FABRIC 1.21.10 - ${fabric12110Topics[i]}\nVersion: 1.21.10\n`)).toBe(true),
    );

    expect(fabric12111Topics).toEqual([
      'Project Structure', 'Items', 'Blocks', 'Block States', 'Block Entities', 'Block Entity Renderers',
      'Block Appearance', 'Entity Attributes', 'Mob Effects', 'Damage Types', 'Sounds', 'Commands',
      'Rendering & GUI', 'Custom Screens', 'Custom Widgets', 'Custom Particles', 'Translation Generation (Datagen)',
      'Model Generation (Datagen)', 'Item Model Generation (Datagen)', 'Tag Generation (Datagen)',
      'Advancement Generation (Datagen)', 'Recipe Generation (Datagen)', 'Loot Table Generation (Datagen)',
      'Codecs (DataFixerUpper)', 'Data Attachments', 'Saved Data (World Persistence)', 'Loom (Gradle Plugin)',
      'Java Bytecode & Mixins', 'Events & Loot Tables', 'Text & Translations', 'Key Mappings (Keybinds)',
      'Debugging', 'Block Models', 'Item Models', 'Item Appearance & Tint Sources',
      'Custom Creative Tabs (Item Groups)', 'Custom Item Interactions', 'Custom Enchantments & Effects',
      'Tools & Weapons', 'Custom Armor', 'Potions & Brewing', 'Spawn Eggs', 'Data Generation Setup',
    ]); // prettier-ignore
    fabric12111Documents.forEach((doc, i) =>
      expect(doc.startsWith(`### FABRIC 1.21.11 KNOWLEDGE BASE - ${fabric12111Topics[i]}\nVersion: 1.21.11\n`)).toBe(
        true,
      ),
    );

    expect(neoforgeTopics).toEqual([
      'Worldgen', 'Networking', 'Advanced Topics', 'Mod Files', 'Structuring Your Mod', 'Versioning', 'Registries',
      'Sides', 'Events', 'Blocks', 'Blockstates', 'Items', 'The Interaction Pipeline', 'Data Components',
      'Tools & Armor', 'Mob Effects & Potions', 'Block Entities', 'BlockEntityRenderer', 'Resources',
      'Client: I18n and L10n', 'Client: Models', 'Client: Baked Models', 'Client: Model Datagen',
      'Client: Custom Model Loaders', 'Client: Particles', 'Client: Sounds', 'Client: Textures',
      'Server: Advancements', 'Server: Data Load Conditions', 'Server: Damage Types & Damage Sources',
      'Server: Data Maps', 'Server: Built-In Data Maps',
      'Enchantments', 'Loot Tables', 'Custom Loot Objects', 'Global Loot Modifiers', 'Loot Conditions',
      'Loot Functions',
      'Recipes', 'Built-In Recipe Types', 'Ingredients', 'Tags', 'Containers', 'Capabilities', 'Entities',
      'Named Binary Tag (NBT)', 'Codecs', 'Data Attachments', 'Saved Data', 'Menus', 'Screens',
    ]); // prettier-ignore
    neoforgeDocuments.forEach((doc, i) => {
      const topic = neoforgeTopics[i];
      if (i < 32) {
        expect(doc.startsWith(`### NEOFORGE 1.21 & 1.21.1 KNOWLEDGE BASE - ${topic}\nVersion: 1.21 - 1.21.1\n`)).toBe(
          true,
        );
      } else if (i < 38) {
        expect(doc.startsWith(`Version: 1.21 - 1.21.1\n# ${topic}\n`)).toBe(true);
      } else {
        expect(doc.startsWith(`Version: 1.21 - 1.21.1 neoforge\n# ${topic}\n`)).toBe(true);
      }
    });

    expect(3 + fabric12110Documents.length + fabric12111Documents.length + neoforgeDocuments.length).toBe(125);
  });

  it('joins a bundle with a leading newline, "\\n---\\n" between documents and a final newline', () => {
    expect(knowledgeBundle(['a', 'b', 'c'])).toBe('\na\n---\nb\n---\nc\n');
    expect(knowledgeBundle(['only'])).toBe('\nonly\n');
  });

  it('knows which versions of each loader are documented', () => {
    expect(documentedVersions('Fabric')).toEqual(['1.21.11', '1.21.10']);
    expect(documentedVersions('NeoForge')).toEqual(['1.21.1', '1.21']);
    expect(documentedVersions('Forge')).toEqual([]);
    expect(documentedVersions('Quilt')).toEqual([]);
    expect(documentedVersions('constructor')).toEqual([]);
    const cases: Array<[string, string, boolean]> = [
      ['1.21.11', 'Fabric', true],
      ['1.21.10', 'Fabric', true],
      ['1.21.9', 'Fabric', false],
      ['1.21.1', 'NeoForge', true],
      ['1.21', 'NeoForge', true],
      ['1.21.1', 'Forge', false],
      ['1.21.11', 'fabric', false],
    ];
    for (const [version, loader, expected] of cases) {
      expect(hasOfficialDocumentation(version, loader), `${loader} ${version}`).toBe(expected);
    }
  });
});

describe('buildKnowledgeContext', () => {
  const fabric12111Bundle = knowledgeBundle(fabric12111Documents);
  const fabric12110Bundle = knowledgeBundle(fabric12110Documents);
  const neoforgeBundle = knowledgeBundle(neoforgeDocuments);

  function recipeSection(version: string): string {
    return `\n\n=== UNIVERSAL RECIPE FORMATS (${version}) ===\nVERSION COMPATIBILITY MATRIX (SOURCE OF TRUTH)\n`;
  }

  it('assembles the Fabric 1.21.11 context in order with its exact separators', () => {
    const context = buildKnowledgeContext('1.21.11', 'Fabric');
    const expectedHead =
      nbtHeader +
      nbtDocument +
      generalFabricDocument +
      '\n\n=== OFFICIAL FABRIC 1.21.11 DOCUMENTATION ===\n' +
      'IMPORTANT: The following documentation overrides any internal training data. You MUST follow these patterns for version 1.21.11.\n' +
      fabric12111Bundle +
      recipeSection('1.21.11');
    expect(context.startsWith(expectedHead)).toBe(true);
    expect(context).toContain('- Data folder for recipes: data/{modid}/recipe/\n');
    expect(context).toContain(
      '- Crafting key/ingredient encoding: "minecraft:item" or "#namespace:tag" (string form; alternatives as a list of item ids)',
    );
    expect(context).toContain(
      "\nIMPORTANT: These JSON structures apply to ALL modloaders (Fabric, Forge, NeoForge) for version 1.21.11.\nRecipes must be located in 'data/{modid}/recipe/'.\n",
    );
    expect(context.endsWith(recipeFormatsDocument)).toBe(true);
    expect(context).not.toContain(fabric12110Bundle);
  });

  it('gives Fabric 1.21.10 the advanced bundle and NeoForge 1.21 / 1.21.1 their bundle with four notes', () => {
    const fabric = buildKnowledgeContext('1.21.10', 'Fabric');
    expect(fabric).toContain(
      '\n\n=== ADVANCED FABRIC 1.21.10 DOCUMENTATION ===\nIMPORTANT: The following documentation overrides any internal training data. You MUST follow these patterns for version 1.21.10.\n' +
        fabric12110Bundle +
        recipeSection('1.21.10'),
    );
    for (const version of ['1.21', '1.21.1']) {
      const neo = buildKnowledgeContext(version, 'NeoForge');
      expect(
        neo.startsWith(
          nbtHeader +
            nbtDocument +
            '\n\n=== OFFICIAL NEOFORGE 1.21 / 1.21.1 DOCUMENTATION ===\n' +
            'IMPORTANT: The following documentation is the SOURCE OF TRUTH for NeoForge 1.21 and 1.21.1 ONLY. \n' +
            'It covers Registration, Data Maps, Codecs, and Event Systems specific to this version range. \n' +
            'Do NOT use old Forge methods. \n' +
            'Do NOT invent methods from 1.21.2+ if they are not in this doc. \n' +
            neoforgeBundle +
            recipeSection(version),
        ),
        version,
      ).toBe(true);
      expect(neo).toContain(
        '- Crafting key/ingredient encoding: { "item": "minecraft:item" } or { "tag": "namespace:tag" }',
      );
      expect(neo).toContain('- Crafting result field: "id"');
      expect(neo).toContain('- Smithing result encoding: { "id": "minecraft:result_item" }');
      expect(neo).not.toContain(generalFabricDocument);
    }
  });

  it('selects only what each loader and version has', () => {
    const rows: Array<{ version: string; loader: string; general: boolean; bundle: string | null; recipes: boolean }> =
      [
        { version: '1.21.9', loader: 'Fabric', general: true, bundle: null, recipes: true },
        { version: '1.20.1', loader: 'Fabric', general: true, bundle: null, recipes: false },
        { version: '1.21.4', loader: 'NeoForge', general: false, bundle: null, recipes: true },
        { version: '1.20.1', loader: 'NeoForge', general: false, bundle: null, recipes: false },
        { version: '1.21.1', loader: 'Forge', general: false, bundle: null, recipes: true },
        { version: '1.21.11', loader: 'Forge', general: false, bundle: null, recipes: true },
      ];
    const bundles = [fabric12110Bundle, fabric12111Bundle, neoforgeBundle];
    for (const row of rows) {
      const context = buildKnowledgeContext(row.version, row.loader);
      const label = `${row.loader} ${row.version}`;
      expect(context.startsWith(nbtHeader + nbtDocument), label).toBe(true);
      expect(context.includes(generalFabricDocument), label).toBe(row.general);
      for (const bundle of bundles) expect(context.includes(bundle), label).toBe(false);
      expect(context.includes('=== UNIVERSAL RECIPE FORMATS'), label).toBe(row.recipes);
      expect(context.includes(recipeFormatsDocument), label).toBe(row.recipes);
    }
    expect(buildKnowledgeContext('1.20.1', 'Forge')).toBe(nbtHeader + nbtDocument);
  });
});
