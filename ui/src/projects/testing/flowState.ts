// The project flows' state as a new shell starts it: no project, an empty mod and form, the default panels.
import { freshModDetails } from '../../mod/types';
import { NO_FOLDER } from '../../mod/folder';
import type { ProjectFlowState } from '../types';

export function blankProjectFlowState(): ProjectFlowState {
  return {
    project: null,
    folder: NO_FOLDER,
    snapshots: [],
    recentProjects: [],
    recentWorkspaces: [],
    projectsHomeShown: true,
    projectsBusy: false,
    runtimeChannel: 'stable',
    apiBaseOverride: '',
    prompt: '',
    gameVersion: '1.21.11',
    loader: 'Fabric',
    details: freshModDetails(),
    modHistory: [],
    mod: null,
    previousMod: null,
    selectedFile: null,
    showHistory: false,
    generationError: null,
    feedbackGiven: false,
    customKnowledge: '',
    learnedLessons: '',
    activity: [],
    chatOpen: false,
    chatMessages: [],
    chatInput: '',
    chatSessionId: null,
    sideTab: 'logs',
    mobileView: 'files',
  };
}
