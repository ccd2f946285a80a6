// The builders' output handler over a recording port: the refusals in their order, the manual road's common
// tail, the AI road, and the recipe writer's and asset helpers' edge cases.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshModDetails, type ModFile, type PageMod } from '../../mod/types';
import { modelJsonText, textureContent, visualAssetFiles } from '../../mod/visualAssets';
import { defaultItemConfig, defaultToolConfig, NAME_MAX_LENGTH } from '../types';
import { AI_START_DELAY_MS, generateFromVisualBuilder, manualContext, manualJavaPreview } from './generate';
import { blockRoad, itemRoad, toolRoad } from './manual';
import type { BuilderOutputPort, BuilderOutputState, MappingProfileName, PendingBuilderAssets } from './ports';
import { buildRecipeJson, recipeFilesFor } from './recipeFiles';

interface Recorded {
  port: BuilderOutputPort;
  state: BuilderOutputState;
  toasts: [string, string][];
  activity: string[];
  closed: number;
  shown: { mod: PageMod; selected: ModFile | null } | null;
  prompt: string | null;
  pending: PendingBuilderAssets | null;
  started: number;
  /** The questions asked, and the answer each gets. */
  questions: string[];
  answer: boolean;
}

function recordingPort(state: Partial<BuilderOutputState> = {}, profile: MappingProfileName = 'yarn'): Recorded {
  const rec: Recorded = {
    state: {
      details: freshModDetails({ name: 'Gemas Raras' }),
      gameVersion: '1.21.1',
      loader: 'Fabric',
      mod: null,
      ...state,
    },
    toasts: [],
    activity: [],
    closed: 0,
    shown: null,
    prompt: null,
    pending: null,
    started: 0,
    questions: [],
    answer: false,
  } as unknown as Recorded;
  rec.port = {
    get: () => rec.state,
    closeChooser: () => {
      rec.closed += 1;
    },
    pushToast: (message, type) => rec.toasts.push([message, type ?? 'info']),
    appendActivity: (line) => rec.activity.push(line),
    mappingProfile: () => profile,
    showManualResult: (mod, selected) => {
      rec.shown = { mod, selected };
      rec.state = { ...rec.state, mod };
    },
    setPrompt: (prompt) => {
      rec.prompt = prompt;
    },
    setPendingAssets: (pending) => {
      rec.pending = pending;
    },
    startGeneration: () => {
      rec.started += 1;
    },
    confirm: async (question) => {
      rec.questions.push(question);
      return rec.answer;
    },
  };
  return rec;
}

const currentMod: PageMod = {
  name: 'Gemas Raras',
  modid: 'gemas',
  description: 'antes',
  files: [
    { path: 'build.gradle', content: 'plugins {}' },
    { path: 'src/main/resources/assets/gemas/lang/en_us.json', content: '{\n  "a": "b"\n}' },
  ],
};

