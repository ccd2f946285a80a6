// The project flows' actions, each alone: the fields they answer from a given state.
import { describe, expect, it } from 'vitest';
import type { DesktopLocalProjectManifest } from '../bridge/records';
import { freshModDetails } from '../mod/types';
import { NO_FOLDER } from '../mod/folder';
import * as actions from './actions';
import { blankProjectFlowState } from './testing/flowState';
import type { PageMod, ProjectFlowState } from './types';

const mod: PageMod = { name: 'Ruby', modid: 'ruby', description: 'gems', files: [{ path: 'a', content: '' }] };
const manifest: DesktopLocalProjectManifest = {
  projectPath: '/p/ruby',
  name: 'Projeto Ruby',
  description: '',
  projectNameMode: 'linked',
  remoteProjectId: null,
  lastBuildStatus: null,
  prompt: null,
  version: '',
  loader: 'NeoForge',
  mod,
};

/** A shell with a used form, chat and panels, so an action's answer shows what it resets. */
const state = (patch: Partial<ProjectFlowState> = {}): ProjectFlowState => ({
  ...blankProjectFlowState(),
  prompt: 'old',
  details: freshModDetails({ name: 'Old' }),
  previousMod: mod,
  showHistory: true,
  generationError: 'e',
  feedbackGiven: true,
  customKnowledge: 'k',
  learnedLessons: 'l',
  chatMessages: [{ id: 'm', role: 'user', text: 'oi', timestamp: 1 }],
  chatInput: 'x',
  chatSessionId: 's',
  activity: [{ id: 'a', message: 'x', timestamp: 1 }],
  chatOpen: true,
  sideTab: 'chat',
  mobileView: 'editor',
  ...patch,
});

describe('the project actions', () => {
  it("opening a project brings its mod with each file's base, its form and the workspace", () => {
    const report = { bases: { a: 'digest-a' }, changes: [], conflicts: [], unreadable: [] };
    expect(actions.projectOpened.perform(state(), manifest, report)).toEqual({
      mod,
      previousMod: null,
      selectedFile: mod.files[0],
      folder: { bases: new Map([['a', { digest: 'digest-a', content: '' }]]), conflicts: [], syncedMod: mod },
      project: manifest,
      prompt: '',
      gameVersion: '1.21.11',
      loader: 'NeoForge',
      details: freshModDetails({ name: 'Ruby', description: 'gems' }),
      projectsHomeShown: false,
      feedbackGiven: false,
      chatSessionId: null,
    });
  });

  it('a mod as its folder holds it is of the time the project was last written, and the prompt waits for the account', () => {
    const opened = actions.projectOpened.perform(state(), { ...manifest, prompt: 'pedido', lastSavedAt: 1234 });
    expect(opened.mod).toEqual({ ...mod, timestamp: 1234 });
    expect(opened.prompt).toBe('');
    const stamped = { ...mod, timestamp: 99 };
    expect(actions.projectOpened.perform(state(), { ...manifest, mod: stamped, lastSavedAt: 1234 }).mod).toBe(stamped);
  });

  it('a new scope starts with an empty chat, knowledge, history and panels', () => {
    const earlier = { name: 'Outro', modid: 'outro', description: '', files: [], timestamp: 1 };
    expect(actions.projectScopeReset.perform(state({ modHistory: [earlier] }))).toEqual({
      modHistory: [],
      folder: NO_FOLDER,
      chatMessages: [],
      chatInput: '',
      chatSessionId: null,
      customKnowledge: '',
      learnedLessons: '',
      selectedFile: null,
      showHistory: false,
      activity: [],
      generationError: null,
      sideTab: 'logs',
      mobileView: 'files',
      chatOpen: false,
    });
  });

  it('settled lists show the home with them', () => {
    const lists = { recentProjects: [], recentWorkspaces: ['/ws'] };
    expect(actions.showSettledLists.perform(state({ projectsHomeShown: false }), lists)).toEqual({
      recentProjects: [],
      recentWorkspaces: ['/ws'],
      projectsHomeShown: true,
    });
  });

  it('names each action after its export', () => {
    for (const [key, value] of Object.entries(actions)) {
      if (typeof value === 'object' && 'perform' in value) expect(value.name).toBe(key);
    }
  });
});
