// "Escola de Modding": the built-in guides by platform and game version, as GitHub-flavoured Markdown with the
// page's shared code highlighting. It stays mounted while closed so that platform, version and topic are kept.
import { useMemo, useState } from 'react';
import { ChevronRight } from 'lucide-react';
import { openInBrowser } from '../bridge/openLink';
import { highlight } from '../lib/prism';
import { documentedVersions } from '../mod/knowledge';
import { Button } from '../ui/Button';
import { CodeBlock } from '../ui/CodeBlock';
import { Dialog } from '../ui/Dialog';
import { Field } from '../ui/Field';
import { Markdown } from '../ui/Markdown';
import { guideVersions, shownGuideSet, type GuidePlatform } from './guideSets';
import './guide.css';

const PLATFORMS: GuidePlatform[] = ['Fabric', 'NeoForge'];

export function GuideCodeBlock({ language, code }: { language: string; code: string }) {
  const name = language || 'text';
  return (
    <CodeBlock
      className="guide-code"
      testId="guide-code-block"
      title={name}
      languageClass={`language-${name}`}
      html={highlight(code, language)}
    />
  );
}

const guideCodeBlock = (language: string, code: string) => <GuideCodeBlock language={language} code={code} />;

export function LearnGuide({ open, onClose }: { open: boolean; onClose(): void }) {
  const [platform, setPlatform] = useState<GuidePlatform>('Fabric');
  const [version, setVersion] = useState('1.21.11');
  const [topicId, setTopicId] = useState('intro');

  const versions = useMemo(() => guideVersions(platform, documentedVersions(platform)), [platform]);
  // A version the platform does not list becomes its first.
  const shownVersion = versions.includes(version) ? version : versions[0];
  const set = useMemo(() => shownGuideSet(platform, shownVersion), [platform, shownVersion]);
  const topic = set.topics.find((entry) => entry.id === topicId) ?? set.topics[0];

  if (!open) return null;

  const choosePlatform = (next: GuidePlatform) => {
    if (next === platform) return;
    const nextVersions = guideVersions(next, documentedVersions(next));
    setPlatform(next);
    if (!nextVersions.includes(version)) setVersion(nextVersions[0]);
    setTopicId('intro');
  };

  return (
    <Dialog
      title="Escola de Modding"
      description="Documentação Técnica Avançada - Tudo que você precisa saber"
      onClose={onClose}
      testId="learn-guide"
      width="min(1200px, 96vw)"
      className="guide-dialog"
      bodyClassName="guide-dialog__body"
    >
      <div className="guide">
        <aside className="guide__side">
          <div className="guide__group">
            <span className="guide__label">Plataforma</span>
            <div className="guide__platforms">
              {PLATFORMS.map((name) => (
                <Button
                  key={name}
                  size="sm"
                  active={platform === name}
                  aria-pressed={platform === name}
                  onClick={() => choosePlatform(name)}
                  data-testid={`guide-platform-${name}`}
                >
                  {name}
                </Button>
              ))}
            </div>
          </div>
          <Field label="Versão">
            <select
              value={shownVersion}
              onChange={(event) => {
                setVersion(event.target.value);
                setTopicId('intro');
              }}
              data-testid="guide-version"
            >
              {versions.map((entry) => (
                <option key={entry} value={entry}>
                  {entry}
                </option>
              ))}
            </select>
          </Field>
          <nav className="guide__topics" aria-label="Tópicos">
            {set.topics.map((entry) => (
              <Button
                key={entry.id}
                variant="item"
                active={entry.id === topic.id}
                aria-current={entry.id === topic.id ? 'true' : undefined}
                onClick={() => setTopicId(entry.id)}
                data-testid={`guide-topic-${entry.id}`}
              >
                <span className="guide__topic-icon">{entry.icon}</span>
                <span className="guide__topic-title">{entry.title}</span>
                {entry.id === topic.id && <ChevronRight size={14} />}
              </Button>
            ))}
          </nav>
        </aside>
        <article className="guide__content" data-testid="guide-content">
          <Markdown
            text={topic.content}
            renderCodeBlock={guideCodeBlock}
            inlineCodeClassName="guide-inline-code"
            linkClassName="guide-link"
            inertLinkClassName="guide-link"
            onOpenLink={openInBrowser}
          />
        </article>
      </div>
    </Dialog>
  );
}
