// The project health score: what stands between the current project and a good next build.

export interface HealthCheck {
  id: string;
  label: string;
  passed: boolean;
  hint?: string;
}

export type HealthCategory = 'preflight' | 'workspace' | 'sync' | 'runtime' | 'build';

export interface ProjectHealthIssue {
  id: string;
  category: HealthCategory;
  severity: 'warning' | 'error';
  title: string;
  detail: string;
}

export interface ProjectHealthReport {
  score: number;
  issues: ProjectHealthIssue[];
  checksTotal: number;
  checksPassed: number;
}

export interface ProjectHealthInput {
  checks: HealthCheck[];
  hasCurrentProject: boolean;
  hasMod: boolean;
  pendingOfflineCount: number;
  actionMessage?: string | null;
  lastBuildStatus?: string | null;
}

export function computeProjectHealth(input: ProjectHealthInput): ProjectHealthReport {
  const issues: ProjectHealthIssue[] = [];
  const failed = input.checks.filter((check) => !check.passed);
  for (const check of failed) {
    issues.push({
      id: `preflight-${check.id}`,
      category: 'preflight',
      severity: 'warning',
      title: check.label,
      detail: check.hint ?? '',
    });
  }
  if (!input.hasCurrentProject) {
    issues.push({
      id: 'workspace-current-project',
      category: 'workspace',
      severity: 'warning',
      title: 'Sem projeto local ativo',
      detail: 'Abra ou crie um projeto local para snapshot/sync e histórico por pasta.',
    });
  }
  if (!input.hasMod) {
    issues.push({
      id: 'workspace-generated-mod',
      category: 'workspace',
      severity: 'warning',
      title: 'Nenhum mod carregado no editor',
      detail: 'Gere ou abra um mod antes de compilar, comparar versões ou testar no cliente.',
    });
  }
  const pending = Math.max(0, input.pendingOfflineCount);
  if (pending > 0) {
    issues.push({
      id: 'sync-offline-queue',
      category: 'sync',
      severity: pending >= 5 ? 'error' : 'warning',
      title: 'Fila offline pendente',
      detail: `${pending} operação(ões) aguardando sincronização com a nuvem.`,
    });
  }
  const action = (input.actionMessage ?? '').trim();
  if (action) {
    issues.push({
      id: 'runtime-action-message',
      category: 'runtime',
      severity: 'warning',
      title: 'Ação necessária no runtime',
      detail: action,
    });
  }
  const lastFailed = (input.lastBuildStatus ?? '').toLowerCase() === 'failed';
  if (lastFailed) {
    issues.push({
      id: 'build-last-failed',
      category: 'build',
      severity: 'error',
      title: 'Último build falhou',
      detail: 'Abra Riziz Arudez/Histórico para corrigir a causa principal antes do próximo build.',
    });
  }
  let score = 100 - 12 * failed.length;
  if (!input.hasCurrentProject) score -= 8;
  if (!input.hasMod) score -= 10;
  if (pending > 0) score -= Math.min(14, 2 * pending);
  if (lastFailed) score -= 10;
  if (action) score -= 6;
  return {
    score: Math.min(100, Math.max(0, Math.round(score))),
    issues,
    checksTotal: input.checks.length,
    checksPassed: input.checks.length - failed.length,
  };
}
