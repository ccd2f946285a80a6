// The versions manager: the current code's quality, the form that saves a version of the mod, and the versions
// saved so far, each of which loads as the current mod.
import { useEffect, useMemo, useState } from 'react';
import type { ModFilePayload } from '../bridge/records';
import type { CloudVersion } from '../session/cloudHistory';
import type { PageMod } from '../mod/types';
import { Button } from '../ui/Button';
import { Dialog } from '../ui/Dialog';
import { Field } from '../ui/Field';
import { scoreCodeQuality } from '../mod/checks/project';
import { withModVersion } from '../mod/modVersion';
import './ProjectDialogs.css';

export const VERSION_TAGS = [
  { value: 'dev', label: 'Dev' },
  { value: 'alpha', label: 'Alpha' },
  { value: 'beta', label: 'Beta' },
  { value: 'stable', label: 'Stable' },
] as const;

export interface VersionsModalProps {
  mod: PageMod;
  onClose: () => void;
  /** Saves a version of the mod; the version's id, or none when it was not saved. */
  createVersion: (
    modid: string,
    versionNumber: string,
    tag: string,
    changelog: string,
    files: ModFilePayload[],
  ) => Promise<string | null>;
  /** The versions saved for the mod, newest first; an empty list when there are none or they cannot be read. */
  listVersions: (modid: string) => Promise<CloudVersion[]>;
  /** Makes a saved version the current mod. */
  loadVersion: (version: CloudVersion) => void;
  /** A version was saved: its number goes into the mod's own files. */
  onVersionSaved?: (versionNumber: string) => void;
  alert?: (text: string) => void;
  /** Hands a saved version's certification on; the store behind it is not part of this program. */
  certify?: (modid: string, versionId: string, certification: VersionCertification) => unknown;
}

export interface VersionCertification {
  tag: 'verified' | 'stable' | 'tested';
  score: number;
  issues: string[];
}

export function certifyQuality({ score, issues }: { score: number; issues: string[] }): VersionCertification {
  const tag = score >= 90 && issues.length === 0 ? 'verified' : score >= 75 && issues.length <= 2 ? 'stable' : 'tested';
  return { tag, score, issues };
}

const SUGGESTIONS_SHOWN = 3;

/** " · 17/12/2026 11:35" for a saved version's time, nothing for one the answer did not give. */
function savedAt(createdAt: string | undefined): string {
  const time = Date.parse(String(createdAt ?? ''));
  return Number.isFinite(time) ? ` · ${new Date(time).toLocaleString('pt-BR')}` : '';
}
const qualityTone = (score: number) => (score >= 90 ? 'success' : score >= 70 ? 'info' : 'warning');

export function VersionsModal({
  mod,
  onClose,
  createVersion,
  listVersions,
  loadVersion,
  onVersionSaved,
  alert = (text) => window.alert(text),
  certify,
}: VersionsModalProps) {
  const quality = useMemo(() => scoreCodeQuality(mod.files), [mod]);
  const [versionNumber, setVersionNumber] = useState('1.0.0');
  const [tag, setTag] = useState('dev');
  const [changelog, setChangelog] = useState('');
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState<CloudVersion[] | null>(null);

  // Read when the dialog opens and again after each saved version.
  const [reads, setReads] = useState(0);
  useEffect(() => {
    let live = true;
    void listVersions(mod.modid).then((versions) => {
      if (live) setSaved(Array.isArray(versions) ? versions : []);
    });
    return () => {
      live = false;
    };
  }, [listVersions, mod.modid, reads]);

  const save = async () => {
    if (!versionNumber.trim() || !changelog.trim()) {
      alert('Preencha número da versão e changelog');
      return;
    }
    setSaving(true);
    try {
      // The saved files carry the number as the project's files will.
      const { mod: versioned } = withModVersion(mod, versionNumber);
      const id = await createVersion(mod.modid, versionNumber, tag, changelog, versioned.files);
      if (id) {
        onVersionSaved?.(versionNumber);
        setVersionNumber('1.0.1');
        setChangelog('');
        alert('Versão criada com sucesso!');
        certify?.(mod.modid, id, certifyQuality(quality));
        setReads((count) => count + 1);
      }
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog
      title="Gerenciador de Versões"
      description={mod.name}
      onClose={onClose}
      width={720}
      testId="versions"
      className="project-dialog"
    >
      <section>
        <h3>Qualidade do Código Atual</h3>
        <p className="project-dialog__score" data-testid="quality-score">
          {quality.score}/100
        </p>
        <div className="project-dialog__meter">
          <span
            className={`project-dialog__meter-fill is-${qualityTone(quality.score)}`}
            style={{ width: `${quality.score}%` }}
          />
        </div>
        {quality.issues.length > 0 && (
          <>
            <h4>Problemas Críticos ({quality.issues.length})</h4>
            <ul className="project-dialog__list">
              {quality.issues.map((issue) => (
                <li key={issue} className="is-error">
                  {issue}
                </li>
              ))}
            </ul>
          </>
        )}
        {quality.suggestions.length > 0 && (
          <>
            <h4>Sugestões de Melhoria ({quality.suggestions.length})</h4>
            <ul className="project-dialog__list">
              {quality.suggestions.slice(0, SUGGESTIONS_SHOWN).map((suggestion) => (
                <li key={suggestion}>{suggestion}</li>
              ))}
            </ul>
          </>
        )}
      </section>
      <section className="project-dialog__form">
        <h3>Criar Nova Versão</h3>
        <Field label="Número da Versão">
          <input
            value={versionNumber}
            placeholder="1.0.0"
            data-testid="versions-number"
            onChange={(event) => setVersionNumber(event.target.value)}
          />
        </Field>
        <Field label="Tag">
          <select value={tag} onChange={(event) => setTag(event.target.value)}>
            {VERSION_TAGS.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        </Field>
        <Field label="Changelog">
          <textarea
            rows={3}
            data-testid="versions-changelog"
            value={changelog}
            placeholder="Descreva as mudanças nesta versão..."
            onChange={(event) => setChangelog(event.target.value)}
          />
        </Field>
        <Button variant="primary" disabled={saving} onClick={() => void save()}>
          {saving ? 'Salvando...' : 'Salvar Versão'}
        </Button>
      </section>
      <section>
        <h3>Versões Recentes</h3>
        {saved === null ? (
          <p className="project-dialog__muted">Carregando versões...</p>
        ) : saved.length === 0 ? (
          <p className="project-dialog__muted">Nenhuma versão salva ainda. Crie sua primeira versão acima.</p>
        ) : (
          <ul className="project-dialog__list" data-testid="versions-list">
            {saved.map((version, index) => (
              <li key={String(version.id ?? index)} className="project-dialog__version" data-testid="versions-entry">
                <span>
                  <strong>v{version.version_number ?? '?'}</strong>
                  {typeof version.version_tag === 'string' && version.version_tag ? ` (${version.version_tag})` : ''}
                  {savedAt(version.created_at)}
                  {typeof version.changelog === 'string' && version.changelog ? ` — ${version.changelog}` : ''}
                </span>
                <Button
                  size="sm"
                  disabled={!Array.isArray(version.files) || version.files.length === 0}
                  onClick={() => loadVersion(version)}
                >
                  Carregar
                </Button>
              </li>
            ))}
          </ul>
        )}
      </section>
    </Dialog>
  );
}
