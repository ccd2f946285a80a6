// The values a project of each game version and loader is made of, as real projects of that version use
// them, and the versions for which no project can be had that builds with the program's Java 21 and the
// Gradle wrapper it writes. The scaffold, the version picker and the one-click version fix all read them.
import { compareGameVersions, packFormatIsRange, resourcePackFormat } from '../versions';
import { neoforgeMetadataFile } from '../versionFacts';

/** The Java release a game version runs on: 8 before 1.17, 17 until 1.20.4, 21 from 1.20.5. */
export type JavaRelease = 8 | 17 | 21;

export interface FabricVersionValues {
  minecraft: string;
  /** The names the program's project of the version compiles against; Yarn's build is kept for fixes either way. */
  mappings: 'yarn' | 'mojang';
  yarn: string;
  fabricApi: string;
  /** The Fabric Loader and the Loom the project's gradle.properties name. */
  loader: string;
  loom: string;
  /** The Java release the game runs on, and so the one its mods are compiled for. */
  java: JavaRelease;
  /** Whether Fabric API's data generation (`createPack`) exists in that version. */
  dataGeneration: boolean;
}

/** Version-independent parts of every Fabric project: the loader and a Loom that runs on the wrapper. */
export const FABRIC_LOADER_VERSION = '0.18.4';
export const FABRIC_LOOM_VERSION = '1.14-SNAPSHOT';

const fabric = (
  minecraft: string,
  yarn: string,
  fabricApi: string,
  java: JavaRelease = 21,
  dataGeneration = true,
): FabricVersionValues => ({
  minecraft,
  mappings: 'yarn',
  yarn,
  fabricApi,
  loader: FABRIC_LOADER_VERSION,
  loom: FABRIC_LOOM_VERSION,
  java,
  dataGeneration,
});

/**
 * One row per Fabric version offered. 1.21.11 is the built-in Mojang-mapped project, with the loader and the
 * released Loom it names (its Yarn build stays for fixes); 1.21.10 names the Loom of its remapping plugin.
 */
export const FABRIC_VERSION_VALUES: readonly FabricVersionValues[] = [
  { ...fabric('1.21.11', '1.21.11+build.4', '0.139.4+1.21.11'), mappings: 'mojang', loader: '0.18.2', loom: '1.14.10' },
  { ...fabric('1.21.10', '1.21.10+build.3', '0.138.4+1.21.10'), loom: '1.15-SNAPSHOT' },
  fabric('1.21.9', '1.21.9+build.1', '0.134.1+1.21.9'),
  fabric('1.21.8', '1.21.8+build.1', '0.136.1+1.21.8'),
  fabric('1.21.7', '1.21.7+build.8', '0.129.0+1.21.7'),
  fabric('1.21.6', '1.21.6+build.1', '0.128.2+1.21.6'),
  fabric('1.21.5', '1.21.5+build.1', '0.128.2+1.21.5'),
  fabric('1.21.4', '1.21.4+build.8', '0.119.4+1.21.4'),
  fabric('1.21.3', '1.21.3+build.2', '0.114.1+1.21.3'),
  fabric('1.21.2', '1.21.2+build.1', '0.106.1+1.21.2'),
  fabric('1.21.1', '1.21.1+build.3', '0.116.7+1.21.1'),
  fabric('1.21', '1.21+build.9', '0.102.0+1.21'),
  fabric('1.20.6', '1.20.6+build.3', '0.100.8+1.20.6'),
  fabric('1.20.4', '1.20.4+build.3', '0.97.2+1.20.4', 17),
  fabric('1.20.1', '1.20.1+build.10', '0.92.2+1.20.1', 17),
  fabric('1.19.4', '1.19.4+build.2', '0.87.2+1.19.4', 17),
  // Data generation packs came with 1.19.3.
  fabric('1.19.2', '1.19.2+build.28', '0.77.0+1.19.2', 17, false),
  fabric('1.18.2', '1.18.2+build.4', '0.77.0+1.18.2', 17, false),
  // Today's Loom still builds the 1.16 line; its sources are compiled for the game's Java 8.
  fabric('1.16.5', '1.16.5+build.10', '0.42.0+1.16', 8, false),
];

export interface NeoForgeVersionValues {
  minecraft: string;
  neoforge: string;
  /** Parchment's parameter names for the version, where the project uses them. */
  parchment: { minecraft: string; mappings: string } | null;
  /** The resource pack format of the version. */
  packFormat: number;
  /** Whether pack.mcmeta also names its format as a `min_format`/`max_format` range (1.21.9 and later). */
  packFormatRange: boolean;
  /** The Java release the game runs on: 17 for 1.20.4, 21 from 1.20.5. */
  java: JavaRelease;
  /** `META-INF/neoforge.mods.toml` from 1.20.5; 1.20.4 reads `META-INF/mods.toml`. */
  metadataFile: 'neoforge.mods.toml' | 'mods.toml';
  /** From 1.21.2 an item's or block's properties carry its registry id before it is made. */
  idInProperties: boolean;
  /**
   * Whether the project carries data generators. Their providers are written for the 1.21 line before
   * 1.21.2 (recipes, loot tables, block states and item models all changed their API after it, and the 1.20
   * line had others), so other projects ship without them and without the data run.
   */
  dataGeneration: boolean;
}

