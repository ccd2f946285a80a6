// The desktop program's start screen for projects. It holds only the two runtime fields being edited; every
// action is one of the project flows, passed in by the shell.
import { localProjectsFolder } from '../bridge/detection';
import { useState } from 'react';
import { Cloud, FolderOpen, FolderPlus, FolderTree, HardDrive, RefreshCw, Server } from 'lucide-react';
import type { DesktopApiChannel, DesktopLocalProjectManifest, DesktopLocalProjectSummary } from '../bridge/records';
import { Button } from '../ui/Button';
import { Card } from '../ui/Card';
import { Field } from '../ui/Field';
import { formatSavedAt } from './formatSavedAt';
import type { RecordedMod } from './types';
import './ProjectsHome.css';

/** The stable channel's service address, shown as the override field's placeholder. */
export const STABLE_SERVICE_ADDRESS = 'https://api.velkor.ai';
const CHANNELS: DesktopApiChannel[] = ['stable', 'beta', 'dev'];

export interface ProjectsHomeActions {
  onRefresh(): void;
  onCreateInFolder(): void;
  onCreateInWorkspace(): void;
  onOpenFolder(): void;
  onOpenRecent(path: string): void;
  onCloneCloud(mod: RecordedMod): void;
  onContinue(): void;
  onRevealCurrent(): void;
  onSaveRuntime(settings: { channel: string; apiBaseUrlOverride: string }): void;
}

export interface ProjectsHomeProps extends ProjectsHomeActions {
  currentProject: DesktopLocalProjectManifest | null;
  snapshotCount: number;
  recentProjects: DesktopLocalProjectSummary[];
  recentWorkspaces: string[];
  cloudProjects: RecordedMod[];
  runtimeChannel: DesktopApiChannel;
  runtimeOverride: string;
  busy: boolean;
}

