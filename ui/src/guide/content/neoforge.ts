// The NeoForge guide, written for version 1.21 (1.21.1 is retargeted from it, so "1.21" appears only as that version).
import type { GuideSet } from '../guideSets';
import intro from './neoforge/intro.md?raw';
import recipes from './neoforge/recipes.md?raw';
import datamaps from './neoforge/datamaps.md?raw';
import events from './neoforge/events.md?raw';
import tools from './neoforge/tools.md?raw';

export const neoforgeGuide: GuideSet = {
  version: '1.21',
  topics: [
    { id: 'intro', title: 'Registries & DeferredRegister', icon: '📦', content: intro },
    { id: 'recipes', title: 'Receitas (JSON & DataGen)', icon: '📜', content: recipes },
    { id: 'datamaps', title: 'Data Maps (Novo!)', icon: '🗺️', content: datamaps },
    { id: 'events', title: 'Sistema de Eventos', icon: '⚡', content: events },
    { id: 'tools', title: 'Ferramentas & Armaduras', icon: '⚔️', content: tools },
  ],
};
