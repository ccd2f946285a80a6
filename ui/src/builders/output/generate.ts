// The handler of every visual builder's output: the refusals in their order, then the manual road (the
// object's files written into the current mod, Fabric only) or the AI road (the record as the prompt, its
// visual assets left pending, the generation started).
import { errorMessage } from '../../lib/errors';
import { injectModIcon } from '../../mod/icon';
import { mergeGeneratedFiles } from '../../mod/merge';
import { applyPlaceholderTextures } from '../../mod/placeholders';
import { scaffoldModProject, scaffoldValuesFrom } from '../../mod/scaffold';
import type { ModDetails, PageMod } from '../../mod/types';
import { builderAvailability, recipeTypeAvailable, recipeTypeRequirement, type RecipeType } from '../../mod/versions';
import { AI_OUTPUT_LABELS, type BuilderOutputKind, type GenerationMode, type JavaPreviewKind } from '../types';
import { buildUsesFabricApi } from './fabricApi';
import { javaNamesFor, registryKeySetting } from './javaNames';
import {
  blockJava,
  blockRoad,
  horseArmorRoad,
  itemJava,
  itemRoad,
  toolJava,
  toolRoad,
  type ManualContext,
  type ManualOutput,
  type ModInitializer,
} from './manual';
import type { BuilderOutputPort, BuilderOutputState, MappingProfileName, PendingBuilderAssets } from './ports';
import { objectPrompt, recipePrompt } from './prompt';
import { recipeFilesFor, type RecipeEntry } from './recipeFiles';

const KNOWN_KINDS = new Set(['item', 'block', 'tool', 'armor', 'recipe', 'entity', 'command']);
const RECIPE_TYPES = new Set<string>([
  'shaped',
  'shapeless',
  'smelting',
  'blasting',
  'smoking',
  'stonecutting',
  'smithing',
]);

/** How long the AI road waits after setting the prompt before it starts the generation. */
export const AI_START_DELAY_MS = 100;

type Loose = Record<string, unknown>;

function isFabric(loader: string): boolean {
  return loader.trim().toLowerCase() === 'fabric';
}

function recipeEntries(config: unknown): RecipeEntry[] {
  if (Array.isArray(config)) return config as RecipeEntry[];
  return config !== null && typeof config === 'object' ? [config as RecipeEntry] : [];
}

/** The first entry whose type the version refuses, as the message that says so; null when all are allowed. */
function refusedRecipe(entries: readonly RecipeEntry[], version: string): string | null {
  for (const entry of entries) {
    const type = String(entry.type);
    // Types outside the version rules' table (campfire_cooking) have no gate.
    if (!RECIPE_TYPES.has(type) || recipeTypeAvailable(type as RecipeType, version)) continue;
    return (
      recipeTypeRequirement(type as RecipeType, version) ?? `Tipo de receita "${type}" não suportado para ${version}.`
    );
  }
  return null;
}

/** Why an output is not made: its notification, of its kind, and its activity line. */
export interface OutputRefusal {
  message: string;
  type: 'error' | 'info';
  line: string;
}

function error(message: string, line: string): OutputRefusal {
  return { message, type: 'error', line };
}

/** The kind as the output handles it ("weapon" counts as "tool"). */
function normalizedKind(kind: string): string {
  return kind === 'weapon' ? 'tool' : kind;
}

/**
 * Why the output of `kind` in `mode` would not be made, in the order the output checks it; null when it
 * goes ahead. Pure: it reads the workspace only.
 */
export function outputRefusal(
  state: BuilderOutputState,
  kind: string,
  config: unknown,
  mode: GenerationMode,
): OutputRefusal | null {
  const { details, gameVersion: version, loader } = state;
  if (!(details.name ?? '').trim()) {
    return error(
      "Informe primeiro o nome do mod em 'Detalhes do Mod'.",
      '❌ Construtor Visual bloqueado: nome do mod não informado.',
    );
  }
  const normalized = normalizedKind(kind);
  if (!KNOWN_KINDS.has(normalized)) {
    return error(`Tipo visual "${kind}" não reconhecido.`, `❌ Tipo visual não reconhecido: "${kind}".`);
  }
  const availability = builderAvailability(normalized as 'item', version);
  if (!availability.supported) {
    return error(availability.message, `❌ Construtor Visual bloqueado: ${availability.message}`);
  }
  if (normalized === 'recipe') {
    const refused = refusedRecipe(recipeEntries(config), version);
    if (refused !== null) return error(refused, `❌ Receita bloqueada por compatibilidade de versão: ${refused}`);
  }
  if (!state.mod) {
    try {
      scaffoldModProject(details, version, loader);
    } catch (failure) {
      const text = errorMessage(failure);
      return error(text, `❌ Construtor Visual: ${text}`);
    }
  }
  return mode === 'manual' ? manualRefusal(normalized as BuilderOutputKind, config, loader) : null;
}

/**
 * Why the manual road would not write the record of `kind` (a loader other than Fabric, a player armour set,
 * an entity or a command), naming the AI button of that builder; null when it writes it. The builders show it
 * beside their disabled manual button.
 */
