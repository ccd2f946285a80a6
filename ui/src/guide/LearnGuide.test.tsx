// The learning guide: the sets by platform and version, the topic list, and the Markdown with its code blocks.
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { LearnGuide } from './LearnGuide';
import { fabricGuide, neoforgeGuide, retargetGuideVersion, shownGuideSet } from './guideSets';
import { parseGradleProperties } from '../mod/gradleProperties';

import { scaffoldModProject } from '../mod/scaffold';

afterEach(cleanup);

describe('guide sets', () => {
  it('hold the eleven topics with their titles', () => {
    expect(fabricGuide.topics.map((t) => [t.id, t.title])).toEqual([
      ['intro', 'Introdução & Estrutura'],
      ['items', 'Itens & Modelos'],
      ['recipes', 'Receitas (JSON)'],
      ['datagen', 'Data Generation'],
      ['blocks', 'Blocos & Renderização'],
      ['tools', 'Ferramentas & Armaduras'],
    ]);
    expect(neoforgeGuide.topics.map((t) => [t.id, t.title])).toEqual([
      ['intro', 'Registries & DeferredRegister'],
      ['recipes', 'Receitas (JSON & DataGen)'],
      ['datamaps', 'Data Maps (Novo!)'],
      ['events', 'Sistema de Eventos'],
      ['tools', 'Ferramentas & Armaduras'],
    ]);
  });

  // "Use exatamente estes valores": the values are those of the project the program writes for that version.
  it.each([
    ['1.21.11', ['yarn_mappings']],
    ['1.21.10', []],
  ])('show the values of the program’s own %s project', (version, absent) => {
    const intro = shownGuideSet('Fabric', version).topics[0].content;
    const project = scaffoldModProject({ name: 'Meu Mod' }, version, 'Fabric');
    const file = (end: string) => project.files.find((entry) => entry.path.endsWith(end))!.content;
    const properties = parseGradleProperties(file('gradle.properties'));
    const keys = ['minecraft_version', 'yarn_mappings', 'loader_version', 'loom_version'];
    for (const key of [...keys, 'fabric_version', 'fabric_api_version']) {
      if (properties[key] !== undefined) expect(intro).toContain(`${key}=${properties[key]}`);
    }
    for (const key of absent) expect(intro).not.toContain(`${key}=`);
    const metadata = JSON.parse(file('fabric.mod.json'));
    expect(intro).toContain(`"fabricloader": "${metadata.depends.fabricloader}"`);
    expect(intro).not.toContain('{{');
  });

  it('retarget every occurrence of the version and leave the source set alone', () => {
    const set = { version: 'a', topics: [{ id: 'x', title: 'X', icon: '', content: 'v1.21 e 1.21; 1.2' }] };
    expect(retargetGuideVersion(set, '1.21', '1.21.1')).toEqual({
      version: '1.21.1',
      topics: [{ id: 'x', title: 'X', icon: '', content: 'v1.21.1 e 1.21.1; 1.2' }],
    });
    expect(set.topics[0].content).toBe('v1.21 e 1.21; 1.2');
    const fabric10 = shownGuideSet('Fabric', '1.21.10');
    expect(fabric10.version).toBe('1.21.10');
    expect(fabric10.topics.some((t) => t.content.includes('1.21.11'))).toBe(false);
    // The NeoForge texts name their version only as "1.21", so the retargeted set never reads "1.21.1.1".
    expect(shownGuideSet('NeoForge', '1.21.1').topics.some((t) => t.content.includes('1.21.1.'))).toBe(false);
  });
});

describe('LearnGuide', () => {
  const heading = () => within(screen.getByTestId('guide-content')).getAllByRole('heading')[0].textContent;

  it('switches platform and version, back to the introduction each time', () => {
    render(<LearnGuide open onClose={() => undefined} />);
    expect(heading()).toBe('Fabric 1.21.11 - Guia Essencial');
    const version = screen.getByTestId<HTMLSelectElement>('guide-version');
    expect([...version.options].map((o) => o.value)).toEqual(['1.21.11', '1.21.10']);

    fireEvent.click(screen.getByTestId('guide-topic-items'));
    expect(heading()).toBe('Itens & Modelos (Fabric 1.21.11)');
    expect(screen.getByTestId('guide-topic-items').getAttribute('aria-current')).toBe('true');
    fireEvent.change(version, { target: { value: '1.21.10' } });
    expect(heading()).toBe('Fabric 1.21.10 - Guia Essencial');

    fireEvent.click(screen.getByTestId('guide-platform-NeoForge'));
    expect([...screen.getByTestId<HTMLSelectElement>('guide-version').options].map((o) => o.value)).toEqual([
      '1.21.1',
      '1.21',
    ]);
    expect(heading()).toBe('NeoForge 1.21.1 - Registries & DeferredRegister');
    fireEvent.change(screen.getByTestId('guide-version'), { target: { value: '1.21' } });
    expect(heading()).toBe('NeoForge 1.21 - Registries & DeferredRegister');
  });

  it('keeps platform, version and topic between openings', () => {
    const view = render(<LearnGuide open onClose={() => undefined} />);
    fireEvent.click(screen.getByTestId('guide-platform-NeoForge'));
    fireEvent.click(screen.getByTestId('guide-topic-datamaps'));
    view.rerender(<LearnGuide open={false} onClose={() => undefined} />);
    expect(screen.queryByTestId('learn-guide')).toBeNull();
    view.rerender(<LearnGuide open onClose={() => undefined} />);
    expect(heading()).toBe('Data Maps (Novo!) - NeoForge 1.21.1');
  });

  it('highlights fenced code by language, properties included, and keeps short code inline', () => {
    render(<LearnGuide open onClose={() => undefined} />);
    const blocks = screen.getAllByTestId('guide-code-block');
    const properties = blocks.find((b) => b.textContent?.startsWith('properties'));
    expect(properties).toBeDefined();
    expect(properties!.querySelector('.token.comment')?.textContent).toBe('# Ambiente');
    expect(properties!.querySelector('.token.key')?.textContent).toBe('minecraft_version');
    const tree = blocks.find((b) => b.textContent?.startsWith('text'));
    expect(tree?.querySelector('.token')).toBeNull();
    expect(blocks.find((b) => b.textContent?.startsWith('java'))?.querySelector('.token.keyword')).not.toBeNull();
    const inline = screen.getByTestId('guide-content').querySelector('p code.guide-inline-code');
    expect(inline?.closest('[data-testid=guide-code-block]')).toBeNull();
  });
});
