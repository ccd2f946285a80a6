// The generation area's actions, each alone: the fields it answers from a given state.
import { describe, expect, it } from 'vitest';
import { freshModDetails } from '../mod/types';
import * as actions from './actions';
import { initialGenerationState, type GenerationState } from './state';
import type { ChatMessage, PageMod } from './types';

const mod: PageMod = { name: 'Ruby', modid: 'ruby', description: '', files: [{ path: 'a', content: '' }] };
const line = (id: string): ChatMessage => ({ id, role: 'user', text: id, timestamp: 1 });
const state = (patch: Partial<GenerationState> = {}): GenerationState => ({
  ...initialGenerationState(freshModDetails({ name: 'Ruby' })),
  ...patch,
});

describe('the generation actions', () => {
  it.each<[string, () => Partial<GenerationState>, Partial<GenerationState>]>([
    [
      'progressTicked goes up by its step',
      () => actions.progressTicked.perform(state({ progressPercent: 40 }), 3),
      { progressPercent: 43 },
    ],
    [
      'progressTicked stops at the ceiling',
      () => actions.progressTicked.perform(state({ progressPercent: 88 }), 4),
      { progressPercent: 90 },
    ],
    ['progressTicked past the ceiling', () => actions.progressTicked.perform(state({ progressPercent: 100 }), 4), {}],
    [
      'generationSucceeded makes the mod current and completes',
      () => actions.generationSucceeded.perform(state({ generationStatus: 'THINKING' }), mod),
      { mod, generationStatus: 'COMPLETED' },
    ],
    [
      'generationAbandoned while thinking',
      () => actions.generationAbandoned.perform(state({ generationStatus: 'THINKING', progressPercent: 50 })),
      { generationStatus: 'IDLE', progressPercent: 0 },
    ],
    [
      'generationAbandoned keeps another status',
      () => actions.generationAbandoned.perform(state({ generationStatus: 'ERROR', progressPercent: 50 })),
      { progressPercent: 0 },
    ],
    [
      'chatAsked appends the question and empties the input',
      () => actions.chatAsked.perform(state({ chatMessages: [line('a')], chatInput: 'b' }), line('b')),
      { chatMessages: [line('a'), line('b')], chatInput: '', chatting: true },
    ],
    [
      'askAboutError moves the error into the input',
      () => actions.askAboutError.perform(state({ generationError: 'boom' })),
      {
        chatInput: 'Estou recebendo o seguinte erro: "boom". Poderia me ajudar a resolver?',
        generationError: null,
      },
    ],
    [
      'cloudListsLoaded keeps the cloud projects apart from the open project’s earlier mods',
      () => actions.cloudListsLoaded.perform(state({ modHistory: [mod] }), [], [{ ...mod, timestamp: 3 }]),
      { chatSessions: [], cloudProjects: [{ ...mod, timestamp: 3 }] },
    ],
    [
      'feedbackSubmitted with a comment adds a lesson',
      () => actions.feedbackSubmitted.perform(state({ learnedLessons: '- old' }), 'more blue', 'today'),
      { feedbackGiven: true, learnedLessons: '- old\n- [today] FEEDBACK: more blue' },
    ],
    [
      'feedbackSubmitted without a comment',
      () => actions.feedbackSubmitted.perform(state({ learnedLessons: '' }), '', 'today'),
      { feedbackGiven: true, learnedLessons: '' },
    ],
  ])('%s', (_name, perform, expected) => {
    expect(perform()).toEqual(expected);
  });

  it('a reset clears the mod with the form, the chat and the knowledge', () => {
    const details = freshModDetails();
    const reset = actions.workspaceReset.perform(
      state({ mod, previousMod: mod, modHistory: [mod], prompt: 'p', chatSessionId: 's', learnedLessons: 'l' }),
      details,
    );
    expect(reset).toMatchObject({ mod: null, previousMod: null, modHistory: [], prompt: '', details });
    expect(reset).toMatchObject({ chatSessionId: null, learnedLessons: '', generationStatus: 'IDLE' });
  });

  it('names each action after its export', () => {
    for (const [key, value] of Object.entries(actions)) {
      if (typeof value === 'object' && 'perform' in value) expect(value.name).toBe(key);
    }
  });
});
