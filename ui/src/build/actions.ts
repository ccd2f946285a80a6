// The build's changes of its progress, each a named action.
import { action } from '../lib/store';
import { buildPhaseLabel, type JarBuildProgressUpdate } from './buildClient';
import { idleBuildState, type BuildProgressState } from './state';

/** A build claims the page's one build: the strip starts again from the beginning. */
export const buildStarted = action('buildStarted', (): BuildProgressState => ({
  ...idleBuildState(),
  building: true,
  statusText: 'Iniciando build...',
  percent: 2,
}));

/** One progress report of the running build: its text, job, queue place, percentage (0 to 100) and time left. */
export const buildProgressed = action(
  'buildProgressed',
  (_state: BuildProgressState, update: JarBuildProgressUpdate): Partial<BuildProgressState> => ({
    statusText: update.message,
    jobId: update.jobId ?? null,
    queuePending: typeof update.queuePending === 'number' ? update.queuePending : null,
    percent: Number.isFinite(update.progressPercent)
      ? Math.min(100, Math.max(0, Math.round(update.progressPercent)))
      : 0,
    etaSeconds:
      typeof update.etaSeconds === 'number' && Number.isFinite(update.etaSeconds)
        ? Math.max(0, Math.round(update.etaSeconds))
        : null,
    phaseLabel: buildPhaseLabel(update.phase),
  }),
);

/** The build is over: the strip shows how it ended (or, when it never started, what it showed before). */
export const buildEnded = action('buildEnded', (_state: BuildProgressState, end: BuildProgressState) => end);
