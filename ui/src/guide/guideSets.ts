// The learning guide's data: a set of topics per platform, and the set shown for a platform and version.
import { fabricGuide } from './content/fabric';
import { neoforgeGuide } from './content/neoforge';
import { DEFAULT_GAME_VERSION } from '../mod/versions';
import { fabricValuesFor } from '../mod/templates/projectValues';

export interface GuideTopic {
  id: string;
  title: string;
  icon: string;
  /** GitHub-flavoured Markdown. */
  content: string;
}

export interface GuideSet {
  version: string;
  topics: GuideTopic[];
}

export type GuidePlatform = 'Fabric' | 'NeoForge';

export { fabricGuide, neoforgeGuide };

/** The set under another version: every occurrence of the old version text in the topics replaced. */
export function retargetGuideVersion(set: GuideSet, from: string, to: string): GuideSet {
  return {
    version: to,
    topics: set.topics.map((topic) => ({ ...topic, content: topic.content.split(from).join(to) })),
  };
}

/**
 * The Fabric texts with the values of the program's own project of the version they are written for: the
 * gradle.properties lines it writes, and the names it compiles against.
 */
export function withFabricProjectValues(set: GuideSet, textVersion: string): GuideSet {
  const values = fabricValuesFor(textVersion) ?? fabricValuesFor(DEFAULT_GAME_VERSION)!;
  const mojang = values.mappings === 'mojang';
  const block = [
    '```properties',
    '# Ambiente',
    `minecraft_version=${values.minecraft}`,
    ...(mojang ? [] : [`yarn_mappings=${values.yarn}`]),
    `loader_version=${values.loader}`,
    `loom_version=${values.loom}`,
    '',
    '# Dependências',
    `${mojang ? 'fabric_version' : 'fabric_api_version'}=${values.fabricApi}`,
    '',
    '# Mod',
    'mod_version=1.0.0',
    'maven_group=com.exemplo',
    'archives_base_name=meu-mod',
    '```',
    '',
    mojang
      ? `O projeto do Minecraft ${values.minecraft} compila com os nomes oficiais da Mojang: no \`build.gradle\`, ` +
        '`mappings loom.officialMojangMappings()`. Os exemplos deste guia usam os nomes Yarn; com os nomes Mojang, ' +
        '`net.minecraft.item.Item` é `net.minecraft.world.item.Item` e `Item.Settings` é `Item.Properties`.'
      : `O projeto do Minecraft ${values.minecraft} compila com os nomes Yarn: no \`build.gradle\`, ` +
        '`mappings "net.fabricmc:yarn:${yarn_mappings}:v2"`.',
  ].join('\n');
  return {
    ...set,
    topics: set.topics.map((topic) => ({
      ...topic,
      content: topic.content.split('{{PROJECT_VALUES}}').join(block).split('{{LOADER_VERSION}}').join(values.loader),
    })),
  };
}

export function shownGuideSet(platform: GuidePlatform, version: string): GuideSet {
  if (platform === 'Fabric') {
    if (version === '1.21.10') {
      return withFabricProjectValues(retargetGuideVersion(fabricGuide, '1.21.11', '1.21.10'), '1.21.10');
    }
    return { ...withFabricProjectValues(fabricGuide, fabricGuide.version), version };
  }
  if (version === '1.21.1') return retargetGuideVersion(neoforgeGuide, '1.21', '1.21.1');
  return { ...neoforgeGuide, version };
}

/** The versions to choose from: the documented ones, or the set's own when there are none. */
export function guideVersions(platform: GuidePlatform, documented: readonly string[]): string[] {
  if (documented.length > 0) return [...documented];
  return [platform === 'Fabric' ? '1.21.11' : '1.21'];
}