describe('generateFromVisualBuilder refusals', () => {
  it.each<[string, Partial<BuilderOutputState>, string, unknown, 'manual' | 'ai', [string, string], string]>([
    [
      'a blank mod name',
      { details: freshModDetails({ name: '  ' }) },
      'item',
      defaultItemConfig(),
      'manual',
      ["Informe primeiro o nome do mod em 'Detalhes do Mod'.", 'error'],
      '❌ Construtor Visual bloqueado: nome do mod não informado.',
    ],
    [
      'an unknown kind',
      {},
      'dragon',
      {},
      'ai',
      ['Tipo visual "dragon" não reconhecido.', 'error'],
      '❌ Tipo visual não reconhecido: "dragon".',
    ],
    [
      'a version before the builders',
      { gameVersion: '1.19.4' },
      'weapon',
      defaultToolConfig(),
      'manual',
      ['Criador de Ferramenta disponível a partir de 1.20.', 'error'],
      '❌ Construtor Visual bloqueado: Criador de Ferramenta disponível a partir de 1.20.',
    ],
    [
      'the manual road outside Fabric',
      { loader: 'NeoForge' },
      'item',
      defaultItemConfig(),
      'manual',
      [
        "Geração manual do Construtor Visual está disponível apenas para Fabric no momento. Use 'Gerar com IA'.",
        'error',
      ],
      "❌ Geração manual do Construtor Visual está disponível apenas para Fabric no momento. Use 'Gerar com IA'.",
    ],
    [
      'a player armor set in manual mode',
      {},
      'armor',
      { armorTarget: 'player', name: 'Set' },
      'manual',
      ["No modo manual, armadura de jogador ainda não está pronta. Use 'Expandir com IA'.", 'info'],
      'ℹ️ Armadura de cavalo já está disponível no modo manual. Armadura de jogador segue no modo IA.',
    ],
    [
      'an entity in manual mode',
      {},
      'entity',
      { name: 'Boss' },
      'manual',
      ["Esse tipo ainda não foi implementado no modo manual. Use 'Expandir com IA'.", 'info'],
      'ℹ️ Tipo "entity" ainda não implementado no construtor visual manual.',
    ],
  ])('%s: one notification, one line, nothing changed', async (_label, state, kind, config, mode, toast, line) => {
    const rec = recordingPort({ mod: currentMod, ...state });
    expect(await generateFromVisualBuilder(rec.port, kind, config, mode)).toBe(false);
    // The builder stays open with what was typed.
    expect(rec.closed).toBe(0);
    expect(rec.toasts).toEqual([toast]);
    expect(rec.activity).toEqual([line]);
    expect(rec.shown).toBeNull();
    expect(rec.prompt).toBeNull();
    expect(rec.pending).toBeNull();
  });
});

