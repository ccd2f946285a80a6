// Whether the current mod can be built, answered in one place for the Build tab, the build action and the
// project health dialog: the availability of a build (the desktop program's Java, or the web variant's build
// service), the Build checklist over the mod's files, and the project health that counts the checklist's
// failures among the rest.
import { useMemo } from 'react';
import type { DesktopJavaStatus, GeneratedModPayload } from '../bridge/records';
import { checklistPasses, computeBuildChecklist, type BuildChecklist } from '../build/checklist';
import type { BuildAvailability } from '../lib/reporting';
import { javaBuildGate } from '../runtime/flows';
import { useJava, type JavaState } from '../runtime/state';
import { useSessionState } from '../session/state';
import { useOfflineQueue } from '../stores/hooks';
import { computeProjectHealth, type ProjectHealthReport } from '../stores/projectHealth';
import { useShell, useShellServices } from './context';
import type { ShellState } from './state';

/** The desktop program builds with its own Java; the web variant asks the build service. */
export function buildAvailability(
  shell: Pick<ShellState, 'isDesktop' | 'buildAvailable' | 'buildUnavailableReason'>,
  java: Pick<JavaState, 'status' | 'loading'>,
): BuildAvailability {
  return shell.isDesktop
    ? javaBuildGate(java)
    : { available: shell.buildAvailable, reason: shell.buildUnavailableReason };
}

export interface BuildReadinessInput {
  mod: GeneratedModPayload | null;
  javaStatus: DesktopJavaStatus | null;
  version: string;
  loader: string;
  hasCurrentProject: boolean;
  lastBuildStatus: string | null;
  pendingOfflineCount: number;
  actionMessage: string | null;
}

export interface BuildReadiness {
  checklist: BuildChecklist;
  checklistPasses: boolean;
  health: ProjectHealthReport;
}

/** The Build checklist of the mod and the project health made from it; the checklist reads every file once. */
export function buildReadiness(input: BuildReadinessInput): BuildReadiness {
  const checklist = computeBuildChecklist(input.mod, input.javaStatus, input.version, input.loader);
  const health = computeProjectHealth({
    checks: checklist.checks.map((check) => ({ id: check.id, label: check.label, passed: check.ok, hint: check.hint })),
    hasCurrentProject: input.hasCurrentProject,
    hasMod: input.mod !== null,
    pendingOfflineCount: input.pendingOfflineCount,
    actionMessage: input.actionMessage,
    lastBuildStatus: input.lastBuildStatus,
  });
  return { checklist, checklistPasses: checklistPasses(checklist), health };
}

/** The shell's current build availability and readiness, made again only when what they read changes. */
export function useBuildReadiness(): BuildReadiness & { availability: BuildAvailability } {
  const services = useShellServices();
  const mod = useShell((s) => s.mod);
  const version = useShell((s) => s.gameVersion);
  const loader = useShell((s) => s.loader);
  const project = useShell((s) => s.project);
  const actionMessage = useShell((s) => s.actionMessage);
  const isDesktop = useShell((s) => s.isDesktop);
  const buildAvailable = useShell((s) => s.buildAvailable);
  const buildUnavailableReason = useShell((s) => s.buildUnavailableReason);
  const java = useJava((s) => s);
  const account = useSessionState(services.session, (s) => s.user?.id ?? null);
  const pendingOfflineCount = useOfflineQueue(account).pendingCount;
  const readiness = useMemo(
    () =>
      buildReadiness({
        mod,
        javaStatus: java.status,
        version,
        loader,
        hasCurrentProject: project !== null,
        lastBuildStatus: project?.lastBuildStatus ?? null,
        pendingOfflineCount,
        actionMessage,
      }),
    [mod, java.status, version, loader, project, pendingOfflineCount, actionMessage],
  );
  const availability = useMemo(
    () => buildAvailability({ isDesktop, buildAvailable, buildUnavailableReason }, java),
    [isDesktop, buildAvailable, buildUnavailableReason, java],
  );
  return { ...readiness, availability };
}
