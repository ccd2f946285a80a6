// The learning guide's data: a set of topics per platform, and the set shown for a platform and version.
import { fabricGuide } from './content/fabric';
import { neoforgeGuide } from './content/neoforge';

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

export function shownGuideSet(platform: GuidePlatform, version: string): GuideSet {
  if (platform === 'Fabric') {
    if (version === '1.21.10') return retargetGuideVersion(fabricGuide, '1.21.11', '1.21.10');
    return { ...fabricGuide, version };
  }
  if (version === '1.21.1') return retargetGuideVersion(neoforgeGuide, '1.21', '1.21.1');
  return { ...neoforgeGuide, version };
}

/** The versions to choose from: the documented ones, or the set's own when there are none. */
export function guideVersions(platform: GuidePlatform, documented: readonly string[]): string[] {
  if (documented.length > 0) return [...documented];
  return [platform === 'Fabric' ? '1.21.11' : '1.21'];
}