export function ProjectsHome(props: ProjectsHomeProps) {
  const { currentProject, busy } = props;
  // The edited fields follow the values passed in whenever those change.
  const [channel, setChannel] = useState<string>(props.runtimeChannel);
  const [override, setOverride] = useState(props.runtimeOverride);
  const [shown, setShown] = useState({ channel: props.runtimeChannel, override: props.runtimeOverride });
  if (shown.channel !== props.runtimeChannel || shown.override !== props.runtimeOverride) {
    setShown({ channel: props.runtimeChannel, override: props.runtimeOverride });
    setChannel(props.runtimeChannel);
    setOverride(props.runtimeOverride);
  }

  return (
    <div className="projects-home custom-scrollbar" data-testid="projects-home">
      <header className="projects-home__header">
        <div>
          <h1 className="projects-home__title">Home de Projetos</h1>
          <p className="projects-home__lead">
            Cada projeto fica em uma pasta local separada. Selecione um projeto para abrir o editor.
          </p>
        </div>
        <Button icon={<RefreshCw size={14} />} disabled={busy} onClick={props.onRefresh} data-testid="home-refresh">
          Atualizar
        </Button>
      </header>

      <div className="projects-home__actions">
        <Button
          variant="primary"
          icon={<FolderPlus size={15} />}
          disabled={busy}
          onClick={props.onCreateInFolder}
          data-testid="home-create-folder"
        >
          Novo projeto (pasta exata)
        </Button>
        <Button
          variant="primary"
          icon={<FolderTree size={15} />}
          disabled={busy}
          onClick={props.onCreateInWorkspace}
          data-testid="home-create-workspace"
        >
          Novo projeto (workspace)
        </Button>
        <Button icon={<FolderOpen size={15} />} disabled={busy} onClick={props.onOpenFolder} data-testid="home-open">
          Abrir pasta de projeto
        </Button>
        {currentProject && (
          <>
            <Button disabled={busy} onClick={props.onContinue} data-testid="home-continue">
              Continuar projeto atual
            </Button>
            <Button disabled={busy} onClick={props.onRevealCurrent} data-testid="home-reveal">
              Abrir pasta atual
            </Button>
          </>
        )}
      </div>

      {currentProject && (
        <p className="projects-home__current" data-testid="home-current">
          Projeto atual: {currentProject.projectPath} | snapshots locais: {props.snapshotCount}
        </p>
      )}

      <div className="projects-home__cards">
        <Card
          title="Projetos Locais"
          icon={<HardDrive size={15} />}
          subtitle={
            <>
              Recentes em <code data-testid="home-projects-folder">{localProjectsFolder()}</code>.
            </>
          }
          data-testid="home-recent"
        >
          {props.recentProjects.length === 0 ? (
            <p className="projects-home__empty">Nenhum projeto local recente.</p>
          ) : (
            <ul className="projects-home__list custom-scrollbar">
              {props.recentProjects.map((entry) => (
                <li key={entry.path}>
                  <Button
                    variant="item"
                    className="projects-home__entry"
                    disabled={busy}
                    onClick={() => props.onOpenRecent(entry.path)}
                    data-testid="home-recent-entry"
                  >
                    <span className="projects-home__entry-title">{entry.name || entry.modid}</span>
                    <span className="projects-home__entry-line">
                      {entry.modid} | {entry.loader} {entry.version}
                    </span>
                    <span className="projects-home__entry-path">{entry.path}</span>
                    <span className="projects-home__entry-line">Salvo: {formatSavedAt(entry.lastSavedAt)}</span>
                  </Button>
                </li>
              ))}
            </ul>
          )}
        </Card>

        <Card
          title="Cloud"
          icon={<Cloud size={15} />}
          subtitle="Projetos remotos podem ser clonados para uma pasta local antes de editar."
          data-testid="home-cloud"
        >
          {props.cloudProjects.length === 0 ? (
            <p className="projects-home__empty">Nenhum projeto remoto encontrado.</p>
          ) : (
            <ul className="projects-home__list custom-scrollbar">
              {props.cloudProjects.map((mod, index) => (
                <li key={`${mod.modid}-${index}`} className="projects-home__cloud">
                  <div className="projects-home__cloud-text">
                    <span className="projects-home__entry-title">{mod.name || mod.modid}</span>
                    <span className="projects-home__entry-line">{mod.modid}</span>
                  </div>
                  <Button size="sm" disabled={busy} onClick={() => props.onCloneCloud(mod)}>
                    Clonar para pasta local
                  </Button>
                </li>
              ))}
            </ul>
          )}
        </Card>

        <Card
          title="Runtime Desktop"
          icon={<Server size={15} />}
          subtitle={
            <>
              Canal e endpoint da API para <code>stable/beta/dev</code>.
            </>
          }
          data-testid="home-runtime"
        >
          <Field label="Canal">
            <select
              value={channel}
              disabled={busy}
              onChange={(event) => setChannel(event.target.value)}
              data-testid="home-runtime-channel"
            >
              {CHANNELS.map((name) => (
                <option key={name} value={name}>
                  {name}
                </option>
              ))}
            </select>
          </Field>
          <Field label="API Base Override (opcional)">
            <input
              type="text"
              value={override}
              placeholder={STABLE_SERVICE_ADDRESS}
              disabled={busy}
              spellCheck={false}
              onChange={(event) => setOverride(event.target.value)}
              data-testid="home-runtime-override"
            />
          </Field>
          <Button
            disabled={busy}
            onClick={() => props.onSaveRuntime({ channel, apiBaseUrlOverride: override })}
            data-testid="home-runtime-save"
          >
            Salvar runtime
          </Button>
        </Card>
      </div>

      {props.recentWorkspaces.length > 0 && (
        <div className="projects-home__workspaces" data-testid="home-workspaces">
          <span className="projects-home__workspaces-label">Workspaces recentes:</span>
          {props.recentWorkspaces.map((folder) => (
            <span key={folder} className="projects-home__workspace">
              <FolderOpen size={13} />
              {folder}
            </span>
          ))}
        </div>
      )}
    </div>
  );
}