export function manualRefusal(kind: BuilderOutputKind, config: unknown, loader: string): OutputRefusal | null {
  const ai = AI_OUTPUT_LABELS[kind];
  if (!isFabric(loader)) {
    const text = `Geração manual do Construtor Visual está disponível apenas para Fabric no momento. Use '${ai}'.`;
    return error(text, `❌ ${text}`);
  }
  const record = (config !== null && typeof config === 'object' ? config : {}) as Loose;
  if (kind === 'armor' && record.armorTarget !== 'horse') {
    return {
      message: `No modo manual, armadura de jogador ainda não está pronta. Use '${ai}'.`,
      type: 'info',
      line: 'ℹ️ Armadura de cavalo já está disponível no modo manual. Armadura de jogador segue no modo IA.',
    };
  }
  if (kind === 'entity' || kind === 'command') {
    return {
      message: `Esse tipo ainda não foi implementado no modo manual. Use '${ai}'.`,
      type: 'info',
      line: `ℹ️ Tipo "${kind}" ainda não implementado no construtor visual manual.`,
    };
  }
  return null;
}

/**
 * Reports why the output would not be made (one notification, one activity line) and answers false; true
 * when it goes ahead. A refused output leaves the builder open with what was typed.
 */
export function acceptOutput(port: BuilderOutputPort, kind: string, config: unknown, mode: GenerationMode): boolean {
  const refusal = outputRefusal(port.get(), kind, config, mode);
  if (!refusal) return true;
  port.pushToast(refusal.message, refusal.type);
  port.appendActivity(refusal.line);
  return false;
}

/**
 * Handles one builder's output. `kind` is the kind the chooser hands over ("weapon" counts as "tool"),
 * `config` the builder's record (for "recipe" one `RecipeEntry` or a list of them). A refusal writes nothing,
 * shows one notification and one activity line and leaves the chooser open (answering false); otherwise the
 * chooser closes and the road runs.
 */
export async function generateFromVisualBuilder(
  port: BuilderOutputPort,
  kind: string,
  config: unknown,
  mode: GenerationMode,
): Promise<boolean> {
  if (!acceptOutput(port, kind, config, mode)) return false;
  const state = port.get();
  const { details, gameVersion: version, loader } = state;
  const normalized = normalizedKind(kind);
  const entries = normalized === 'recipe' ? recipeEntries(config) : [];
  const base: PageMod = state.mod ?? scaffoldModProject(details, version, loader);
  if (
    mode === 'manual' &&
    normalized === 'recipe' &&
    !(await recipeReplacementAccepted(port, base, version, entries))
  ) {
    return false;
  }
  port.closeChooser();
  const fabric = isFabric(loader);
  const profile: MappingProfileName = fabric ? port.mappingProfile(base, version, loader) : 'mojang';
  const record = (config !== null && typeof config === 'object' ? config : {}) as Loose;

  if (mode === 'manual') {
    await manualRoad(port, normalized, record, entries, base, version, profile);
  } else {
    aiRoad(port, normalized, record, entries, details.name ?? '', version, loader, fabric ? profile : null);
  }
  return true;
}

/** The class of the mod's main entry point as `fabric.mod.json` names it, with its file when the mod has it. */
export function findInitializer(mod: PageMod): ModInitializer | null {
  const manifest = (mod.files ?? []).find((file) => file.path === 'src/main/resources/fabric.mod.json');
  if (!manifest) return null;
  let entry: unknown;
  try {
    const parsed = JSON.parse(manifest.content) as { entrypoints?: { main?: unknown } };
    entry = Array.isArray(parsed.entrypoints?.main) ? parsed.entrypoints.main[0] : undefined;
  } catch {
    return null;
  }
  const value = typeof entry === 'string' ? entry : (entry as { value?: unknown } | undefined)?.value;
  if (typeof value !== 'string' || !/^[\p{L}_$][\p{L}\p{Nd}_$]*(\.[\p{L}_$][\p{L}\p{Nd}_$]*)+$/u.test(value)) {
    return null;
  }
  const path = `src/main/java/${value.replace(/\./g, '/')}.java`;
  const file = (mod.files ?? []).find((candidate) => candidate.path === path);
  if (!file) return null;
  return { path, content: file.content, packageName: value.slice(0, value.lastIndexOf('.')) };
}

/**
 * What the manual road writes with: the mod's names, the version's Java names, and the package of the mod's
 * initializer (the scaffold's `com.<author>.<modid>` when the mod has none).
 */
export function manualContext(
  base: PageMod,
  details: ModDetails,
  version: string,
  profile: MappingProfileName,
): ManualContext {
  const modid = base.modid;
  const initializer = findInitializer(base);
  return {
    modid,
    version,
    profile,
    names: javaNamesFor(profile, version),
    packageName: initializer?.packageName ?? `com.${scaffoldValuesFrom(details).authorId}.${modid}`,
    initializer,
    registryKey: (registry, name) => registryKeySetting(profile, version, registry, modid, name),
    baseFiles: base.files ?? [],
    fabricApi: buildUsesFabricApi(base.files ?? []),
  };
}