describe('the manual road', () => {
  it('writes into a fresh scaffold when there is no mod, selects the model and reports success', async () => {
    const rec = recordingPort({ mod: null, gameVersion: '1.21.11' }, 'mojang');
    const config = { ...defaultItemConfig(), id: 'rubi', name: 'Rubi', description: '' };
    await generateFromVisualBuilder(rec.port, 'item', config, 'manual');
    const mod = rec.shown?.mod;
    expect(mod?.modid).toBe('gemas_raras');
    // The scaffold's own description stays: a builder never rewrites the mod's.
    expect(mod?.description).toBe('Mod Gemas Raras gerado com o Velkor');
    const paths = mod?.files.map((file) => file.path) ?? [];
    expect(paths).toContain('build.gradle');
    // The class lives in the initializer's package and the initializer loads it.
    expect(paths).toContain('src/main/java/com/user/gemas_raras/RubiItem.java');
    const initializer = mod?.files.find((file) => file.path === 'src/main/java/com/user/gemas_raras/GemasRaras.java');
    expect(initializer?.content).toMatch(/public void onInitialize\(\) \{\n {8}RubiItem\.register\(\);\n/);
    expect(rec.shown?.selected?.path).toBe('src/main/resources/assets/gemas_raras/models/item/rubi.json');
    // The colour text became a real PNG before the mod is shown.
    const texture = mod?.files.find((file) => file.path.endsWith('textures/item/rubi.png'));
    expect(texture?.content.startsWith('iVBORw0KGgo')).toBe(true);
    expect(rec.activity).toEqual([
      'Item "Rubi" gerado manualmente via construtor visual.',
      'Registrado em GemasRaras.java: RubiItem.register(); no onInitialize().',
      'Aba Criativa: Ingredients, no register() de RubiItem.',
    ]);
    expect(rec.toasts).toEqual([['Item gerado com sucesso!', 'success']]);
  });

  it('keeps the base build files and language entries, and the weapon tile counts as a tool', async () => {
    const rec = recordingPort({ mod: currentMod });
    const config = { ...defaultToolConfig(), id: 'espada', name: 'Espada', description: 'Corta tudo' };
    await generateFromVisualBuilder(rec.port, 'weapon', config, 'manual');
    const mod = rec.shown?.mod;
    expect(mod?.files.find((file) => file.path === 'build.gradle')?.content).toBe('plugins {}');
    expect(JSON.parse(mod?.files.find((file) => file.path.endsWith('en_us.json'))?.content ?? '{}')).toEqual({
      a: 'b',
      'item.gemas.espada': 'Espada',
    });
    expect(mod?.description).toBe('antes');
    expect(rec.activity).toEqual([
      'Ferramenta "Espada" gerada manualmente via construtor visual.',
      '⚠️ Adicione esta linha ao onInitialize() do inicializador do mod: EspadaItem.register();',
    ]);
  });

  it('writes recipes without the placeholder step; a later recipe with the same result wins', async () => {
    const rec = recordingPort({ mod: currentMod, gameVersion: '1.21.11' });
    const first = { type: 'shapeless', result: 'gemas:po', resultCount: 1, ingredients: ['minecraft:stone'] };
    const second = { type: 'shapeless', result: 'gemas:po', resultCount: 4, ingredients: ['minecraft:dirt'] };
    await generateFromVisualBuilder(rec.port, 'recipe', [first, second], 'manual');
    const recipes = rec.shown?.mod.files.filter((file) => file.path.includes('/recipe/')) ?? [];
    expect(recipes.map((file) => file.path)).toEqual(['src/main/resources/data/gemas/recipe/po.json']);
    expect(JSON.parse(recipes[0].content).result).toEqual({ id: 'gemas:po', count: 4 });
    expect(rec.shown?.selected?.path).toBe('src/main/resources/data/gemas/recipe/po.json');
    expect(rec.shown?.mod.description).toBe('antes');
    expect(rec.activity).toEqual(['2 receita(s) gerada(s) via construtor visual.']);
    expect(rec.questions).toEqual([]);
  });

  it.each([
    [false, 'minecraft:stone', 0, ['Nenhuma receita foi substituída.', 'info']],
    [true, 'minecraft:dirt', 1, ['Receitas geradas com sucesso!', 'success']],
  ])('asks before replacing a recipe of the same result; answered %s', async (answer, ingredient, closed, toast) => {
    const path = 'src/main/resources/data/gemas/recipe/po.json';
    const existing = { path, content: '{"type":"minecraft:crafting_shapeless","ingredients":["minecraft:stone"]}' };
    const rec = recordingPort({
      mod: { ...currentMod, files: [...currentMod.files, existing] },
      gameVersion: '1.21.11',
    });
    rec.answer = answer;
    const entry = { type: 'shapeless', result: 'gemas:po', resultCount: 1, ingredients: ['minecraft:dirt'] };
    expect(await generateFromVisualBuilder(rec.port, 'recipe', entry, 'manual')).toBe(answer);
    expect(rec.questions).toEqual([
      `Já existe uma receita com este resultado em ${path}. Substituir a receita existente?`,
    ]);
    expect(rec.closed).toBe(closed);
    expect(rec.toasts).toEqual([toast]);
    const written = (rec.shown?.mod ?? rec.state.mod)?.files.find((file) => file.path === path)?.content ?? '';
    expect(JSON.parse(written).ingredients).toEqual([ingredient]);
  });
});

describe('the AI road', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('sets the prompt, leaves the assets pending and starts the generation 100 ms later', async () => {
    const rec = recordingPort({ mod: currentMod, loader: 'NeoForge' });
    const config = { ...defaultItemConfig(), id: 'rubi', name: 'Rubi', use3DModel: true, customModelJson: '  ' };
    await generateFromVisualBuilder(rec.port, 'item', config, 'ai');
    expect(rec.prompt).toBe(
      'No mod "Gemas Raras", crie um item chamado "Rubi". Propriedades: pilha maxima 64, raridade common' +
        '. Adicione o item à aba criativa ingredients com BuildCreativeModeTabContentsEvent' +
        '. O item/bloco deve permitir modelo 3D.. Use a cor #4CAF50 para a textura. Mantenha a estrutura base do mod' +
        ' e gere todos os arquivos necessários, sem substituir build.gradle, settings.gradle ou gradle.properties.',
    );
    expect(rec.pending).toEqual({ type: 'item', settings: config });
    expect(rec.activity).toEqual(['🖼️ Textura/modelo importado será aplicado ao resultado gerado com IA.']);
    expect(rec.started).toBe(0);
    vi.advanceTimersByTime(AI_START_DELAY_MS);
    expect(rec.started).toBe(1);
  });

  it('leaves no pending assets for recipes and player armor', async () => {
    for (const [kind, config] of [
      ['recipe', { type: 'shaped', result: 'gemas:a', ingredients: [] }],
      ['armor', { armorTarget: 'player', name: 'Set' }],
    ] as const) {
      const rec = recordingPort();
      await generateFromVisualBuilder(rec.port, kind, config, 'ai');
      expect(rec.pending).toBeNull();
      expect(rec.prompt).not.toBeNull();
    }
  });
});

