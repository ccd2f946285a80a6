// The Riziz Arudez dialog: the report of the current mod, one card a rule, and the patches the user picks.
import { CircleAlert, TriangleAlert } from 'lucide-react';
import { useMemo, useState } from 'react';
import type { GeneratedModPayload } from '../bridge/records';
import { Button } from '../ui/Button';
import { Checkbox } from '../ui/Checkbox';
import { CodeBlock } from '../ui/CodeBlock';
import { Dialog } from '../ui/Dialog';
import { applyBuildDoctorPatches, buildDoctorReport, unmatchedMainCause, type BuildDoctorReport } from './doctor';
import './DoctorDialog.css';

export interface BuildDoctorApplyCounts {
  applied: number;
  skipped: number;
}

export interface BuildDoctorModalProps<T extends GeneratedModPayload = GeneratedModPayload> {
  open: boolean;
  mod: T | null;
  version: string;
  loader: string;
  mainCause?: string | null;
  onClose: () => void;
  onApply: (mod: T, counts: BuildDoctorApplyCounts) => void;
}

interface Selection {
  report: BuildDoctorReport | null;
  ids: ReadonlySet<string>;
}

function autoFixIds(report: BuildDoctorReport | null): Set<string> {
  return new Set((report?.rules ?? []).filter((rule) => rule.canAutoFix).map((rule) => rule.id));
}

export function BuildDoctorModal<T extends GeneratedModPayload>({
  open,
  mod,
  version,
  loader,
  mainCause,
  onClose,
  onApply,
}: BuildDoctorModalProps<T>) {
  // Computed when the dialog opens and again whenever what it diagnoses changes.
  const report = useMemo(
    () => (open && mod ? buildDoctorReport({ mod, version, loader, mainCause }) : null),
    [open, mod, version, loader, mainCause],
  );
  // A new report starts with every auto-fixable rule selected.
  const [selection, setSelection] = useState<Selection>({ report: null, ids: new Set() });
  const selected = selection.report === report ? selection.ids : autoFixIds(report);
  const [applying, setApplying] = useState(false);

  if (!open || !mod || !report) return null;

  const fixable = report.rules.filter((rule) => rule.canAutoFix);
  const unmatched = unmatchedMainCause(report);
  const selectedCount = fixable.filter((rule) => selected.has(rule.id)).length;

  const toggle = (id: string) => {
    const next = new Set(selected);
    if (next.has(id)) next.delete(id);
    else next.add(id);
    setSelection({ report, ids: next });
  };

  const apply = async (ids: Iterable<string>) => {
    setApplying(true);
    try {
      // Let "Aplicando..." paint before the work runs.
      await new Promise((resolve) => setTimeout(resolve, 0));
      const result = applyBuildDoctorPatches(mod, report, ids);
      onApply(result.mod, { applied: result.applied.length, skipped: result.skipped.length });
    } finally {
      setApplying(false);
    }
  };

  return (
    <Dialog
      title="Riziz Arudez"
      titleId="doctor-title"
      description="Diagnóstico por regra com auto-fix opcional e preview de patch."
      onClose={onClose}
      width={880}
      bodyClassName="doctor-dialog__body"
      footer={
        <>
          <span>
            Auto-fix disponíveis: {fixable.length} | selecionadas: {selectedCount}
          </span>
          <div className="doctor-dialog__buttons">
            <Button
              variant="primary"
              size="sm"
              disabled={applying || selectedCount === 0}
              onClick={() => void apply(fixable.filter((rule) => selected.has(rule.id)).map((rule) => rule.id))}
            >
              {applying ? 'Aplicando...' : 'Aplicar selecionadas'}
            </Button>
            <Button
              size="sm"
              disabled={applying || fixable.length === 0}
              onClick={() => void apply(fixable.map((rule) => rule.id))}
            >
              Aplicar tudo
            </Button>
          </div>
        </>
      }
    >
      <div className="doctor-dialog__context">
        <span>Versão: {report.version}</span>
        <span>Loader: {report.loader}</span>
        <span>Mapping: {report.mappingProfile ?? 'auto'}</span>
        {report.mainCause && <span className="doctor-dialog__cause">Causa principal: {report.mainCause}</span>}
      </div>

      <div className="doctor-dialog__rules">
        {unmatched && (
          <div className="doctor-dialog__unmatched" role="status" data-testid="doctor-unmatched-cause">
            <p>
              O último build falhou e nenhuma regra do Riziz Arudez reconhece a causa principal. Corrija-a a partir do
              log do build:
            </p>
            <CodeBlock maxHeight={160}>{unmatched}</CodeBlock>
          </div>
        )}
        {report.rules.length === 0 && !unmatched ? (
          <p className="doctor-dialog__empty">Nenhuma regra crítica detectada. O projeto parece pronto para build.</p>
        ) : (
          report.rules.map((rule) => (
            <article
              key={rule.id}
              className={`doctor-rule doctor-rule--${rule.severity}`}
              data-testid="doctor-rule"
              data-code={rule.code}
            >
              <div className="doctor-rule__head">
                {rule.severity === 'error' ? (
                  <CircleAlert size={16} aria-label="erro" />
                ) : (
                  <TriangleAlert size={16} aria-label="aviso" />
                )}
                <h3 className="doctor-rule__title">{rule.title}</h3>
                {rule.canAutoFix ? (
                  <Checkbox
                    label="Incluir auto-fix"
                    className="doctor-rule__toggle"
                    checked={selected.has(rule.id)}
                    disabled={applying}
                    onChange={() => toggle(rule.id)}
                  />
                ) : (
                  <span className="doctor-rule__tag">Manual</span>
                )}
              </div>
              <div className="doctor-rule__meta">
                <span>categoria: {rule.category}</span>
                <span>confiança: {rule.confidence}</span>
              </div>
              {rule.description && <p className="doctor-rule__description">{rule.description}</p>}
              {rule.filePath && <code className="doctor-rule__file">{rule.filePath}</code>}
              <p className="doctor-rule__action">Ação recomendada: {rule.suggestedAction}</p>
              {rule.patch && (
                <div className="doctor-rule__patch">
                  <p className="doctor-rule__summary">{rule.patch.summary}</p>
                  <div className="doctor-rule__panes">
                    <div>
                      <h4>Antes</h4>
                      <CodeBlock maxHeight={240}>{rule.patch.beforePreview}</CodeBlock>
                    </div>
                    <div>
                      <h4>Depois</h4>
                      <CodeBlock maxHeight={240}>{rule.patch.afterPreview}</CodeBlock>
                    </div>
                  </div>
                </div>
              )}
            </article>
          ))
        )}
      </div>
    </Dialog>
  );
}

/** The name the application shell knows the dialog by. */
export const buildDoctorModal = BuildDoctorModal;