/**
 * The Java class the manual road would write for the record into the current mod (or the scaffold it would
 * start from): the builders show it as their code preview. "" outside Fabric or where no mod can be had.
 */
export function manualJavaPreview(port: BuilderOutputPort, kind: JavaPreviewKind, config: unknown): string {
  const { details, gameVersion: version, loader, mod } = port.get();
  if (!isFabric(loader)) return '';
  let base: PageMod;
  try {
    base = mod ?? scaffoldModProject(details, version, loader);
  } catch {
    return '';
  }
  const ctx = manualContext(base, details, version, port.mappingProfile(base, version, loader));
  const record = (config !== null && typeof config === 'object' ? config : {}) as Loose;
  if (kind === 'armor') {
    // Only a horse armour is written by the manual road; a player set has no file of its own to show.
    if (record.armorTarget !== 'horse') return '';
    return horseArmorRoad(ctx, record).files[0].content;
  }
  const java =
    kind === 'item' ? itemJava(ctx, record) : kind === 'block' ? blockJava(ctx, record) : toolJava(ctx, record);
  return java.content;
}

/**
 * Asks before the recipes replace recipes of the mod written at the same paths (the files are named by
 * their result); true when none would be replaced or the person agrees. A refusal writes nothing and says so.
 */
async function recipeReplacementAccepted(
  port: BuilderOutputPort,
  base: PageMod,
  version: string,
  entries: readonly RecipeEntry[],
): Promise<boolean> {
  const existing = new Map((base.files ?? []).map((file) => [file.path, file.content]));
  const replaced = recipeFilesFor(base.modid, version, entries)
    .filter((file) => existing.has(file.path) && existing.get(file.path) !== file.content)
    .map((file) => file.path);
  if (replaced.length === 0) return true;
  const question =
    replaced.length === 1
      ? `Já existe uma receita com este resultado em ${replaced[0]}. Substituir a receita existente?`
      : `Já existem receitas com estes resultados em ${replaced.join(', ')}. Substituir as receitas existentes?`;
  if (await port.confirm(question)) return true;
  port.pushToast('Nenhuma receita foi substituída.', 'info');
  port.appendActivity(`ℹ️ Receita mantida: ${replaced.join(', ')} não foi substituída.`);
  return false;
}

async function manualRoad(
  port: BuilderOutputPort,
  kind: string,
  record: Loose,
  entries: RecipeEntry[],
  base: PageMod,
  version: string,
  profile: MappingProfileName,
): Promise<void> {
  const { details } = port.get();
  const modid = base.modid;

  if (kind === 'recipe') {
    const files = recipeFilesFor(modid, version, entries);
    const count = entries.length;
    // The mod's description is the user's: a builder never rewrites it.
    const mod = await injectModIcon(mergeGeneratedFiles(base, files), details.icon ?? null);
    const firstRecipe = files.length > 0 ? mod.files.find((file) => file.path === files[0].path) : undefined;
    port.showManualResult(mod, firstRecipe ?? mod.files[0] ?? null);
    port.appendActivity(`${count} receita(s) gerada(s) via construtor visual.`);
    port.pushToast('Receitas geradas com sucesso!', 'success');
    return;
  }

  const ctx = manualContext(base, details, version, profile);
  const road: ManualOutput =
    kind === 'item'
      ? itemRoad(ctx, record)
      : kind === 'block'
        ? blockRoad(ctx, record)
        : kind === 'tool'
          ? toolRoad(ctx, record)
          : horseArmorRoad(ctx, record);

  const merged = mergeGeneratedFiles(base, road.files);
  const files = merged.files.map((file) => ({ ...file }));
  applyPlaceholderTextures(files, (line) => port.appendActivity(line));
  const mod = await injectModIcon({ ...merged, files }, details.icon ?? null);
  const selectedPath = road.selectedPath(mod.files.map((file) => file.path));
  port.showManualResult(mod, mod.files.find((file) => file.path === selectedPath) ?? null);
  port.appendActivity(road.activity);
  if (road.registration) port.appendActivity(road.registration);
  for (const note of road.notes) port.appendActivity(note);
  port.pushToast(road.success, 'success');
  if (road.notWritten) {
    port.appendActivity(`⚠️ ${road.notWritten}`);
    port.pushToast(road.notWritten, 'info');
  }
}

function aiRoad(
  port: BuilderOutputPort,
  kind: string,
  record: Loose,
  entries: RecipeEntry[],
  modName: string,
  version: string,
  loader: string,
  mapping: MappingProfileName | null,
): void {
  const prompt =
    kind === 'recipe'
      ? recipePrompt(modName, version, loader, entries)
      : objectPrompt(modName, kind, record, version, mapping);
  const carriesAssets =
    kind === 'item' || kind === 'block' || kind === 'tool' || (kind === 'armor' && record.armorTarget === 'horse');
  if (carriesAssets) {
    port.setPendingAssets({ type: kind as PendingBuilderAssets['type'], settings: record });
    port.appendActivity('🖼️ Textura/modelo importado será aplicado ao resultado gerado com IA.');
  }
  port.setPrompt(prompt);
  setTimeout(() => port.startGeneration(), AI_START_DELAY_MS);
}
