// The Fabric guide, written for its newest documented version (other versions are retargeted from it).
import type { GuideSet } from '../guideSets';
import intro from './fabric/intro.md?raw';
import items from './fabric/items.md?raw';
import recipes from './fabric/recipes.md?raw';
import datagen from './fabric/datagen.md?raw';
import blocks from './fabric/blocks.md?raw';
import tools from './fabric/tools.md?raw';

export const fabricGuide: GuideSet = {
  version: '1.21.11',
  topics: [
    { id: 'intro', title: 'Introdução & Estrutura', icon: '📘', content: intro },
    { id: 'items', title: 'Itens & Modelos', icon: '💎', content: items },
    { id: 'recipes', title: 'Receitas (JSON)', icon: '📜', content: recipes },
    { id: 'datagen', title: 'Data Generation', icon: '⚙️', content: datagen },
    { id: 'blocks', title: 'Blocos & Renderização', icon: '🧱', content: blocks },
    { id: 'tools', title: 'Ferramentas & Armaduras', icon: '⚔️', content: tools },
  ],
};