describe('the manual item details', () => {
  const context = (version: string, profile: MappingProfileName) =>
    manualContext({ name: 'Gemas', modid: 'gemas', description: '', files: [] }, freshModDetails({}), version, profile);
  const javaOf = (config: Record<string, unknown>, version = '1.21.1', profile: MappingProfileName = 'yarn') =>
    itemRoad(context(version, profile), config).files[0];

  it.each([
    [0, '.maxCount(64)'],
    [100, '.maxCount(100)'],
    ['x', '.maxCount(64)'],
  ])('writes stack size %s as %s', (stack, call) => {
    expect(javaOf({ id: 'a', name: 'A', maxStackSize: stack }).content).toContain(`                    ${call}`);
  });

  it.each([
    ["Gema-Rara d'Água!", 'gema_rara', 'GemaRaradÁguaItem', 'GEMA_RARA'],
    ['1 Up', '1up', 'CustomItemItem', '_1UP'],
    ['Gema² ½ Rara', 'gema²_½_rara', 'GemaRaraItem', 'GEMA__RARA'],
    ['G'.repeat(300), 'g'.repeat(300), `${'G'.repeat(NAME_MAX_LENGTH)}Item`, 'G'.repeat(NAME_MAX_LENGTH)],
  ])('writes the name %j as a Java class and constant that compile', (name, id, className, constant) => {
    const file = javaOf({ id, name });
    expect(file.path).toBe(`src/main/java/com/user/gemas/${className}.java`);
    expect(file.content).toContain(`public final class ${className} {`);
    expect(file.content).toContain(`public static final Item ${constant} = Registry.register(`);
  });

  it.each<[string, MappingProfileName, string[]]>([
    [
      '1.21.1',
      'mojang',
      ['import net.minecraft.world.food.FoodProperties;', '.nutrition(5)', '.saturationModifier(0.5f)'],
    ],
    ['1.20.4', 'mojang', ['.nutrition(5)', '.saturationMod(0.5f)', '.alwaysEat()']],
    ['1.20.4', 'yarn', ['import net.minecraft.item.FoodComponent;', '.hunger(5)', '.alwaysEdible()']],
    ['1.21.1', 'yarn', ['import net.minecraft.component.type.FoodComponent;', '.nutrition(5)']],
  ])('writes food for %s with the %s names', (version, profile, parts) => {
    const food = {
      id: 'pao',
      name: 'Pao',
      category: 'food',
      foodProperties: { nutrition: 5, saturation: 0.5, canAlwaysEat: version === '1.20.4' },
    };
    const java = javaOf(food, version, profile).content;
    for (const part of parts) expect(java).toContain(part);
  });

  it('writes an empty shaped recipe with the default in the centre slot', () => {
    const recipe = (version: string) =>
      JSON.parse(
        itemRoad(context(version, 'yarn'), { id: 'a', hasRecipe: true, recipeIngredients: [] }).files.at(-1)!.content,
      );
    expect(recipe('1.21.1')).toMatchObject({ pattern: [' A '], key: { A: { item: 'minecraft:iron_ingot' } } });
    expect(recipe('1.21.2')).toMatchObject({ pattern: [' A '], key: { A: 'minecraft:iron_ingot' } });
  });
});

