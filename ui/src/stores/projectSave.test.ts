// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { GeneratedModPayload } from '../bridge/records';
import { projectSavePayload } from './projectSave';

const mod: GeneratedModPayload = { name: 'Rubi', modid: 'rubi', description: '', files: [] };
const content = { version: '1.21.1', loader: 'Fabric', prompt: 'uma picareta', mod };
const bases = { fileBases: { 'a.txt': 'd1' }, removedFiles: { 'b.txt': 'd2' } };

describe('projectSavePayload', () => {
  it.each([
    ['no name mode, no remote project', { path: '/p/a', name: 'Rubi' }, { projectNameMode: 'linked' }],
    ['an empty remote id', { path: '/p/a', name: 'Rubi', remoteProjectId: '' }, { projectNameMode: 'linked' }],
    [
      'an independent name and a remote project',
      { path: '/p/a', name: 'Rubi', projectNameMode: 'independent' as const, remoteProjectId: 'r-1' },
      { projectNameMode: 'independent', remoteProjectId: 'r-1' },
    ],
  ])('%s', (_name, project, expected) => {
    expect(projectSavePayload(project, content, bases)).toEqual({
      path: '/p/a',
      version: '1.21.1',
      loader: 'Fabric',
      prompt: 'uma picareta',
      projectName: 'Rubi',
      mod,
      ...bases,
      ...expected,
    });
  });

  it('carries the build status only when the save follows a build', () => {
    const project = { path: '/p/a', name: 'Rubi' };
    expect(projectSavePayload(project, { ...content, lastBuildStatus: 'failed' }, bases).lastBuildStatus).toBe(
      'failed',
    );
    expect('lastBuildStatus' in projectSavePayload(project, content, bases)).toBe(false);
  });
});
