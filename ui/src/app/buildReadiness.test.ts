// @vitest-environment node
// The build availability of both variants, and the project health counting the Build checklist's failures.
import { describe, expect, it } from 'vitest';
import { readyJavaStatus } from '../bridge/testing/javaStatus';
import { JAVA_GATE_CHECKING, JAVA_GATE_MISSING } from '../runtime/flows';
import { buildAvailability, buildReadiness, type BuildReadinessInput } from './buildReadiness';

describe('build availability', () => {
  const missing = { ...readyJavaStatus, status: 'missing' as const };
  const cases = [
    ['desktop, Java ready', true, { status: readyJavaStatus, loading: false }, { available: true, reason: '' }],
    [
      'desktop, Java missing',
      true,
      { status: missing, loading: false },
      { available: false, reason: JAVA_GATE_MISSING },
    ],
    ['desktop, still asking', true, { status: null, loading: true }, { available: false, reason: JAVA_GATE_CHECKING }],
    // The web variant asks the build service and never looks at Java.
    [
      'web, service down',
      false,
      { status: readyJavaStatus, loading: false },
      { available: false, reason: 'fora do ar' },
    ],
  ] as const;
  it.each(cases)('%s', (_name, isDesktop, java, expected) => {
    const shell = { isDesktop, buildAvailable: false, buildUnavailableReason: 'fora do ar' };
    expect(buildAvailability(shell, java)).toEqual(expected);
  });
});

describe('build readiness', () => {
  const fabricFiles = [
    { path: 'build.gradle', content: '' },
    { path: 'settings.gradle', content: '' },
    { path: 'gradle.properties', content: '' },
    { path: 'src/main/resources/fabric.mod.json', content: '{}' },
  ];
  const input = (files: typeof fabricFiles): BuildReadinessInput => ({
    mod: { name: 'Ruby', modid: 'ruby', description: '', files },
    javaStatus: readyJavaStatus,
    version: '1.21.1',
    loader: 'Fabric',
    hasCurrentProject: true,
    lastBuildStatus: null,
    pendingOfflineCount: 0,
    actionMessage: null,
  });

  it('passes a complete mod with a full score', () => {
    const ready = buildReadiness(input(fabricFiles));
    expect(ready.checklistPasses).toBe(true);
    expect(ready.health).toMatchObject({ score: 100, issues: [] });
  });

  it('shows a failed check of the checklist as a health issue with its hint', () => {
    const ready = buildReadiness(input(fabricFiles.slice(0, 3)));
    expect(ready.checklistPasses).toBe(false);
    expect(ready.health.issues).toEqual([
      {
        id: 'preflight-fabric',
        category: 'preflight',
        severity: 'warning',
        title: 'Manifesto do mod (fabric.mod.json)',
        detail: 'Adicione fabric.mod.json em src/main/resources.',
      },
    ]);
    expect(ready.health.score).toBe(88);
  });
});