describe('the choices the written code carries or says it leaves out', () => {
  const FABRIC_BUILD = { path: 'build.gradle', content: 'modImplementation "net.fabricmc.fabric-api:fabric-api:0.1"' };
  const modWith = (build: { path: string; content: string }): PageMod => ({ ...currentMod, files: [build] });

  it.each<[MappingProfileName, string, string]>([
    ['yarn', 'combat', 'ItemGroupEvents.modifyEntriesEvent(ItemGroups.COMBAT).register(entries -> entries.add(RUBI));'],
    ['yarn', 'food_and_drinks', 'modifyEntriesEvent(ItemGroups.FOOD_AND_DRINK)'],
    ['yarn', 'natural_blocks', 'modifyEntriesEvent(ItemGroups.NATURAL)'],
    [
      'mojang',
      'tools_and_utilities',
      'ItemGroupEvents.modifyEntriesEvent(CreativeModeTabs.TOOLS_AND_UTILITIES).register(entries -> entries.accept(RUBI));',
    ],
    ['mojang', 'redstone_blocks', 'modifyEntriesEvent(CreativeModeTabs.REDSTONE_BLOCKS)'],
  ])('%s puts the item in its tab %s from register()', (profile, creativeTab, statement) => {
    const ctx = manualContext(modWith(FABRIC_BUILD), freshModDetails({ name: 'Gemas' }), '1.21.1', profile);
    const road = itemRoad(ctx, { ...defaultItemConfig(), id: 'rubi', name: 'Rubi', creativeTab });
    const java = road.files[0].content;
    expect(java).toContain('import net.fabricmc.fabric.api.itemgroup.v1.ItemGroupEvents;');
    expect(java).toMatch(
      new RegExp(`public static void register\\(\\) \\{\\n {8}[^\\n]*${statement.replace(/[.()[\]]/g, '\\$&')}`),
    );
    expect(road.notWritten).toBeNull();
  });

  it('says plainly that the tab is not applied when the build has no Fabric API', async () => {
    const rec = recordingPort({ mod: modWith({ path: 'build.gradle', content: 'plugins {}' }) });
    await generateFromVisualBuilder(rec.port, 'item', { ...defaultItemConfig(), id: 'rubi', name: 'Rubi' }, 'manual');
    const java = rec.shown?.mod.files.find((file) => file.path.endsWith('RubiItem.java'))?.content ?? '';
    expect(java).not.toContain('ItemGroupEvents');
    const message =
      'Aba Criativa "Ingredients" não foi aplicada: o build.gradle do mod não usa a Fabric API. ' +
      'O item não aparece em nenhuma aba do modo criativo.';
    expect(rec.toasts).toEqual([
      ['Item gerado com sucesso!', 'success'],
      [message, 'info'],
    ]);
    expect(rec.activity).toContain(`⚠️ ${message}`);
  });

  it('says which tool abilities the manual code leaves out, and sends them to the AI road', async () => {
    const config = { ...defaultToolConfig(), id: 'picareta', name: 'Picareta', abilities: ['magnetic', 'auto_smelt'] };
    const rec = recordingPort({ mod: modWith(FABRIC_BUILD) });
    await generateFromVisualBuilder(rec.port, 'tool', config, 'manual');
    const message =
      "Habilidades não incluídas no código manual: Auto Fundição, Magnético. A ferramenta foi gerada sem elas; use 'Expandir com IA' para gerá-las.";
    expect(rec.toasts).toEqual([
      ['Ferramenta gerada com sucesso!', 'success'],
      [message, 'info'],
    ]);
    expect(
      toolRoad(manualContext(modWith(FABRIC_BUILD), freshModDetails({ name: 'G' }), '1.21.1', 'yarn'), {
        ...config,
        abilities: [],
      }).notWritten,
    ).toBeNull();
    vi.useFakeTimers();
    try {
      const ai = recordingPort({ mod: modWith(FABRIC_BUILD) });
      await generateFromVisualBuilder(ai.port, 'tool', config, 'ai');
      expect(ai.prompt).toContain('. Implemente as habilidades: magnetic, auto_smelt.');
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('the previews', () => {
  it.each<[MappingProfileName, string]>([
    ['mojang', 'net.minecraft.world.item.Item'],
    ['yarn', 'net.minecraft.item.Item'],
  ])('shows a horse armour as the %s file the manual road writes, in its package', async (profile, itemImport) => {
    const config = { armorTarget: 'horse', id: 'rubi_horse_armor', name: 'Rubi', hasRecipe: false };
    const rec = recordingPort({ mod: currentMod }, profile);
    const preview = manualJavaPreview(rec.port, 'armor', config);
    expect(preview).toContain(`import ${itemImport};`);
    await generateFromVisualBuilder(rec.port, 'armor', config, 'manual');
    const written = rec.shown?.mod.files.find((file) => file.path.endsWith('RubiHorseArmorItem.java'));
    expect(written?.content).toBe(preview);
    expect(manualJavaPreview(rec.port, 'armor', { ...config, armorTarget: 'player' })).toBe('');
  });
});

describe('what the manual block and tool need in the game', () => {
  const tagged = {
    path: 'src/main/resources/data/minecraft/tags/block/mineable/axe.json',
    content: '{"replace": false, "values": ["gemas:tronco"]}',
  };
  const base = { name: 'Gemas', modid: 'gemas', description: '', files: [tagged] };
  const context = (version: string) => manualContext(base, freshModDetails({}), version, 'yarn');
  const block = { id: 'cofre', name: 'Cofre', requiresTool: true, toolType: 'axe', toolLevel: 'diamond' };

  it.each([
    ['1.20.1', 'tags/blocks', 'loot_tables/blocks', ['gemas:cofre']],
    ['1.21.1', 'tags/block', 'loot_table/blocks', ['gemas:tronco', 'gemas:cofre']],
  ])('in %s a block that requires a tool is in the tool tags and drops itself', (version, tags, loot, axe) => {
    const files = blockRoad(context(version), block).files;
    const json = (path: string) => JSON.parse(files.find((file) => file.path === path)?.content ?? 'null');
    expect(json(`src/main/resources/data/minecraft/${tags}/mineable/axe.json`)).toEqual({
      replace: false,
      values: axe,
    });
    expect(json(`src/main/resources/data/minecraft/${tags}/needs_diamond_tool.json`)?.values).toEqual(['gemas:cofre']);
    expect(json(`src/main/resources/data/gemas/${loot}/cofre.json`)?.pools[0].entries).toEqual([
      { type: 'minecraft:item', name: 'gemas:cofre' },
    ]);
  });

  it('writes no tool tag for a block any hand can break', () => {
    const files = blockRoad(context('1.21.1'), { ...block, requiresTool: false }).files;
    expect(files.some((file) => file.path.includes('/tags/'))).toBe(false);
  });

  it.each([
    ['pickaxe', ['AAA', ' B ', ' B '], 'new PickaxeItem(MATERIAL, new Item.Settings()'],
    ['sword', [' A ', ' A ', ' B '], 'new SwordItem(MATERIAL, new Item.Settings()'],
    ['axe', ['AA ', 'AB ', ' B '], 'new AxeItem(MATERIAL, new Item.Settings()'],
  ])('writes a %s with its material and the recipe the builder offered', (toolType, pattern, head) => {
    const tool = { ...defaultToolConfig(), id: 'x', name: 'X', toolType, recipeIngredient: 'minecraft:emerald' };
    const files = toolRoad(context('1.21.1'), tool).files;
    expect(files[0].content).toContain(head);
    expect(files[0].content).toContain('Ingredient.ofItems(Items.EMERALD)');
    expect(JSON.parse(files.at(-1)!.content)).toMatchObject({
      pattern,
      key: { A: { item: 'minecraft:emerald' }, B: { item: 'minecraft:stick' } },
    });
  });
});

describe('buildRecipeJson', () => {
  it.each<[string, string, Parameters<typeof buildRecipeJson>[1], unknown]>([
    [
      'identical ids share a letter; only the top-left slot',
      '1.21.11',
      { type: 'shaped', result: 'm:x', ingredients: ['a:b', '', '', '', '', '', '', '', ''] },
      { type: 'minecraft:crafting_shaped', pattern: ['A  '], key: { A: 'a:b' }, result: { id: 'm:x', count: 1 } },
    ],
    [
      'a shared letter and blank rows dropped',
      '1.20.1',
      { type: 'shaped', result: 'm:x', resultCount: 3, ingredients: ['', '', '', 'a:b', '#c:d', 'a:b', '', '', ''] },
      {
        type: 'minecraft:crafting_shaped',
        pattern: ['ABA'],
        key: { A: { item: 'a:b' }, B: { tag: 'c:d' } },
        result: { item: 'm:x', count: 3 },
      },
    ],
    [
      'nothing placed',
      '1.21.1',
      { type: 'shaped', result: '', ingredients: [] },
      {
        type: 'minecraft:crafting_shaped',
        pattern: ['A'],
        key: { A: { item: 'minecraft:stone' } },
        result: { id: 'minecraft:stone', count: 1 },
      },
    ],
    [
      'a cooking recipe with experience 0',
      '1.21.1',
      { type: 'blasting', result: 'm:x', ingredients: ['a:b'], experience: 0, cookingTime: 0 },
      {
        type: 'minecraft:blasting',
        ingredient: { item: 'a:b' },
        result: { id: 'm:x' },
        experience: 0.1,
        cookingtime: 200,
      },
    ],
    [
      'a cooking recipe before item-stack results',
      '1.20.1',
      { type: 'campfire_cooking', result: 'm:x', ingredients: ['a:b'], experience: 0.5, cookingTime: 600 },
      {
        type: 'minecraft:campfire_cooking',
        ingredient: { item: 'a:b' },
        result: 'm:x',
        experience: 0.5,
        cookingtime: 600,
      },
    ],
    [
      'stonecutting',
      '1.21.11',
      { type: 'stonecutting', result: 'm:x', resultCount: 2, ingredients: [] },
      { type: 'minecraft:stonecutting', ingredient: 'minecraft:stone', result: { id: 'm:x', count: 2 } },
    ],
    [
      'stonecutting before item-stack results',
      '1.20.1',
      { type: 'stonecutting', result: 'm:x', resultCount: 2, ingredients: ['a:b'] },
      { type: 'minecraft:stonecutting', ingredient: { item: 'a:b' }, result: 'm:x', count: 2 },
    ],
    [
      'smithing with ids as objects',
      '1.21.1',
      { type: 'smithing', result: 'm:x', ingredients: ['', 'a:b', ''] },
      {
        type: 'minecraft:smithing_transform',
        template: { item: 'minecraft:netherite_upgrade_smithing_template' },
        base: { item: 'a:b' },
        addition: { item: 'minecraft:netherite_ingot' },
        result: { id: 'm:x' },
      },
    ],
    [
      'smithing as texts',
      '1.21.11',
      { type: 'smithing', result: 'm:x', ingredients: ['t:t', 'b:b', 'a:a'] },
      { type: 'minecraft:smithing_transform', template: 't:t', base: 'b:b', addition: 'a:a', result: { id: 'm:x' } },
    ],
    ['an unknown type', '1.21.11', { type: 'brewing', result: 'm:x', ingredients: [] }, {}],
  ])('%s', (_label, version, entry, expected) => {
    expect(buildRecipeJson(version, entry)).toEqual(expected);
  });

  it('names files by the result path, else by index, in the version folder', () => {
    expect(
      recipeFilesFor('gemas', '1.20.1', [
        { type: 'shaped', result: 'gemas:po', ingredients: [] },
        { type: 'shaped', result: '', ingredients: [] },
      ]).map((file) => file.path),
    ).toEqual(['src/main/resources/data/gemas/recipes/po.json', 'src/main/resources/data/gemas/recipes/recipe_1.json']);
  });
});

describe('the visual assets', () => {
  it.each([
    [{ use3DModel: true, customModelJson: ' {"a":1} ' }, '{\n  "a": 1\n}'],
    [{ use3DModel: true, customModelJson: ' {broken ' }, '{broken'],
    [{ use3DModel: false, customModelJson: '{"a":1}' }, '{\n  "parent": "d"\n}'],
  ])('modelJsonText(%j)', (config, text) => {
    expect(modelJsonText(config, { parent: 'd' })).toBe(text);
  });

  it.each([
    [{ textureBase64: ' QUJD ', textureColor: '#111111' }, 'QUJD'],
    [{ textureColor: '#111111', primaryColor: '#222222' }, '#111111'],
    [{ primaryColor: '#222222' }, '#222222'],
    [{}, '#ffffff'],
  ])('textureContent(%j)', (config, content) => {
    expect(textureContent(config, '#ffffff')).toBe(content);
  });

  it('lays a block over the answer: models, blockstate, texture and both languages, the block model preferred', () => {
    const result = visualAssetFiles(
      [{ path: 'src/main/resources/assets/gemas/lang/en_us.json', content: '{"x":"y"}' }],
      'gemas',
      'block',
      { id: 'pedra', name: 'Pedra', modelType: 'cross', textureBase64: 'QUJD', use3DModel: false },
    );
    expect(result.files.map((file) => file.path)).toEqual([
      'src/main/resources/assets/gemas/models/block/pedra.json',
      'src/main/resources/assets/gemas/blockstates/pedra.json',
      'src/main/resources/assets/gemas/models/item/pedra.json',
      'src/main/resources/assets/gemas/textures/block/pedra.png',
      'src/main/resources/assets/gemas/lang/en_us.json',
      'src/main/resources/assets/gemas/lang/pt_br.json',
    ]);
    expect(JSON.parse(result.files[0].content)).toEqual({
      parent: 'minecraft:block/cross',
      textures: { cross: 'gemas:block/pedra' },
    });
    expect(JSON.parse(result.files[4].content)).toEqual({ x: 'y', 'block.gemas.pedra': 'Pedra' });
    expect(result.preferredFile).toBe('src/main/resources/assets/gemas/models/block/pedra.json');
    expect(result.summary).toBe('Assets visuais aplicados (block): textura importada + modelo 2D.');
  });

  it('names a record without id by its kind', () => {
    const result = visualAssetFiles([], 'gemas', 'tool', { use3DModel: true });
    expect(result.files[0].path).toBe('src/main/resources/assets/gemas/models/item/custom_tool.json');
    expect(JSON.parse(result.files[0].content).parent).toBe('minecraft:item/handheld');
    expect(result.files[1].content).toBe('#c0c0c0');
    expect(result.summary).toBe('Assets visuais aplicados (tool): textura gerada + modelo 3D.');
  });
});