/** The plugin of today's NeoForge projects and its version (one plugin for every NeoForge version). */
export const NEOFORGE_MODDEV_PLUGIN = 'net.neoforged.moddev';
export const NEOFORGE_MODDEV_VERSION = '2.0.141';

const neoforge = (
  minecraft: string,
  neoforgeVersion: string,
  parchment: { minecraft: string; mappings: string } | null = null,
): NeoForgeVersionValues => ({
  minecraft,
  neoforge: neoforgeVersion,
  parchment,
  packFormat: resourcePackFormat(minecraft)!,
  packFormatRange: packFormatIsRange(minecraft),
  java: compareGameVersions(minecraft, [1, 20, 5]) >= 0 ? 21 : 17,
  metadataFile: neoforgeMetadataFile(minecraft),
  idInProperties: compareGameVersions(minecraft, [1, 21, 2]) >= 0,
  dataGeneration: compareGameVersions(minecraft, [1, 21, 0]) >= 0 && compareGameVersions(minecraft, [1, 21, 2]) < 0,
});

/**
 * NeoForge versions offered, newest first: one real NeoForge build of each game version of the 1.21 line
 * (1.21.2, 1.21.6, 1.21.7 and 1.21.9 only ever had beta builds) and of 1.20.4 and 1.20.6, the first lines
 * built with ModDevGradle, with Parchment where it was published for exactly that game version. NeoForge
 * 1.20.1 is the Forge-style line (its own Gradle plugin and metadata), which the program does not write.
 */
export const NEOFORGE_VERSION_VALUES: readonly NeoForgeVersionValues[] = [
  neoforge('1.21.11', '21.11.48', { minecraft: '1.21.11', mappings: '2025.12.20' }),
  neoforge('1.21.10', '21.10.64'),
  neoforge('1.21.9', '21.9.16-beta'),
  neoforge('1.21.8', '21.8.57', { minecraft: '1.21.8', mappings: '2025.09.14' }),
  neoforge('1.21.7', '21.7.25-beta'),
  neoforge('1.21.6', '21.6.20-beta'),
  neoforge('1.21.5', '21.5.98', { minecraft: '1.21.5', mappings: '2025.06.15' }),
  neoforge('1.21.4', '21.4.161'),
  neoforge('1.21.3', '21.3.97'),
  neoforge('1.21.2', '21.2.1-beta'),
  neoforge('1.21.1', '21.1.186', { minecraft: '1.21.1', mappings: '2024.11.17' }),
  neoforge('1.21', '21.0.167'),
  neoforge('1.20.6', '20.6.135', { minecraft: '1.20.6', mappings: '2024.06.16' }),
  neoforge('1.20.4', '20.4.250', { minecraft: '1.20.4', mappings: '2024.04.14' }),
];

export function fabricValuesFor(version: string): FabricVersionValues | null {
  return FABRIC_VERSION_VALUES.find((row) => row.minecraft === String(version ?? '').trim()) ?? null;
}

export function neoforgeValuesFor(version: string): NeoForgeVersionValues | null {
  return NEOFORGE_VERSION_VALUES.find((row) => row.minecraft === String(version ?? '').trim()) ?? null;
}

export type ProjectAvailability = { available: true; message: '' } | { available: false; message: string };

/** Whether a project of the loader at the version can be written, and why not when it cannot. */
export function projectAvailability(version: string, loader: string): ProjectAvailability {
  const game = String(version ?? '').trim();
  const kind = String(loader ?? '')
    .trim()
    .toLowerCase();
  if (kind === 'fabric') {
    if (fabricValuesFor(game)) return { available: true, message: '' };
    if (game === '1.12.2') {
      return {
        available: false,
        message: 'O Fabric não existe para o Minecraft 1.12.2. Escolha outra versão ou outro loader.',
      };
    }
    return {
      available: false,
      message: `Não há modelo de projeto Fabric ${game} neste app. Escolha a versão 1.16.5 ou uma mais nova.`,
    };
  }
  if (kind === 'neoforge') {
    if (neoforgeValuesFor(game)) return { available: true, message: '' };
    if (game === '1.20.1') {
      return {
        available: false,
        message:
          'O NeoForge 1.20.1 é a linha antiga, no formato do Forge, e não tem modelo de projeto neste app. Escolha a versão 1.20.4 ou uma mais nova, ou o Fabric.',
      };
    }
    return {
      available: false,
      message: `Não há modelo de projeto NeoForge ${game} neste app. Escolha a versão 1.20.4 ou uma mais nova, ou o Fabric.`,
    };
  }
  return {
    available: false,
    message: 'Não há modelo de projeto Forge neste app. Escolha Fabric ou NeoForge.',
  };
}
